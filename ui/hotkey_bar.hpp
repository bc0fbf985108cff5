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

}  // namespace kavra::ui
