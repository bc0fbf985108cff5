#pragma once
// The HUD's keyboard matcher, run once per frame after the side windows: F1 to F12 (alone, with
// Shift, with Ctrl) fire the 36 hotkeys, and the held walking and turning bindings become keyboard
// steps and turns. Enter for the chat input is taken before the toolkit's frame, where it is decided
// whether an active text field owns it (take_hud_key_events, game_hud.hpp).

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "ui/hotkey_bar.hpp"
#include "ui/input_events.hpp"
#include "ui/keybindings.hpp"

namespace kavra::app::hud {

// The part of the chat the matcher works on, lent for one call. `send` builds the say request of
// the chat input (`draft` on `selected_tab`), or nothing; `line_limit` tells the most bytes the
// chat line takes (none: no limit). The HUD frame points them at the chat's own.
struct HotkeyChat {
  bool& chat_on;
  bool& window_open;
  std::string& draft;
  std::size_t& selected_tab;
  std::function<std::optional<UiIntent>()> send;
  std::function<std::size_t()> line_limit = {};
};

// The hotkey slots (0..35) the frame's presses of F1 to F12 fire, in event order: slot n alone,
// 12 + n with Shift, 24 + n with Ctrl; other modifier mixes and repeats fire none. The events stay.
std::vector<std::size_t> collect_hotkey_slots(const ui::InputEvents& events);

struct HotkeyFrameInput {
  const ui::InputEvents& events;
  // The keys held now and the current modifiers.
  const ui::KeyInputState& keys;
};

void match_hud_hotkey(const HotkeyFrameInput& input, HotkeyChat& chat, const ui::HotkeyBar& hotkeys,
                      const ui::KeyBindings& bindings, ui::KeyboardPlay& play, std::uint8_t& held_walk_direction,
                      std::vector<UiIntent>& intents);

// What a frame without the matcher does to the keyboard-play state: no walk is held.
void drop_held_walk(ui::KeyboardPlay& play, std::uint8_t& held_walk_direction);

}  // namespace kavra::app::hud
