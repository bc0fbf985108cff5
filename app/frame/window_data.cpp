#include "app/frame/window_data.hpp"

#include <chrono>

#include "app/commerce/forge_frame.hpp"
#include "app/shell/app_state.hpp"
#include "assets/custom_merge.hpp"

namespace kavra::app {

void animated_icons_phase(App& app) {
  if (app.item_textures.animated_items.empty()) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(AppClock::now() - app.started_at);
  advance_animated_icons(app.item_textures, static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0)),
                         [](std::uint16_t id) { return assets::item_frame_ms(id); });
}

void window_data_phase(App& app, FrameScratch&) {
  update_forge_marks(app);
  if (!app.item_textures.built && app.ui_textures && app.thing_types) {
    app.item_textures = build_item_texture_caches(*app.ui_textures, app.sprites, *app.thing_types);
  }
}

}  // namespace kavra::app
