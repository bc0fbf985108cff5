/*
 * Gives read access to the loaded item types, falling back to one shared empty table, so callers
 * need no null check before a lookup.
 */
#include "app/frame/app_views.hpp"

#include "app/shell/app_state.hpp"

namespace kavra::app {

const assets::DatFile& app_thing_types(const App& app) {
  static const assets::DatFile k_no_things;
  return app.thing_types ? *app.thing_types : k_no_things;
}

DrawInputs app_draw_inputs(App& app) {
  return DrawInputs{app_thing_types(app), app.atlas, app.item_augment,
                    app.world_map,        app.frame, app.game_frame.outfit_warnings};
}

}  // namespace kavra::app
