#pragma once
// The hotkey bar as the HUD keeps it and the character's .hotkeys file carries it.

#include <array>
#include <cstddef>
#include <string>

namespace kavra::ui {

inline constexpr std::size_t kHotkeySlotCount = 36;

// One slot of the hotkey bar: its text (may hold "|") and its send-automatically flag.
struct HotkeySlot {
  std::string text;
  bool flag = false;
  friend bool operator==(const HotkeySlot&, const HotkeySlot&) = default;
};
using HotkeyBar = std::array<HotkeySlot, kHotkeySlotCount>;

// The most bytes a slot's text holds: what one say of the chat's Local tab carries. A hotkey sent
// automatically goes out as that say; one that is not goes into the chat line, which never takes more
// (app/hud/chat_input.hpp, chat_line_limit). Its field refuses what would pass it, and the file's
// reader keeps the start that fits.
std::size_t hotkey_text_limit();

}  // namespace kavra::ui
