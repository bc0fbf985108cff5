#pragma once
// What a player does in a text field that holds the keyboard, as the window receives it: typed or
// pasted text, or a key with the modifiers held.

#include <SDL.h>

#include <string>

#include "tests/support/ui_driver.hpp"
#include "ui/input_events.hpp"

namespace kavra::app::testing {

struct Stroke {
  std::string text;  // typed, or pasted when `paste` is set
  int scancode = SDL_SCANCODE_UNKNOWN;
  ui::KeyModifiers modifiers{};
  bool paste = false;
};

inline constexpr ui::KeyModifiers k_ctrl{.ctrl = true};

inline Stroke typed(std::string text) { return Stroke{std::move(text)}; }
inline Stroke key(int scancode, ui::KeyModifiers modifiers = {}) { return Stroke{{}, scancode, modifiers}; }
inline Stroke ctrl(int scancode) { return key(scancode, k_ctrl); }
inline Stroke pasted(std::string text) { return Stroke{std::move(text), SDL_SCANCODE_V, k_ctrl, true}; }

inline const Stroke k_undo = ctrl(SDL_SCANCODE_Z);
inline const Stroke k_redo = ctrl(SDL_SCANCODE_Y);

// The player does `stroke` (a paste through the system's clipboard); then `frames` whole frames.
inline void play_stroke(test::AppDriver& driver, const Stroke& stroke, int frames) {
  if (stroke.paste) SDL_SetClipboardText(stroke.text.c_str());
  if (stroke.scancode != SDL_SCANCODE_UNKNOWN) {
    driver.press_key(stroke.scancode, stroke.modifiers);
  } else {
    driver.type_text(stroke.text);
  }
  driver.frame(frames);
}

}  // namespace kavra::app::testing
