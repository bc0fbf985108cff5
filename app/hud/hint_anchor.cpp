#include "app/hud/hint_anchor.hpp"

#include <imgui_internal.h>

#include <array>
#include <cstddef>

#include "app/hud/game_viewport.hpp"
#include "app/hud/hud_places.hpp"
#include "app/hud/menu_bar.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {

namespace {

// The room kept free around the button and its badge, so that the button never touches a window's
// edge (where a resizable window's grip lies).
constexpr float k_margin = 8.0f;
// The game view's title strip shows its label in its first points.
constexpr float k_strip_label_room = 40.0f;

bool overlaps(const ui::Rect& a, const ui::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool holds(const ui::Rect& outer, const ui::Rect& inner) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// The anchor whose top-right corner is (`right`, `top`), over the world.
ui::Rect anchor_at(float right, float top, const ui::Rect& world) { return {world.left, top, right, world.bottom}; }

}  // namespace

ui::Rect hint_anchor_beside(const ui::Rect& view, const ui::Rect& world, std::span<const ui::Rect> windows,
                            const ui::Rect& reach) {
  // The area kept clear, relative to the anchor's corner.
  const ui::Rect clear{reach.left - k_margin, reach.top - k_margin, reach.right + k_margin, reach.bottom + k_margin};
  const auto free_at = [&](float right, float top) {
    const ui::Rect area{right + clear.left, top + clear.top, right + clear.right, top + clear.bottom};
    if (!holds(world, area)) return false;
    for (const ui::Rect& window : windows) {
      if (overlaps(area, window)) return false;
    }
    return true;
  };
  // The highest and rightmost free corner lies with its area against the world's top or right edge,
  // or against a window's bottom or left edge.
  const auto right_against = [&](std::size_t i) { return (i == 0 ? world.right : windows[i - 1].left) - clear.right; };
  const auto top_against = [&](std::size_t i) { return (i == 0 ? world.top : windows[i - 1].bottom) - clear.top; };
  bool found = false;
  float best_right = 0.0f;
  float best_top = 0.0f;
  for (std::size_t t = 0; t <= windows.size(); ++t) {
    const float top = top_against(t);
    if (found && top > best_top) continue;
    for (std::size_t r = 0; r <= windows.size(); ++r) {
      const float right = right_against(r);
      if (found && top == best_top && right <= best_right) continue;
      if (!free_at(right, top)) continue;
      found = true;
      best_right = right;
      best_top = top;
    }
  }
  if (found) return anchor_at(best_right, best_top, world);
  return anchor_at(view.left + k_strip_label_room - reach.left, view.top - reach.top, world);
}

std::optional<ui::Rect> hint_anchor(const ui::GameHud& hud, const ui::WindowPlaces& places, const ui::Rect& reach) {
  if (!hud.viewport_rect) return std::nullopt;
  const ui::Rect& world = *hud.viewport_rect;
  const ui::Rect view{world.left, world.top - k_viewport_strip_height, world.right, world.bottom};
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const ui::Vec2f screen = places.screen.value_or(ui::Vec2f{display.x, display.y});
  const ui::Rect room = places.room.value_or(ui::Rect{0.0f, 0.0f, screen.x, screen.y - bottom_bar_height()});
  // The default places were given on the screen the world was entered on.
  const ui::Vec2f reference = places.reference.value_or(screen);
  std::array<ui::Rect, k_hud_placed_windows.size()> shown{};
  std::size_t count = 0;
  for (const std::string_view id : k_hud_placed_windows) {
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    if (window == nullptr || !window->Active || window->Hidden) continue;
    const std::optional<DefaultPlace> place = default_hud_place(id, reference, reference.y - bottom_bar_height());
    if (!place) continue;
    const ui::Vec2f size{window->Size.x, window->Size.y};
    const ui::Vec2f pos = ui::keep_window_in_room(ui::carried_place(places, place->pos), size, room);
    shown[count++] = ui::Rect{pos.x, pos.y, pos.x + size.x, pos.y + size.y};
  }
  return hint_anchor_beside(view, world, std::span<const ui::Rect>(shown.data(), count), reach);
}

}  // namespace kavra::app::hud
