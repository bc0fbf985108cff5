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
// The hotkeys' own size, the same on every screen: a window keeps its own size where the room allows
// it, so a start on a small screen grown larger looks as a start on the larger one.
constexpr ui::Vec2f k_hotkeys_size{260.0f, 280.0f};
// The HP/MP window's height with its usual rows, which what stands under it leaves free.
constexpr float k_stats_usual_height = 110.0f;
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

// A screen too low for the minimap between the HP/MP window and the chat in the first column: the
// minimap would lie over the chat's title and tabs. There the first column holds the hotkeys at the
// top and the minimap at the bottom, and the HP/MP window and the chat move to the column at the
// game view's right edge, above and below the middle of the world.
bool short_screen(float bar_top) { return chat_top(bar_top) < k_minimap_top + k_minimap_height; }

// The right and left edges of the column at the game view's right edge.
float right_column_right(ui::Vec2f screen) { return std::min(k_view_right, column_left(screen, 1) - k_margin); }
float right_column_left(ui::Vec2f screen) { return right_column_right(screen) - k_hotkeys_size.x; }

// The top of the battle and VIP lists in that column: under what heads it.
float right_column_lists_top(float bar_top) {
  if (hotkeys_in_first_column(bar_top)) return k_below_view_strip;
  if (short_screen(bar_top)) return k_below_view_strip + k_stats_usual_height + k_margin;
  return k_below_view_strip + k_hotkeys_size.y + k_margin;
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
  // The battle and VIP lists in the column at the game view's right edge (under the hotkeys or the
  // HP/MP window when they stand there; on a short screen the VIP list stands left of the chat at
  // the column's foot); the ignore list, opened from the VIP list, beside the VIP list on its left,
  // or over its body where the screen has no room there; the trackers left of the column's top,
  // over the world's far side.
  const float column = right_column_left(screen);
  const float top = right_column_lists_top(bar_top);
  ui::Vec2f vip{column, top + panel_of(ui::kBattleListWindow).size.y + k_margin};
  ui::Vec2f vip_size = fitted(panel_of(ui::kVipListWindow).size, vip.y, bar_top);
  if (short_screen(bar_top)) {
    vip = {right_column_right(screen) - k_chat_default_size.x - k_margin - panel_of(ui::kVipListWindow).size.x,
           chat_top(bar_top)};
    vip_size = panel_of(ui::kVipListWindow).size;
  }
  if (id == ui::kBattleListWindow) return DefaultPlace{{column, top}, panel->size};
  if (id == ui::kVipListWindow) return DefaultPlace{vip, vip_size};
  if (id == ui::kIgnoreListWindow) {
    const float left = vip.x - k_margin - panel->size.x;
    if (left >= k_margin) return DefaultPlace{{left, vip.y}, panel->size};
    return DefaultPlace{{vip.x + k_margin, vip.y + k_title_clearance}, panel->size};
  }
  float tracker_top = k_below_view_strip;
  if (id == ui::kQuestTrackerWindow) tracker_top += k_kill_tracker_usual_height + k_margin;
  return DefaultPlace{{column - k_margin - panel->size.x, tracker_top}, panel->size};
}

}  // namespace

std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top) {
  const bool roomy = hotkeys_in_first_column(bar_top);
  const bool low = short_screen(bar_top);
  if (id == ui::kStatsWindow) {
    if (low) return DefaultPlace{{right_column_right(screen) - k_stats_default_width, k_below_view_strip}, {}};
    return DefaultPlace{{screen.x - k_margin - k_stats_default_width, k_margin}, {}};
  }
  if (id == ui::kChatWindow) {
    const float left = low ? right_column_right(screen) - k_chat_default_size.x : column_left(screen, 1);
    return DefaultPlace{{left, chat_top(bar_top)}, {}};
  }
  if (id == ui::kMinimapWindow) {
    const float top = low ? bar_top - k_margin - k_minimap_height : k_minimap_top;
    return DefaultPlace{{screen.x - k_minimap_default_offset.x, top}, {}};
  }
  if (id == ui::kInventoryWindow) return DefaultPlace{{column_left(screen, 2), k_below_view_strip}, {}};
  if (id == ui::kHotkeysWindow) {
    if (roomy)
      return DefaultPlace{{column_left(screen, 1), k_minimap_top + k_minimap_height + k_margin}, k_hotkeys_size};
    const float left = low ? column_left(screen, 1) : right_column_left(screen);
    return DefaultPlace{{left, k_below_view_strip}, k_hotkeys_size};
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
