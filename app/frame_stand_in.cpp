/*
 * Builds the application state, draws a frame, hands events to the toolkit's input and saves on
 * exit. A frame records its passes into one command encoder and submits them together. An
 * automatic dump reads the textures back after that submit and before the present, and then ends
 * the process. The other functions work on the App that build_app returns.
 */
#include "app/frame_stand_in.hpp"

#include <fmt/format.h>

#include "app/character_files.hpp"
#include "app/event_loop.hpp"
#include "app/frame_stand_in_dump.hpp"
#include "app/keyboard_focus.hpp"
#include "app/switches.hpp"
#include "app/window_state.hpp"

namespace kavra::app {

App build_app(Graphics graphics, LoadedAssets assets) {
  return app_new(AppStartInput{
      .sprites = std::move(assets.assets.sprites),
      .graphics = std::move(graphics),
      .thing_types = std::make_shared<const assets::DatFile>(std::move(assets.assets.things)),
      .world_map = std::move(assets.map),
  });
}

void frame_update(App& app) {
  take_keyboard_focus(app.window.get());

  auto acquired = app.surface.get_current_texture();
  std::optional<gpu::SurfaceTexture> frame;
  if (acquired && acquired->has_value()) {
    frame = std::move(**acquired);
  } else {
    // An error and an empty result both end here. The surface is configured again for a later
    // frame, while this one goes on without the window pass: the world target is still cleared and
    // can still be dumped.
    app.surface.configure(app.device, app.surface_config);
  }

  gpu::CommandEncoder encoder = app.device.create_command_encoder({.label = "kavra-app frame encoder"});
  {
    // No draw is recorded in this pass; its load operation alone turns the world target black.
    gpu::RenderPass world = encoder.begin_render_pass({
        .label = "kavra-app world pass",
        .color_attachments = {{app.world_target.create_view(),
                               {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
    });
    world.end();
  }
  if (frame) {
    app.title_pipeline.set_viewport(app.queue, static_cast<float>(app.surface_config.width),
                                    static_cast<float>(app.surface_config.height));
    gpu::RenderPass main = encoder.begin_render_pass({
        .label = "kavra-app main pass",
        .color_attachments = {{frame->texture.create_view(),
                               {gpu::LoadOp::clear(gpu::Color::black()), gpu::StoreOp::Store}}},
    });
    app.title_pipeline.draw(main);
    main.end();
  }
  app.queue.submit(encoder.finish());

  if (app.auto_dump_at && LoopClock::now() >= *app.auto_dump_at) {
    // Read once, so both file names carry the same stamp and the two pictures of one frame can be
    // matched.
    const std::uint64_t ms = dump_time_ms();
    dump_frame(app.device, app.queue, app.surface_format, app.world_target, app.world_target.width(),
               app.world_target.height(), fmt::format("world-{}", ms));
    if (frame) {
      dump_frame(app.device, app.queue, app.surface_format, frame->texture, app.surface_config.width,
                 app.surface_config.height, fmt::format("screen-{}", ms));
    }
    end_process_now(0);
  }
  if (frame) frame->present();
}

bool feed_ui_input(App& app, const SDL_Event& event) { return app.ui_input.on_event(event); }

void save_app_on_exit(App& app) {
  static const HotkeyBar k_no_hotkeys{};
  static const PanelWindows k_no_panels{};
  struct NoAreas final : ui::WindowAreas {
    std::optional<ui::Rect> area(ui::WindowId) const override { return std::nullopt; }
    bool move_area(ui::WindowId, ui::Vec2f) override { return false; }
    ui::Rect screen_rect() const override { return {}; }
  } no_areas;
  // The areas object reports no area for any window and refuses moves; it lives until save_on_exit
  // has returned.
  const HudSave save{.character_name = {}, .hud = nullptr, .hotkeys = k_no_hotkeys, .panels = k_no_panels,
                     .areas = no_areas};
  save_on_exit(save, window_placement(app.window.get()));
}

}  // namespace kavra::app
