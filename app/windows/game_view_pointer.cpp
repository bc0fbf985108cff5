/*
 * Converts a point to a tile, and one frame's buttons to click slots. An open menu is handled
 * first, then the crosshair, then normal clicks; the first two return early and leave `chord` as
 * it was. The caller must pass the same flag every frame, because a chord ends frames after it
 * starts.
 */
#include "app/windows/game_view_pointer.hpp"

#include <cmath>
#include <limits>

namespace kavra::app::windows {

namespace {

constexpr double k_tile_pixels = 32.0;

std::int32_t saturated_tile(double world) {
  // Floors rather than truncates, so world −1 falls in tile −1, not 0.
  const double tile = std::floor(world / k_tile_pixels);
  if (std::isnan(tile)) return 0;
  constexpr auto low = std::numeric_limits<std::int32_t>::min();
  constexpr auto high = std::numeric_limits<std::int32_t>::max();
  // Converting an out-of-range double to an integer is undefined, so both ends are settled before
  // the cast.
  if (tile <= static_cast<double>(low)) return low;
  if (tile >= static_cast<double>(high)) return high;
  return static_cast<std::int32_t>(tile);
}

void clear_clicks(UiResults& results) {
  results.primary_click.reset();
  results.secondary_click.reset();
  results.menu_click.reset();
}

}  // namespace

std::optional<core::Position> tile_under_point(const std::optional<ui::Rect>& view, std::array<float, 2> point,
                                               const ViewCamera& camera) {
  if (!view) return std::nullopt;
  const auto [x, y] = point;
  // Written as a negation so that a NaN coordinate is rejected too.
  if (!(x >= view->left && x <= view->right && y >= view->top && y <= view->bottom)) return std::nullopt;
  const double zoom = camera.zoom;
  const double world_x = (x - view->left - view->width() / 2.0) / zoom + camera.centre[0];
  const double world_y = (y - view->top - view->height() / 2.0) / zoom + camera.centre[1];
  return core::Position{saturated_tile(world_x), saturated_tile(world_y), static_cast<std::int8_t>(camera.floor)};
}

void handle_game_view_pointer(const PointerFrame& f, UiResults& results, bool& chord) {
  if (f.menu_open) {
    // Any click anywhere, or Escape, closes the menu; the menu's own entry closes it too (its body).
    if (f.primary_clicked || f.secondary_clicked || f.escape_pressed) results.close_context_menu = true;
    return;
  }
  if (f.crosshair) {
    // Cancelling wins over a primary click in the same frame.
    if (f.secondary_clicked || f.escape_pressed) {
      results.cancel_targeting = true;
    } else if (f.primary_clicked && f.guard_hovered && f.tile) {
      results.primary_click = f.tile;
    }
    return;
  }
  if (f.secondary_clicked && f.guard_hovered && f.tile) {
    if (f.ctrl) {
      results.menu_click = MenuClick{*f.tile, f.pointer[0], f.pointer[1]};
    } else {
      results.secondary_click = f.tile;
    }
  }
  if (f.primary_clicked && f.guard_hovered && f.tile) results.primary_click = f.tile;

  if (f.primary_down) {
    // `!chord` lets the look fire once per chord, whichever button went down first.
    if (f.secondary_down && f.guard_hovered && !chord) {
      chord = true;
      results.look_click = f.tile;
    }
    // The releases that end a chord never click as well.
    if (chord) clear_clicks(results);
  } else if (chord) {
    // Clears before lowering the flag, so the frame of the last release leaves no click either.
    // While the secondary button is held, the chord goes on.
    clear_clicks(results);
    if (!f.secondary_down) chord = false;
  }
}

}  // namespace kavra::app::windows
