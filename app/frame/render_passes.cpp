/*
 * Turns the frame's state into GPU passes and, on request, into image dumps. render_passes_phase
 * settles the view geometry, fills the world draw list floor by floor, records the world into an
 * offscreen target and then composes background, scaled world and UI on the window surface.
 * Without a visible game view the world goes straight to the surface. The surface texture it
 * leaves in the scratch is what frame_dump_phase reads, so the dump has to follow it. The dump
 * phases and the F10 key share one schedule in the game frame state.
 */
#include "app/frame/render_passes.hpp"

#include <SDL.h>
#include <imgui.h>

#include <cmath>

#include "app/frame/app_views.hpp"
#include "app/frame/floor_lists.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/house_preview.hpp"
#include "app/frame/light_grid.hpp"
#include "app/frame/map_chunks.hpp"
#include "app/frame/outfit_preview.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/render_geometry.hpp"
#include "app/frame/render_targets.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/initial_screen.hpp"
#include "app/shell/process_exit.hpp"
#include "app/shell/window_setup.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_render_passes_log = "kavra_app";
constexpr gpu::Color k_clear_colour{0.02, 0.02, 0.03, 1.0};

// The tiles drawn of floor `floor`: the player's position ± 12 by ± 10, shifted by the floor's
// offset (floors above lie up and to the left).
TileArea floor_area(core::Position player, float offset) {
  // Undoes the floor's pixel offset so that the shifted floor still fills the view. Floor 5 seen
  // from 7 has offset −64 and shift −2, so its columns run from player x − 10 to x + 14.
  const auto shift = static_cast<std::int32_t>(std::round(offset / 32.0f));
  return {player.x - shift - 12, player.x - shift + 12, player.y - shift - 10, player.y - shift + 10};
}

void draw_one_floor(const DrawInputs& in, WorldDrawList& list, FloorCreatureMap& creatures, std::uint8_t floor,
                    std::uint8_t viewed_floor) {
  const float offset = floor_pixel_offset(floor, viewed_floor);
  const TileArea area = floor_area(in.frame.player.position, offset);
  // The creature map has to be filled before the draw list is built, since the builder reads it.
  // Effects are added last, after the floor's tiles and creatures, and all three steps use the
  // same offset.
  collect_floor_creatures(in, floor, area, offset, creatures);
  build_floor_draw_list(in, list, floor, offset, k_opaque_white, &creatures, area);
  push_floor_effects(in, list, floor, offset);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] The world draw list
// ---------------------------------------------------------------------------------------------

void push_missiles(const DrawInputs& in, WorldDrawList& list, std::span<const Projectile> projectiles) {
  for (const Projectile& missile : projectiles) {
    const assets::ThingType* type = in.things.missile(missile.missile_id);
    // Id 0 stands for no missile, whatever the lookup returned for it.
    if (missile.missile_id == 0 || type == nullptr) continue;
    const core::Position from{missile.from_x, missile.from_y, static_cast<std::int8_t>(missile.floor)};
    const core::Position to{missile.to_x, missile.to_y, static_cast<std::int8_t>(missile.floor)};
    // A start later than this frame's clock counts as zero elapsed time, so the missile waits at
    // its origin.
    const double elapsed = in.frame.now > missile.start
                               ? std::chrono::duration<double, std::milli>(in.frame.now - missile.start).count()
                               : 0.0;
    const std::array<float, 2> at = missile_position(from, to, elapsed);
    const auto pattern = missile_pattern(core::direction_from_delta(to.x - from.x, to.y - from.y));
    // A type that declares no layers is handled as having one; otherwise the loop would skip it.
    const std::uint32_t layers = std::max<std::uint32_t>(type->layers, 1);
    for (std::uint32_t layer = 0; layer < layers; ++layer) {
      for (std::uint32_t row = 0; row < type->height; ++row) {
        for (std::uint32_t column = 0; column < type->width; ++column) {
          const std::size_t index =
              missile_sprite_index(pattern, type->pattern_x, layers, layer, type->height, row, type->width, column);
          // The pattern cell comes from the direction alone and may lie beyond the sprites the
          // type has. A type with one cell and one sprite gets index 4 for a south-east missile,
          // which is skipped rather than read past the end.
          if (index >= type->sprite_ids().size()) continue;
          const render::AtlasEntry* entry = atlas_entry(in.atlas, type->sprite_ids()[index]);
          // Sprite id 0 is an empty slot, and a sprite without an atlas entry has no texture
          // coordinates to draw with.
          if (entry == nullptr || type->sprite_ids()[index] == 0) continue;
          render::WorldInstance instance;
          // Larger missiles grow up and to the left from their anchor tile: column 1 lies 32
          // pixels left of column 0.
          instance.world_pos = {at[0] - 32.0f * static_cast<float>(column), at[1] - 32.0f * static_cast<float>(row)};
          instance.uv_offset = entry->uv_offset;
          instance.uv_size = entry->uv_size;
          instance.tint = k_opaque_white;
          push_sprite(list, entry->page, instance);
        }
      }
    }
  }
}

