/*
 * Drives the item icon animation by time since start, and refreshes forge marks before attaching
 * the item texture caches.
 */
#include "app/frame/window_data.hpp"

#include <chrono>

#include "app/commerce/forge_frame.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

void animated_icons_phase(App& app) {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(AppClock::now() - app.started_at);
  // Negative elapsed time becomes 0, since the unsigned cast would turn it into a huge value.
  app.item_textures.advance_animated_icons(static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0)));
}

void window_data_phase(App& app, FrameScratch&) {
  update_forge_marks(app);
  if (app.ui_textures && app.thing_types) {
    app.item_textures.attach(*app.ui_textures, app.sprites, *app.thing_types, app.item_anim_frames);
  }
}

}  // namespace kavra::app
