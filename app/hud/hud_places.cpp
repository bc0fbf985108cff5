#include "app/hud/hud_places.hpp"

#include <algorithm>
#include <array>

#include "app/hud/game_hud.hpp"
#include "app/hud/game_viewport.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {

namespace {

constexpr float k_margin = 10.0f;
// One column: the widest window in it (the chat) and the gap to the next.
constexpr float k_column = 260.0f + k_margin;
// Below the game view's title strip, so that no window hides it.
constexpr float k_below_view_strip = k_viewport_default_pos.y + k_viewport_strip_height + 4.0f;
// A window's own title bar with the frame's margin above it, and a gap: a window that stands over
// another one's body starts this far below the other's top.
constexpr float k_title_clearance = 40.0f;
constexpr ui::Vec2f k_hotkeys_size{260.0f, 300.0f};
constexpr ui::Vec2f k_skills_size{250.0f, 540.0f};
// The minimap's top at its own default place, and its height at the default side, frame and
// controls included.
constexpr float k_minimap_top = k_minimap_default_offset.y;
constexpr float k_minimap_height = 250.0f;

// The game view's right and bottom edges at its default place and size.
constexpr float k_view_right = k_viewport_default_pos.x + k_viewport_default_size.x;
constexpr float k_view_bottom = k_viewport_default_pos.y + k_viewport_default_size.y;

// The side panels in the order they line up under the game view, with their default sizes (a
// height of 0: as high as the content).
struct Panel {
  std::string_view id;
  ui::Vec2f size;
};
constexpr std::array<Panel, 5> k_panels{{
    {ui::kBattleListWindow, {200.0f, 112.0f}},
    {ui::kVipListWindow, {180.0f, 220.0f}},
    {ui::kIgnoreListWindow, {180.0f, 160.0f}},
    {ui::kKillTrackerWindow, {210.0f, 0.0f}},
    {ui::kQuestTrackerWindow, {240.0f, 0.0f}},
}};
// The kill tracker's height with a few rows, which the quest tracker under it leaves free.
constexpr float k_kill_tracker_usual_height = 120.0f;

const Panel& panel_of(std::string_view id) { return *std::ranges::find(k_panels, id, &Panel::id); }

// The number of columns that stand beside the game view, at least one.
int columns_beside_view(ui::Vec2f screen) {
  return std::max(1, static_cast<int>((screen.x - k_view_right - k_margin) / k_column));
}

// The left edge of column `n`, counted from 1 at the screen's right edge. Columns stand beside the
// game view while there is room; those that find none stand over the view's left part, from its
// left edge, keeping the middle of the world (where the player is) clear.
float column_left(ui::Vec2f screen, int n) {
  const int fit = columns_beside_view(screen);
  if (n <= fit) return screen.x - static_cast<float>(n) * k_column;
  return k_viewport_default_pos.x + k_margin + static_cast<float>(n - 1 - fit) * k_column;
}

// A size whose height stops `k_margin` above the menu bar.
ui::Vec2f fitted(ui::Vec2f size, float top, float bar_top) {
  return {size.x, std::max(std::min(size.y, bar_top - k_margin - top), 120.0f)};
}

float chat_top(float bar_top) { return bar_top - k_margin - k_chat_default_size.y; }

// The hotkeys stand in the first column between the minimap and the chat where the screen is high
// enough for them. Elsewhere they head a column at the game view's right edge, over the world's
// right part, with the battle and VIP lists under them, and the player's surroundings stay clear.
bool hotkeys_in_first_column(float bar_top) {
  const float top = k_minimap_top + k_minimap_height + k_margin;
  return chat_top(bar_top) - k_margin - top >= k_hotkeys_size.y;
}

// The left edge of the column at the game view's right edge.
float right_column_left(ui::Vec2f screen) {
  return std::min(k_view_right, column_left(screen, 1) - k_margin) - k_hotkeys_size.x;
}

// The hotkeys' height in that column: the room that the battle and VIP lists under them leave,
// within reason.
float right_column_hotkeys_height(float bar_top) {
  const float lists = panel_of(ui::kBattleListWindow).size.y + panel_of(ui::kVipListWindow).size.y + 2.0f * k_margin;
  return std::clamp(bar_top - k_margin - k_below_view_strip - lists, 160.0f, k_hotkeys_size.y);
}

// The row under the game view, when it is high enough for the tallest side panel and its panels
// end before the first column beside the view.
bool panels_under_view(ui::Vec2f screen, float bar_top) {
  float right = k_viewport_default_pos.x;
  for (const Panel& panel : k_panels) right += k_margin + panel.size.x;
  const float row_height = bar_top - k_margin - (k_view_bottom + k_margin);
  return row_height >= panel_of(ui::kVipListWindow).size.y &&
         right + k_margin <= column_left(screen, columns_beside_view(screen));
}

std::optional<DefaultPlace> panel_place(std::string_view id, ui::Vec2f screen, float bar_top) {
  const auto panel = std::ranges::find(k_panels, id, &Panel::id);
  if (panel == k_panels.end()) return std::nullopt;
  if (panels_under_view(screen, bar_top)) {
    // In a row under the game view, from its left edge.
    float left = k_viewport_default_pos.x + k_margin;
    for (auto before = k_panels.begin(); before != panel; ++before) left += before->size.x + k_margin;
    const float top = k_view_bottom + k_margin;
    ui::Vec2f size = panel->size;
    if (size.y > 0.0f) size = fitted(size, top, bar_top);
    return DefaultPlace{{left, top}, size};
  }
  // The battle and VIP lists in the column at the game view's right edge (under the hotkeys when
  // they stand there); the ignore list, opened from the VIP list, beside the VIP list on its left;
  // the trackers left of the column's top, over the world's far side.
  const float column = right_column_left(screen);
  float top = k_below_view_strip;
  if (!hotkeys_in_first_column(bar_top)) top += right_column_hotkeys_height(bar_top) + k_margin;
  const float vip_top = top + panel_of(ui::kBattleListWindow).size.y + k_margin;
  if (id == ui::kBattleListWindow) return DefaultPlace{{column, top}, panel->size};
  if (id == ui::kVipListWindow) return DefaultPlace{{column, vip_top}, fitted(panel->size, vip_top, bar_top)};
  if (id == ui::kIgnoreListWindow) return DefaultPlace{{column - k_margin - panel->size.x, vip_top}, panel->size};
  float tracker_top = k_below_view_strip;
  if (id == ui::kQuestTrackerWindow) tracker_top += k_kill_tracker_usual_height + k_margin;
  return DefaultPlace{{column - k_margin - panel->size.x, tracker_top}, panel->size};
}

}  // namespace

