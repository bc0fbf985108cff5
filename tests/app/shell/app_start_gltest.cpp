// The application state built on a real GPU device: render targets, pipelines and cameras, the
// toolkit with its icons and texture ids, and the start from the asset thread's result.
#include "app/shell/app_start.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "app/frame/loop_entry.hpp"
#include "app/shell/demo_assets.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/gl_context.hpp"

namespace kavra::app {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// These tests run the client's start on a real GPU context, with temporary folders and an
// environment cleared of the client's switches. They enter it at three depths: make_gpu_resources
// alone, app_new with input built by hand, and the whole route from the asset thread through join
// to build_app. graphics() wraps the context's window, device and queue in the record that the
// last two take over. The start reads switches and writes log lines while it runs, so variables
// must be set and a log capture opened before the call under test.
class AppStartGl : public ::testing::Test {
 protected:
  void SetUp() override {
    auto created = test::GpuTestContext::create();
    ASSERT_TRUE(created.has_value()) << created.error();
    gpu_ = std::move(*created);
    // Values from the shell that runs the tests would change the outcome. PELMORA_MAP_PREVIEW, for
    // one, starts the client on the game screen, where the login form test would fail.
    for (const char* name :
         {"PELMORA_MAP_PREVIEW", "PELMORA_MAP_PREVIEW_POS", "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD",
          "KAVRA_AUTO_DUMP_SECS", "KAVRA_BG_COLOR", "KAVRA_BG_SCRATCHES", "KAVRA_BLIT_FILTER", "KAVRA_ASSETS_DIR",
          "KAVRA_CLIENT_VERSION", "KAVRA_AUGMENT_ITEMS_KVX", "KAVRA_AUGMENT_ASSETS_DIR", "KAVRA_VIP_ICON_FILE"}) {
      env_.unset(name);
    }
    // The folder is empty, so the start finds no items.kvx and falls back to the demo assets; two
    // tests below count on that.
    env_.set("PELMORA_DATA_DIR", data_.path().string());
    env_.set("KAVRA_LAYOUT_DIR", (settings_.path() / "layouts").string());
  }

  // A Graphics record on the test's context; the window belongs to the test context.
  Graphics graphics(gpu::TextureFormat format = gpu::TextureFormat::Rgba8Unorm) {
    Graphics g;
    // The deleter does nothing because the test context still owns the window. An App that
    // destroyed it at its end would take it away from the context.
    g.window = WindowHandle(gpu_.gl->window(), [](SDL_Window*) {});
    g.device = gpu_.device;
    g.queue = gpu_.queue;
    // This size reaches the world camera, whose viewport the login form test expects to be 1280 ×
    // 720.
    g.surface_config.width = 1280;
    g.surface_config.height = 720;
    g.surface_config.format = format;
    g.surface_format = format;
    return g;
  }

