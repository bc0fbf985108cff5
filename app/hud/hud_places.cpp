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
// The minimap's own default place starts this far down; its height at the default side, frame and
// label included.
constexpr float k_minimap_top = 200.0f;
constexpr float k_minimap_height = 250.0f;

// The game view's right and bottom edges at its default place and size.
constexpr float k_view_right = k_viewport_default_pos.x + k_viewport_default_size.x;
constexpr float k_view_bottom = k_viewport_default_pos.y + k_viewport_default_size.y;

// The side panels in the order they line up, with their default sizes (a height of 0: as high as
// the content) and the height that their content needs when they are empty or hold a few rows.
struct Panel {
  std::string_view id;
  ui::Vec2f size;
  float usual_height;
};
constexpr std::array<Panel, 5> k_panels{{
    {ui::kBattleListWindow, {200.0f, 112.0f}, 112.0f},
    {ui::kVipListWindow, {180.0f, 220.0f}, 220.0f},
    {ui::kIgnoreListWindow, {180.0f, 160.0f}, 160.0f},
    {ui::kKillTrackerWindow, {210.0f, 0.0f}, 120.0f},
    {ui::kQuestTrackerWindow, {240.0f, 0.0f}, 90.0f},
}};
// The column that holds the side panels where no row under the game view is free: as wide as the
// widest of them.
constexpr float k_panel_column_width = 240.0f;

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
// enough for them, else at the top of the third column.
bool hotkeys_in_first_column(float bar_top) {
  const float top = k_minimap_top + k_minimap_height + k_margin;
  return chat_top(bar_top) - k_margin - top >= k_hotkeys_size.y;
}

// The row under the game view, when it is high enough for the tallest side panel and its panels
// end before the first column beside the view.
bool panels_under_view(ui::Vec2f screen, float bar_top) {
  float right = k_viewport_default_pos.x;
  for (const Panel& panel : k_panels) right += k_margin + panel.size.x;
  const float row_height = bar_top - k_margin - (k_view_bottom + k_margin);
  return row_height >= k_panels[1].size.y && right + k_margin <= column_left(screen, columns_beside_view(screen));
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
  // The others stand in a column at the game view's right edge, starting clear of the skills
  // window's title bar; the ignore list, opened from the VIP list, stands beside it on its left.
  const float left = std::min(k_view_right, column_left(screen, 1) - k_margin) - k_panel_column_width;
  float top = k_below_view_strip + k_title_clearance;
  for (auto before = k_panels.begin(); before != panel; ++before) {
    if (before->id == ui::kVipListWindow && id == ui::kIgnoreListWindow) {
      return DefaultPlace{{left - k_margin - panel->size.x, top}, panel->size};
    }
    if (before->id != ui::kIgnoreListWindow) top += before->usual_height + k_margin;
  }
  return DefaultPlace{{left, top}, panel->size};
}

}  // namespace

std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top) {
  const bool roomy = hotkeys_in_first_column(bar_top);
  if (id == ui::kStatsWindow) return DefaultPlace{{screen.x - k_margin - k_stats_default_width, k_margin}, {}};
  if (id == ui::kChatWindow) return DefaultPlace{{column_left(screen, 1), chat_top(bar_top)}, {}};
  if (id == ui::kInventoryWindow) return DefaultPlace{{column_left(screen, 2), k_below_view_strip}, {}};
  if (id == ui::kHotkeysWindow) {
    const ui::Vec2f pos = roomy ? ui::Vec2f{column_left(screen, 1), k_minimap_top + k_minimap_height + k_margin}
                                : ui::Vec2f{column_left(screen, 3), k_below_view_strip};
    return DefaultPlace{pos, fitted(k_hotkeys_size, pos.y, bar_top)};
  }
  if (id == ui::kSkillsWindow) {
    return DefaultPlace{{column_left(screen, roomy ? 3 : 4), k_below_view_strip},
                        fitted(k_skills_size, k_below_view_strip, bar_top)};
  }
  if (id == ui::kOptionsWindow) {
    // Where the hotkeys take the third column, over their body, below their title bar.
    if (!roomy) return DefaultPlace{{column_left(screen, 3), k_below_view_strip + k_title_clearance}, {}};
    return DefaultPlace{{column_left(screen, 4), k_below_view_strip}, {}};
  }
  return panel_place(id, screen, bar_top);
}

}  // namespace kavra::app::hud
