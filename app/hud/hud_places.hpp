#pragma once
// Where the HUD's windows open when no layout has placed them, and the default sizes of those that
// would otherwise fit their contents too tightly. The windows stand in columns from the screen's
// right edge, clear of the menu bar and of each other's title bars: the first column holds the
// HP/MP window at the top, the minimap and the chat above the menu bar; the next ones, left of it,
// the inventory with the hotkeys under it, the skills window and the options window, all starting
// below the game view's title strip; a column that finds no room beside the game view stands over
// the view's left part instead, so that the world's middle stays clear. The game view keeps its place at the top left,
// behind every other window.

#include <optional>
#include <string_view>

#include "ui/hud_state.hpp"

namespace kavra::app::hud {

struct DefaultPlace {
  ui::Vec2f pos;
  std::optional<ui::Vec2f> size;  // none: the window's own rules
};

// For the side window `id` (ui::kStatsWindow ...; the minimap's place is its own) on a screen of
// `screen` points whose menu bar starts at `bar_top`. None for other windows.
std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top);

}  // namespace kavra::app::hud