  // Held by the fixture, so the device and window outlive the App and resources that the tests
  // keep as local variables.
  test::GpuTestContext gpu_;
  ScopedEnv env_;
  TempDir data_;
  TempDir settings_;
};

void expect_target(const gpu::Texture& texture, const char* label, std::uint32_t side_w, std::uint32_t side_h,
                   gpu::TextureFormat format) {
  EXPECT_EQ(texture.label(), label);
  EXPECT_EQ(texture.size(), (gpu::Extent3d{side_w, side_h, 1})) << label;
  EXPECT_EQ(texture.format(), format) << label;
  EXPECT_EQ(texture.mip_level_count(), 1u) << label;
  // Asks for both uses at once, being drawn into and being sampled, and allows more, such as the
  // copy source use of the world target.
  EXPECT_TRUE(texture.usage().contains(gpu::TextureUsage::TextureBinding | gpu::TextureUsage::RenderAttachment))
      << label;
}

TEST_F(AppStartGl, targets_cameras_and_background_are_made_with_their_labels_and_sizes) {
  const AssetSet demo = build_demo_assets();
  const render::SpriteAtlas atlas = build_start_atlas(gpu_.device, gpu_.queue, demo.sprites);
  // Opened before the resources are made, because the backdrop tone line checked at the end is
  // logged during that call.
  log::CaptureLog log;
  // The surface format differs from the Rgba8Unorm of the other targets, so the test can tell that
  // the world target follows the surface and the others do not.
  const GpuResources r =
      make_gpu_resources(gpu_.device, gpu_.queue, gpu::TextureFormat::Bgra8Unorm, atlas, {144.0f, 144.0f});

  expect_target(r.world_target, "kavra-app world render target", 480, 352, gpu::TextureFormat::Bgra8Unorm);
  EXPECT_TRUE(r.world_target.usage().contains(gpu::TextureUsage::CopySrc));
  expect_target(r.minimap_target, "kavra-app minimap render target", 1024, 1024, gpu::TextureFormat::Rgba8Unorm);
  expect_target(r.preview_target, "kavra-app outfit preview render target", 96, 96, gpu::TextureFormat::Rgba8Unorm);
  expect_target(r.portrait_view.texture(), "kavra-app character portraits", 1024, 1024, gpu::TextureFormat::Rgba8Unorm);
  // Comparing the underlying objects shows that a view belongs to this very texture and not to
  // another of the same size and format.
  EXPECT_EQ(r.world_view.texture().impl(), r.world_target.impl());
  EXPECT_EQ(r.minimap_view.texture().impl(), r.minimap_target.impl());
  EXPECT_EQ(r.preview_view.texture().impl(), r.preview_target.impl());

  EXPECT_EQ(r.camera.position, (std::array<float, 2>{144.0f, 144.0f}));
  EXPECT_EQ(r.minimap_camera.viewport, (std::array<float, 2>{1024.0f, 1024.0f}));
  EXPECT_EQ(r.preview_camera.viewport, (std::array<float, 2>{96.0f, 96.0f}));
  // The value is 96 / 44, rounded to a float.
  EXPECT_FLOAT_EQ(r.preview_camera.zoom, 2.1818182f);
  EXPECT_EQ(r.house_preview_camera.viewport, (std::array<float, 2>{800.0f, 600.0f}));
  EXPECT_EQ(r.house_preview_camera.zoom, 1.0f);
  EXPECT_EQ(r.portrait_camera.position, (std::array<float, 2>{256.0f, 256.0f}));
  EXPECT_EQ(r.portrait_camera.viewport, (std::array<float, 2>{1024.0f, 1024.0f}));
  // A viewport of 1024 at zoom 2 covers 512 units, and the centre at 256 makes that the range from
  // 0 to 512 on both axes.
  EXPECT_EQ(r.portrait_camera.zoom, 2.0f);

  // Every pipeline that reads the atlas has its bind group over it.
  EXPECT_TRUE(r.world_pipeline.atlas_bind_group());
  EXPECT_TRUE(r.preview_pipeline.atlas_bind_group());
  EXPECT_TRUE(r.house_preview_pipeline.atlas_bind_group());
  EXPECT_EQ(r.light_pipeline.grid_width(), 18u);
  EXPECT_EQ(r.light_pipeline.grid_height(), 14u);
  // This filter and the default tone below depend on the switches that SetUp has unset.
  EXPECT_EQ(r.blit_pipeline.filter(), BlitFilter::Sharp);
  EXPECT_TRUE(r.blit_bind_group);
  EXPECT_TRUE(r.background_bind_group);
  EXPECT_EQ(r.background_sizes, (std::array<float, 4>{256.0f, 256.0f, 2048.0f, 2048.0f}));
  EXPECT_FLOAT_EQ(r.scratch_strength, 1.0f / 3.0f);

  // The line is built again from the returned tone, so the logged text must match the tone in use.
  // The fixed part ends at "offset ", which leaves the computed numbers free.
  const std::string line = backdrop_tone_line(r.tone);
  EXPECT_TRUE(line.starts_with("backdrop tone #1a1b1f (default), offset ")) << line;
  EXPECT_TRUE(log.contains(line));
}

TEST_F(AppStartGl, a_sprite_that_does_not_decode_is_named_in_the_log) {
  // The last sprite's run claims 2000 coloured pixels, whose colours run past the file's end.
  std::vector<std::uint8_t> spr = demo_spr_bytes();
  // Steps over 22 bytes, three sprites of 3081 bytes each and 7 bytes of the fourth: 22 + 9243 + 7
  // = 9272. If the demo sprites change in size or number, this offset has to follow.
  constexpr std::size_t k_last_sprite_count = 22 + 3 * 3081 + 3 + 2 + 2;
  // The count is stored low byte first: 2000 is 0x07D0, so 0xD0 goes here and 0x07 into the next
  // byte.
  spr[k_last_sprite_count] = 2000 & 0xFF;
  spr[k_last_sprite_count + 1] = 2000 >> 8;
  auto sprites = assets::parse_spr(spr);
  // Parsing has to succeed, since the damage is meant to come to light later, when the atlas
  // decodes the sprite.
  ASSERT_TRUE(sprites.has_value());
  // Supplies the thing types; its intact sprites are left aside for the damaged ones.
  AssetSet demo = build_demo_assets();
  log::CaptureLog log;
  App app = app_new(AppStartInput{.sprites = std::move(*sprites),
                                  .graphics = graphics(),
                                  .thing_types = std::make_shared<const assets::DatFile>(std::move(demo.things)),
                                  .world_map = {}});
  // One fault means that the other three sprites still decoded and that the start went on without
  // the fourth.
  ASSERT_EQ(app.atlas.faults.size(), 1u);
  bool named = false;
  for (const log::Record& record : log.records()) {
    // Sprites are numbered from 1, so the last of four is "sprite 4". The loop looks through all
    // the records because the start logs other lines too, and the prefix leaves the reason open.
    named = named || (record.level == log::Level::Warn &&
                      record.message.starts_with("sprite 4 could not be decoded and is drawn empty: "));
  }
  EXPECT_TRUE(named);
}

TEST_F(AppStartGl, without_items_kvx_the_start_warns_once_with_the_path_whatever_the_augment_switches) {
  struct Case {
    const char* name;
    std::optional<std::string> items_switch, dir_switch;
  };
  const Case cases[] = {
      {"no switch", std::nullopt, std::nullopt},
      {"items switch", "/nowhere/items.kvx", std::nullopt},
      {"folder switch", std::nullopt, "/nowhere"},
  };
  const std::string path = (data_.path() / "items" / "items.kvx").string();
  for (const Case& c : cases) {
    // Both are cleared first, or the items switch of the second row would still be set in the
    // third.
    env_.unset("KAVRA_AUGMENT_ITEMS_KVX").unset("KAVRA_AUGMENT_ASSETS_DIR");
    if (c.items_switch) env_.set("KAVRA_AUGMENT_ITEMS_KVX", *c.items_switch);
    if (c.dir_switch) env_.set("KAVRA_AUGMENT_ASSETS_DIR", *c.dir_switch);
    // Built again for each row because app_new takes the sprites and things by move.
    AssetSet demo = build_demo_assets();
    log::CaptureLog log;
    App app = app_new(AppStartInput{.sprites = std::move(demo.sprites),
                                    .graphics = graphics(),
                                    .thing_types = std::make_shared<const assets::DatFile>(std::move(demo.things)),
                                    .world_map = {}});
    std::vector<log::Record> warnings;
    for (const log::Record& record : log.records()) {
      // Matches without the path on purpose: an attempt at "/nowhere/items.kvx" would be collected
      // too and break the count of one. The path is compared afterwards.
      if (record.message.starts_with("elevation augment: failed to reload ")) warnings.push_back(record);
    }
    ASSERT_EQ(warnings.size(), 1u) << c.name;
    EXPECT_EQ(warnings[0].level, log::Level::Warn) << c.name;
    EXPECT_EQ(warnings[0].target, "kavra_app") << c.name;
    EXPECT_TRUE(warnings[0].message.starts_with("elevation augment: failed to reload " + path + ": "))
        << warnings[0].message;
    // The missing file leaves a null pointer and the start still completes, so users of items_kvx
    // have to expect null.
    EXPECT_EQ(app.items_kvx, nullptr) << c.name;
  }
}

TEST_F(AppStartGl, with_no_environment_and_no_data_the_client_starts_on_the_login_form) {
  log::CaptureLog log;
  // join() waits for the thread and gives an optional, which has to hold a value before build_app
  // can take it over.
  std::optional<LoadedAssets> loaded = AssetThread::start().join();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_TRUE(log.contains("loaded assets: 4 sprites, 3 items, 1 outfits"));

  App app = build_app(graphics(), std::move(*loaded));

  ASSERT_TRUE(std::holds_alternative<LoginForm>(app.screen));
  EXPECT_EQ(std::get<LoginForm>(app.screen).email, "");
  EXPECT_EQ(app.pending_login, std::nullopt);
  // On the login form the App itself keeps the HUD ready; with the map preview it sits in the
  // screen instead, as the last test shows.
  ASSERT_TRUE(app.reserved_hud.has_value());
  EXPECT_TRUE(
      log.contains("player outfit: outfit=1 layers=1 sprite_ids.len()=1 pos=Position { x: 5, y: 5, z: 7 } "
                   "base_id=Some(4) base_slot=Some(0) mask_id=None mask_slot=None"));
  EXPECT_TRUE(log.contains("elevation augment: failed to reload "));
  EXPECT_EQ(app.frame.player.position, (core::Position{5, 5, 7}));
  EXPECT_EQ(app.gpu.camera.viewport, (std::array<float, 2>{1280.0f, 720.0f}));

  // Toolkit: the context with its fonts, the input adapter and the renderer.
  ASSERT_NE(app.ui_context, nullptr);
  EXPECT_NE(app.ui_context->fonts.display, nullptr);
  EXPECT_TRUE(app.ui_input.active());
  ASSERT_NE(app.ui_renderer, nullptr);
  const ui::ImguiRenderer& renderer = *app.ui_renderer;
  EXPECT_TRUE(renderer.has_texture(app.portrait_texture));
  EXPECT_TRUE(renderer.has_texture(app.preview_texture));
  EXPECT_NE(app.ui_textures, nullptr);
  // The two lookups above would also pass if both ids named one texture.
  EXPECT_NE(app.portrait_texture, app.preview_texture);

  // Icons: in the App and in the HUD.
  const ui::GameHud& hud = *app.reserved_hud;
  EXPECT_TRUE(renderer.has_texture(hud.minimap_texture));
  EXPECT_EQ(app.vip_icons.size(), 10u);
  EXPECT_EQ(app.minimap_flag_icons.size(), 10u);
  EXPECT_EQ(app.skull_icons.size(), 4u);
  EXPECT_EQ(app.shield_icons.size(), 11u);
  // The HUD holds its own icon tables, which must name the same textures as the App's.
  EXPECT_EQ(hud.skull_icons, app.skull_icons);
  EXPECT_EQ(hud.shield_icons, app.shield_icons);
  EXPECT_EQ(hud.slot_placeholders.size(), 10u);
  for (std::uint8_t slot = 0; slot < 10; ++slot) {
    // Checked first because at() throws on a missing key. Together with the size of 10 it proves
    // that the keys are exactly 0 to 9.
    ASSERT_TRUE(hud.slot_placeholders.contains(slot));
    EXPECT_TRUE(renderer.has_texture(hud.slot_placeholders.at(slot).texture_id));
  }
  for (const IconTexture& icon : hud.condition_icons) EXPECT_TRUE(renderer.has_texture(icon.texture_id));
  EXPECT_TRUE(renderer.has_texture(hud.combat_controls.attack_unmarked_selected.texture_id));
  for (const IconTexture& icon : app.vip_icons) {
    EXPECT_TRUE(renderer.has_texture(icon.texture_id));
    // The icon fills its whole texture, so the coordinates run from corner to corner.
    EXPECT_EQ(icon.uv, (std::array<float, 4>{0.0f, 0.0f, 1.0f, 1.0f}));
  }
  EXPECT_EQ(hud.key_bindings, ui::default_key_bindings());

  // The demo items draw from the atlas pages registered with the renderer.
  ASSERT_FALSE(app.item_sprites.empty());
  // The check that the map is not empty comes first, or this loop could pass without looking up a
  // single texture.
  for (const auto& [id, icon] : app.item_sprites) EXPECT_TRUE(renderer.has_texture(icon.texture_id)) << id;
  EXPECT_EQ(hud.item_first_sprites, app.item_sprites);

  // Window events reach the toolkit through the input adapter.
  SDL_Event press{};
  // The event is zeroed and then given just the type and button that make it a left press.
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_LEFT;
  EXPECT_TRUE(feed_ui_input(app, press));
  // The same event on an adapter that was never set up is turned down, so the acceptance above
  // comes from the App's own adapter.
  EXPECT_FALSE(UiInput().on_event(press));
}

TEST_F(AppStartGl, the_map_preview_puts_the_hud_on_the_game_screen) {
  // Has to be set before app_new, which picks the first screen while it builds the App.
  env_.set("PELMORA_MAP_PREVIEW", "");
  AssetSet demo = build_demo_assets();
  App app = app_new(AppStartInput{.sprites = std::move(demo.sprites),
                                  .graphics = graphics(),
                                  .thing_types = std::make_shared<const assets::DatFile>(std::move(demo.things)),
                                  .world_map = {}});
  ASSERT_TRUE(is_game_screen(app.screen));
  EXPECT_EQ(screen_hud(app.screen)->slot_placeholders.size(), 10u);
  // The HUD has gone into the game screen, so the reserve is empty and code must reach it through
  // screen_hud.
  EXPECT_EQ(app.reserved_hud, std::nullopt);
  EXPECT_EQ(app.gpu.camera.position, (std::array<float, 2>{160.0f, 160.0f}));
  EXPECT_EQ(app.frame.player.position, (core::Position{5, 5, 7}));
}

}  // namespace
}  // namespace kavra::app
