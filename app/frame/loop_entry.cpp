/*
 * Connects the event loop to the application: builds the state from loaded assets, routes window
 * events to input, and saves at exit. Each function mostly forwards to the shell code, fixing what
 * is handed over and in which order.
 */
#include "app/frame/loop_entry.hpp"

#include "app/frame/app_views.hpp"
#include "app/frame/net_events.hpp"
#include "app/frame/roof_cut.hpp"
#include "app/frame/update_status_copy.hpp"
#include "app/shell/app_start.hpp"
#include "app/shell/boot.hpp"
#include "app/shell/character_files.hpp"
#include "app/shell/window_state.hpp"

namespace kavra::app {

App build_app(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas,
              std::optional<StartPreparation> prepared) {
  // The sprites, thing types and map are moved, not copied, so `assets` is spent afterwards. Thing
  // types go behind a shared pointer to const, so holders can share them but not alter them
  // through it.
  AppStartInput input{
      .sprites = std::move(assets.assets.sprites),
      .graphics = std::move(graphics),
      .thing_types = std::make_shared<const assets::DatFile>(std::move(assets.assets.things)),
      .world_map = std::move(assets.map),
  };
  return app_new(std::move(input), std::move(atlas), std::move(prepared));
}

bool feed_ui_input(App& app, const SDL_Event& event) {
  // Keyboard input reaches the toolkit through the frame's input list, in the UI pass.
  if (app.frame_input.record(event)) return true;
  return app.ui_input.on_event(event);
}

void save_app_on_exit(App& app) {
  save_character_files(app);
  // The character's files are written above; what follows writes only window.cfg.
  static const PanelWindows k_no_panels{};
  struct NoAreas final : ui::WindowAreas {
    std::optional<ui::Rect> area(ui::WindowId) const override { return std::nullopt; }
    bool move_area(ui::WindowId, ui::Vec2f) override { return false; }
    ui::Rect screen_rect() const override { return {}; }
  } no_areas;
  const HudSave save{.character_name = {}, .hud = nullptr, .panels = k_no_panels, .areas = no_areas};
  save_on_exit(save, window_placement(app.window.get()));
}

}  // namespace kavra::app
