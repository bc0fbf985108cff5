/*
 * Turns minimap input into actions. A click's widget point becomes a tile through the current
 * follow view; a primary click then goes to the walking code, a secondary one sets the marker
 * editor's state, which the editor's button results later act on together with the marker list.
 */
#include "app/frame/minimap_clicks.hpp"

#include "app/frame/marker_edits.hpp"
#include "app/frame/player_walking.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

windows::MarkerEditorClicks marker_editor_clicks(const UiResults& results) {
  return {results.marker_save, results.marker_delete, results.marker_cancel};
}

void apply_marker_editor_results(App& app, const UiResults& results) {
  apply_marker_editor_clicks(app.minimap.marker_editor, marker_editor_clicks(results), app.minimap_markers,
                             MarkerFile{app.character_name, app.minimap_markers_unreadable});
}

void take_minimap_clicks(App& app, Clock::time_point now) {
  if (!is_game_screen(app.screen) || !app.thing_types) return;
  MinimapState& minimap = app.minimap;
  const MinimapSources sources{app.world_map.tiles, *app.thing_types, app.item_augment.minimap_color};
  // The exchange empties the slot even when the point yields no tile, so a click is handled at
  // most once.
  if (const auto point = std::exchange(minimap.window.primary_click, std::nullopt)) {
    if (const auto tile = minimap_point_to_tile(minimap.cache, minimap.follow.view, sources, *point)) {
      AppWalkWorld world(app);
      handle_primary_click(app_walk(app), world, *app.net, *tile, true, now);
      publish_walk(app);
    }
  }
  // Checked again after the primary click; off the game screen, a secondary click stays pending.
  if (!is_game_screen(app.screen)) return;
  if (const auto point = std::exchange(minimap.window.secondary_click, std::nullopt)) {
    if (const auto tile = minimap_point_to_tile(minimap.cache, minimap.follow.view, sources, *point)) {
      // The tile carries the camera floor, so only its x and y are used; the marker belongs to the
      // floor shown.
      minimap.marker_editor = marker_editor_at(app.minimap_markers, tile->x, tile->y, app.minimap_floor);
    }
  }
}

}  // namespace kavra::app