std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top) {
  const bool roomy = hotkeys_in_first_column(bar_top);
  if (id == ui::kStatsWindow) return DefaultPlace{{screen.x - k_margin - k_stats_default_width, k_margin}, {}};
  if (id == ui::kChatWindow) return DefaultPlace{{column_left(screen, 1), chat_top(bar_top)}, {}};
  if (id == ui::kInventoryWindow) return DefaultPlace{{column_left(screen, 2), k_below_view_strip}, {}};
  if (id == ui::kHotkeysWindow) {
    if (!roomy) {
      return DefaultPlace{{right_column_left(screen), k_below_view_strip},
                          ui::Vec2f{k_hotkeys_size.x, right_column_hotkeys_height(bar_top)}};
    }
    const float top = k_minimap_top + k_minimap_height + k_margin;
    return DefaultPlace{{column_left(screen, 1), top}, fitted(k_hotkeys_size, top, bar_top)};
  }
  // Where the screen is small, the options and skills windows open over the view's left edge, each
  // below the title bar of the window before it (the inventory, then the options window); the
  // options window, the taller one, stands higher so that its lists open below their boxes.
  const float left_edge = k_viewport_default_pos.x + k_margin;
  if (id == ui::kSkillsWindow) {
    const ui::Vec2f pos = roomy ? ui::Vec2f{column_left(screen, 3), k_below_view_strip}
                                : ui::Vec2f{left_edge, k_below_view_strip + 2.0f * k_title_clearance};
    // Its whole height: where the room is lower, the window is moved up, not cut.
    return DefaultPlace{pos, k_skills_size};
  }
  if (id == ui::kOptionsWindow) {
    if (!roomy) return DefaultPlace{{left_edge, k_below_view_strip + k_title_clearance}, {}};
    return DefaultPlace{{column_left(screen, 4), k_below_view_strip}, {}};
  }
  return panel_place(id, screen, bar_top);
}

}  // namespace kavra::app::hud