void build_world_frame_list(const DrawInputs& in, WorldDrawList& list, FloorCreatureMap& creatures,
                            std::uint8_t viewed_floor, std::int8_t roof_cut) {
  // The list is kept between frames for reuse, so last frame's sprites must go first.
  list.reset();
  const FloorDrawLists order = floor_draw_lists(viewed_floor, roof_cut);
  for (const std::uint8_t floor : order.before) draw_one_floor(in, list, creatures, floor, viewed_floor);
  draw_one_floor(in, list, creatures, viewed_floor, viewed_floor);
  // Missiles come after the viewed floor and before the floors above it, so roofs that are still
  // drawn are added over them. Underground the second list is empty and the missiles come last.
  push_missiles(in, list, in.frame.projectiles);
  for (const std::uint8_t floor : order.after) draw_one_floor(in, list, creatures, floor, viewed_floor);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases over the application state
// ---------------------------------------------------------------------------------------------

namespace {

// Loads the dump deadlines the start-up set into the dump schedule once.
FrameDumpSchedule& dump_schedule(App& app) {
  GameFrameState& state = app.game_frame;
  // Whichever phase asks first does the copy. Copying again would overwrite what has changed in
  // the schedule since, such as a deadline already dealt with.
  if (!state.dumps_loaded) {
    state.dumps_loaded = true;
    state.dumps.auto_dump_deadline = app.auto_dump_at;
    state.dumps.autodump_ms_deadline = app.autodump_ms_at;
  }
  return state.dumps;
}

// F10 held asks for a dump; in the map preview PageUp and PageDown change the viewed floor.
void frame_keys(App& app) {
  if (app.ui_context && app.ui_context->imgui != nullptr) {
    std::lock_guard lock(app.ui_context->lock);
    ImGui::SetCurrentContext(app.ui_context->imgui);
    // Keys meant for a text field must neither dump the frame nor change the floor. The lock
    // covers this check as well, because it reads the context made current just above.
    if (ui_wants_keyboard()) return;
  }
  const MapPreviewKeys keys = map_preview_keys(app.frame_input);
  if (keys.dump) dump_schedule(app).frame_dump_requested = true;
  if (keys.floor_up || keys.floor_down) {
    PlayerWalk& walk = app_walk(app);
    // The walking state holds the floor, so the change is made there and then published; a value
    // written to the App alone would be replaced by the next publish. render_passes_phase calls
    // this before it reads the camera floor for its draw list.
    walk.viewed_floor = preview_floor_after_keys(walk.viewed_floor, keys.floor_up, keys.floor_down);
    walk.minimap_floor = walk.viewed_floor;
    publish_walk(app);
  }
}

void update_view_geometry(App& app, const FrameScratch& scratch) {
  GameFrameState& state = app.game_frame;
  // Set before the early return, because the world is drawn with this camera even when there is no
  // game view.
  state.world_camera = world_camera_centre(app.frame.player.camera_centre);
  if (!is_game_screen(app.screen) || !scratch.game_view_rect) {
    // The view of the last visible frame stays in place, so the camera zoom and the dump's view
    // rectangle check this flag before using it.
    state.game_view_visible = false;
    return;
  }
  // The frame keeps the HUD's viewport rectangle in physical pixels already.
  const ui::Rect& panel = *scratch.game_view_rect;
  state.view = view_geometry({panel.left, panel.top}, {panel.right, panel.bottom}, 1.0f);
  // The target's size depends on the integer zoom alone: dragging the panel from scale 1.2 to 1.8
  // keeps zoom 2 and its 960 × 704 texture.
  if (state.view.target_size != app.world_target_size) {
    WorldTarget target = resize_world_target(app.device, app.surface_format, state.view.target_size);
    // The bind group is made while the target still owns its view. Group, texture, view and size
    // are then replaced together, so the blit samples the texture that the world pass draws into.
    gpu::BindGroup group = app.gpu.blit_pipeline.bind_group(app.device, target.view);
    app.gpu.blit_bind_group = std::move(group);
    app.gpu.world_target = std::move(target.texture);
    app.gpu.world_view = std::move(target.view);
    app.world_target_size = state.view.target_size;
  }
  state.game_view_visible = true;
}

}  // namespace

void auto_dump_deadline_phase(App& app, FrameScratch&) {
  FrameDumpSchedule& schedule = dump_schedule(app);
  // This phase runs before the frame's clock is taken.
  if (schedule.auto_dump_deadline && Clock::now() >= *schedule.auto_dump_deadline) {
    // This raises the request and no more; the image needs a drawn frame and is written by
    // frame_dump_phase.
    schedule.frame_dump_requested = true;
  }
}

void render_passes_phase(App& app, FrameScratch& scratch) {
  GameFrameState& state = app.game_frame;
  // Comes first because it may replace the world target, whose size and view the camera, the light
  // grid and the world pass use below.
  update_view_geometry(app, scratch);
  frame_keys(app);
  outfit_preview_phase(app);
  house_preview_phase(app);

  // The UI's shapes of this frame (tessellated when the UI pass ended).
  ImDrawData* ui_draw = nullptr;
  if (app.ui_context && app.ui_context->imgui != nullptr && app.ui_renderer) {
    std::lock_guard lock(app.ui_context->lock);
    ImGui::SetCurrentContext(app.ui_context->imgui);
    // ImGui gives null here if no frame has been rendered yet, so the later tests of ui_draw cover
    // that case as well as a missing UI.
    ui_draw = ImGui::GetDrawData();
  }

  auto acquired = app.surface.get_current_texture();
  if (!acquired || !acquired->has_value()) {
    // A surface can become outdated, for instance after a resize. Configuring it again lets a
    // later frame acquire a texture; this frame is skipped, and without a surface texture set the
    // dump request stays pending.
    app.surface.configure(app.device, app.surface_config);
    return;
  }
  gpu::SurfaceTexture frame = std::move(**acquired);
  // The dump step reads the drawn frame through this second handle after the present.
  scratch.surface_texture = frame.texture;
  const gpu::TextureView surface_view = frame.texture.create_view();

  // World draw list.
  const std::uint8_t z = app.frame.camera_floor;
  const core::Position player = app.frame.player.position;
  app.gpu.camera.position = state.world_camera;
  app.gpu.camera.viewport = {static_cast<float>(app.world_target_size[0]),
                             static_cast<float>(app.world_target_size[1])};
  // Without a game view the sprites go directly to the window, where zoom 1 replaces the zoom left
  // from the last visible view.
  app.gpu.camera.zoom = state.game_view_visible ? state.view.render_zoom : 1.0f;
  app.gpu.camera.write(app.queue);
  // The tile chunks must exist before the draw list reads them. The reaches of 19 and 17 are
  // floor_area's 12 and 10 tiles plus 7, the largest floor shift, which occurs for floor 0 seen
  // from floor 7.
  for (const std::uint8_t floor : prepared_floor_list(z)) {
    make_chunks_present(app.frame.floor_tiles, app.world_map.tiles, floor, chunk_range_around(player.x, 19),
                        chunk_range_around(player.y, 17));
  }
  // Sprites are pushed by atlas page, so the list needs a slot for each page and is rebuilt when
  // the atlas gains or loses one.
  if (state.draw_list.page_count() != app.atlas.pages.size()) {
    state.draw_list = WorldDrawList::with_pages(static_cast<std::uint32_t>(app.atlas.pages.size()));
  }
  const DrawInputs in = app_draw_inputs(app);
  // Underground the cut has no effect on floor_draw_lists or light_floor_range; the viewed floor
  // is passed as a neutral value.
  const std::int8_t cut = z <= 7 ? static_cast<std::int8_t>(scratch.floor_cutoff) : static_cast<std::int8_t>(z);
  build_world_frame_list(in, state.draw_list, state.floor_creatures, z, cut);
  // Instances and UI buffers are uploaded before the passes that draw from them are recorded.
  app.gpu.world_pipeline.upload(app.device, app.queue, state.draw_list.instances);
  if (ui_draw != nullptr) app.ui_renderer->prepare(*ui_draw);

  // Light grid.
  const bool light_grid_built = state.game_view_visible && app.lighting;
  // The grid is drawn inside the world pass, so it is built just when that pass will run. The flag
  // is tested again there, which keeps an older grid from being drawn.
  if (light_grid_built) {
    LightGridView view;
    view.world_camera = state.world_camera;
    view.viewed_floor = z;
    view.roof_cut = cut;
    view.fade_from = app.ambient;
    view.fade_to = app.ambient_target;
    view.fade_seconds = std::chrono::duration<double>(scratch.now - state.light_fade_start).count();
    view.target_size = app.world_target_size;
    view.render_zoom = state.view.render_zoom;
    const LightInputs light_in{app_thing_types(app), app.world_map, app.frame};
    // Camera, target size and zoom are those of the world pass, so the returned rectangle lines
    // the light up with the sprites.
    const auto uv_rect = build_frame_light_grid(light_in, view, state.light_floors, app.light_grid);
    app.gpu.light_pipeline.upload_grid(app.queue, app.light_grid);
    app.gpu.light_pipeline.set_params(
        app.queue, uv_rect, app.ui_options.light_effects ? render::LightShading::Smooth : render::LightShading::Blocky);
  }

  gpu::CommandEncoder encoder = app.device.create_command_encoder({.label = "kavra-app frame encoder"});
  if (state.game_view_visible) {
    gpu::RenderPass world = encoder.begin_render_pass({
        .label = "kavra-app world pass",
        .color_attachments = {{app.gpu.world_view, {gpu::LoadOp::clear(k_clear_colour), gpu::StoreOp::Store}}},
    });
    app.gpu.world_pipeline.draw(world, app.gpu.camera, state.draw_list.range());
    // Light follows the sprites because it has to act on the finished picture of the world.
    if (light_grid_built) app.gpu.light_pipeline.draw(world);
    // The pass must end before the main pass begins, as that one samples the target written here.
    world.end();
  }

  const float width = static_cast<float>(app.surface_config.width);
  const float height = static_cast<float>(app.surface_config.height);
  // The title art lives while a title screen shows: the game's first frame drops its texture, and
  // the next login or character screen decodes it again.
  if (is_game_screen(app.screen)) {
    if (app.title_pipeline) app.title_pipeline = {};
  } else if (!app.title_pipeline) {
    app.title_pipeline = make_title_pipeline(app.device, app.queue, app.surface_format);
  }
  app.title_pipeline.set_viewport(app.queue, width, height);
  render::BackgroundInputs background;
  background.surface_size = {width, height};
  // The four stored sizes are the tile's width and height followed by those of the scratch
  // texture.
  background.tile_size = {app.gpu.background_sizes[0], app.gpu.background_sizes[1]};
  background.scratch_size = {app.gpu.background_sizes[2], app.gpu.background_sizes[3]};
  background.flat_colour = app.gpu.tone.tile_average;
  if (app.ui_options.minimal) {
    // The tone is the wanted colour minus the tile average, so that average plus tone gives 0.02,
    // 0.02, 0.03, the same as the clear colour. An average of 0.30 in red gives −0.28.
    background.tone = {0.02f - app.gpu.tone.tile_average[0], 0.02f - app.gpu.tone.tile_average[1],
                       0.03f - app.gpu.tone.tile_average[2]};
    background.scratch_factor = 0.0f;
    background.texture_mix = 0.0f;
  } else {
    background.tone = app.gpu.tone.offset;
    // Turning the texture off keeps the tone but removes both scratches and tile pattern, leaving
    // a flat colour.
    background.scratch_factor = app.ui_options.textured_background ? app.gpu.scratch_strength : 0.0f;
    background.texture_mix = app.ui_options.textured_background ? 1.0f : 0.0f;
  }
  app.gpu.background_pipeline.set_params(app.queue, background);
  {
    gpu::RenderPass main = encoder.begin_render_pass({
        .label = "kavra-app main pass",
        .color_attachments = {{surface_view, {gpu::LoadOp::clear(k_clear_colour), gpu::StoreOp::Store}}},
    });
    if (!is_game_screen(app.screen)) {
      app.title_pipeline.draw(main);
    } else {
      app.gpu.background_pipeline.draw(main, app.gpu.background_bind_group);
      if (state.game_view_visible) {
        const auto& rect = state.view.view_rect;
        // The viewport confines the blit to the centred view rectangle, which scales the
        // integer-zoom image to the display scale. It is widened again afterwards so that later
        // drawing covers the whole surface.
        main.set_viewport(rect[0], rect[1], rect[2], rect[3], 0.0f, 1.0f);
        app.gpu.blit_pipeline.draw(main, app.gpu.blit_bind_group);
        main.set_viewport(0.0f, 0.0f, width, height, 0.0f, 1.0f);
      } else {
        // This path bypasses the offscreen target and has no light, since the grid was not built
        // for this frame.
        app.gpu.world_pipeline.draw(main, app.gpu.camera, state.draw_list.range());
      }
    }
    // The UI comes last so that it lies over the title art or the game.
    if (ui_draw != nullptr) app.ui_renderer->render(main, *ui_draw);
    main.end();
  }
  app.queue.submit(encoder.finish());
  frame.present();
}

void frame_dump_phase(App& app, FrameScratch& scratch) {
  GameFrameState& state = app.game_frame;
  FrameDumpSchedule& schedule = dump_schedule(app);
  // A frame that drew nothing keeps its request for the next drawn frame.
  if (!scratch.surface_texture) return;
  // The world writer reads the offscreen target, which has neither background nor UI; the screen
  // writer reads the composed surface.
  const DumpWriter world = [&](std::string_view stem) {
    return dump_frame(app.device, app.queue, app.surface_format, app.gpu.world_target, app.world_target_size, stem);
  };
  const DumpWriter screen = [&](std::string_view stem) {
    return dump_frame(app.device, app.queue, app.surface_format, *scratch.surface_texture,
                      {app.surface_config.width, app.surface_config.height}, stem);
  };
  // A surface texture can be copied from only if it was configured with the copy-source usage.
  // Otherwise dump_step gets null for the screen writer and has the world writer alone.
  const bool copyable = app.surface_config.usage.contains(gpu::TextureUsage::CopySrc);
  FrameDumpFacts facts;
  facts.display_scale = state.view.display_scale;
  facts.render_zoom = state.view.render_zoom;
  // Left unset while the view is hidden, so the facts don't report a rectangle from an earlier
  // frame.
  if (state.game_view_visible) facts.game_view = state.view.view_rect;
  facts.world_camera = state.world_camera;
  facts.camera_centre = app.frame.player.camera_centre;
  facts.viewed_floor = app.frame.camera_floor;
  switch (dump_step(schedule, scratch.now, world, copyable ? &screen : nullptr, facts)) {
    case DumpOutcome::ExitWritten:
      // Neither exit case has a break, so both rely on end_process_now not returning. If it did, a
      // written dump would run on into the failure case and end with code 1.
      end_process_now(0);
    case DumpOutcome::ExitFailed:
      log::error(k_render_passes_log, "frame dump could not be written; exiting with a failure code");
      end_process_now(1);
    case DumpOutcome::NotDumped:
    case DumpOutcome::Dumped:
      break;
  }
}

}  // namespace kavra::app
