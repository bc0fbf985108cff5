#include "app/hud/hud_places.hpp"

#include <algorithm>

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
// The inventory's height as its body lays it out, title bar and margins included.
constexpr float k_inventory_height = 240.0f;
constexpr ui::Vec2f k_hotkeys_size{260.0f, 300.0f};
constexpr ui::Vec2f k_skills_size{250.0f, 540.0f};

// The game view's right edge at its default place and size.
constexpr float k_view_right = k_viewport_default_pos.x + k_viewport_default_size.x;

// The left edge of column `n`, counted from 1 at the screen's right edge. Columns stand beside the
// game view while there is room; those that find none stand over the view's left part, from its
// left edge, keeping the middle of the world (where the player is) clear.
float column_left(ui::Vec2f screen, int n) {
  const float beside = screen.x - static_cast<float>(n) * k_column;
  const int fit = std::max(1, static_cast<int>((screen.x - k_view_right - k_margin) / k_column));
  if (n <= fit) return beside;
  return k_viewport_default_pos.x + k_margin + static_cast<float>(n - 1 - fit) * k_column;
}

// A size whose height stops `k_margin` above the menu bar.
ui::Vec2f fitted(ui::Vec2f size, float top, float bar_top) {
  return {size.x, std::max(std::min(size.y, bar_top - k_margin - top), 120.0f)};
}

}  // namespace

std::optional<DefaultPlace> default_hud_place(std::string_view id, ui::Vec2f screen, float bar_top) {
  if (id == ui::kStatsWindow) return DefaultPlace{{screen.x - k_margin - k_stats_default_width, k_margin}, {}};
  if (id == ui::kChatWindow) {
    return DefaultPlace{{column_left(screen, 1), bar_top - k_margin - k_chat_default_size.y}, {}};
  }
  if (id == ui::kInventoryWindow) return DefaultPlace{{column_left(screen, 2), k_below_view_strip}, {}};
  if (id == ui::kHotkeysWindow) {
    const float top = k_below_view_strip + k_inventory_height + k_margin;
    return DefaultPlace{{column_left(screen, 2), top}, fitted(k_hotkeys_size, top, bar_top)};
  }
  if (id == ui::kSkillsWindow) {
    return DefaultPlace{{column_left(screen, 3), k_below_view_strip},
                        fitted(k_skills_size, k_below_view_strip, bar_top)};
  }
  if (id == ui::kOptionsWindow) return DefaultPlace{{column_left(screen, 4), k_below_view_strip}, {}};
  return std::nullopt;
}

}  // namespace kavra::app::hud
