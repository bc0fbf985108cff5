#pragma once
// Where the HUD's windows and the side panels open when no layout has placed them, and the default
// sizes of those that would otherwise fit their contents too tightly. The windows stand in columns
// from the screen's right edge, clear of the menu bar and of each other's title bars: the first
// column holds the HP/MP window at the top, the minimap and the chat above the menu bar, and the
// hotkeys between them where the screen is high enough; the next ones, left of it, the inventory
// (with room under it for the container windows), the skills window and the options window, all
// starting below the game view's title strip; a column that finds no room beside the game view
// stands over the view's left part instead. The side panels (battle, VIP and ignore lists, kill and
// quest trackers) line up in a row under the game view where there is room for them.
//
// On a smaller screen the world around the player stays clear: the hotkeys head a column at the
// game view's right edge with the battle and VIP lists under them, the ignore list beside the VIP
// list and the trackers beside the column's top; the options and skills windows open over the
// view's left edge, each below the title bar of the window before it. On a screen too low for the
// minimap between the HP/MP window and the chat, the first column holds the hotkeys and the minimap,
// and the HP/MP window and the chat stand in the column at the view's right edge, above and below the
// middle of the world, with the VIP list beside the chat. The game view keeps its place at the top
// left, behind every other window.
//
// Every window keeps its own default size on every screen the client opens on (800 x 600 and up):
// only the places depend on the screen, so no window's title bar or tabs lie under another's, and a
// start on a small screen, grown larger, shows every window at the size a start there gives it.

#include <array>
#include <optional>
#include <string_view>

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {

struct DefaultPlace {
  ui::Vec2f pos;
  std::optional<ui::Vec2f> size;  // none: the window's own rules
};

// The side windows and side panels that default_hud_place gives a place to.
inline constexpr std::array<std::string_view, 12> k_hud_placed_windows{
    ui::kStatsWindow,   ui::kHotkeysWindow,    ui::kOptionsWindow,     ui::kSkillsWindow,
    ui::kChatWindow,    ui::kMinimapWindow,    ui::kInventoryWindow,   ui::kBattleListWindow,
    ui::kVipListWindow, ui::kIgnoreListWindow, ui::kKillTrackerWindow, ui::kQuestTrackerWindow,
};

// For the side window or side panel `id` (ui::kStatsWindow ..., ui::kMinimapWindow,
// ui::kBattleListWindow ...) on a screen of `screen` points whose menu bar starts at `bar_top`. None
// for other windows.
std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top);

}  // namespace kavra::app::hud
