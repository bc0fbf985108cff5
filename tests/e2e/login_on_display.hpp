#pragma once
// The login form read from the display rather than from a dump. The form's e-mail field takes the
// keyboard in its second frame, and from then on F10 (the dump key) is the field's, so a run that
// needs to see the form reads the screen instead.

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/screens/login_window.hpp"
#include "display_capture.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {

// The screens' text fields (their fill 0x0f0b07), top to bottom.
inline std::vector<Box> text_fields(const Shot& shot) {
  std::vector<Box> fields;
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {15, 11, 7}, 2); })) {
    if (box.width() >= 200 && box.height() >= 16) fields.push_back(box);
  }
  std::ranges::sort(fields, {}, &Box::y0);
  return fields;
}

// The login panel's fill beside the form, where nothing else is drawn.
inline bool login_panel_shown(const Shot& shot) {
  const ui::Vec2f centre = app::login_panel_centre(static_cast<float>(shot.width), static_cast<float>(shot.height));
  return near(shot.at(static_cast<int>(centre.x - 376.0f / 2.0f) + 9, static_cast<int>(centre.y)), {25, 18, 12}, 12);
}

// The program's 1280 × 720 window, in the middle of the screen, once it shows the login panel's fill
// with the form's two text fields; none when that did not happen within `within`.
inline std::optional<Shot> login_form_on_display(const std::string& display_name, std::chrono::seconds within) {
  const DisplayCapture screen(display_name);
  const auto give_up = std::chrono::steady_clock::now() + within;
  while (screen.ready() && std::chrono::steady_clock::now() < give_up) {
    std::optional<Shot> shot = screen.centre(1280, 720);
    if (shot && login_panel_shown(*shot) && text_fields(*shot).size() == 2) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::nullopt;
}

}  // namespace kavra::e2e
