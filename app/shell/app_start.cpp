/*
 * Builds the client's App from the loaded assets and the graphics objects, in steps whose results
 * feed the later ones: augment, atlas, GPU resources, toolkit, item look-ups, HUD. app_new_with
 * hands much of the outside work to a StartupSteps object, and app_new passes in the real one. The
 * start floor's minimap squares and the session tables either arrive finished from prepare_start
 * or are made by background tasks. Those tasks read the input and the augment by reference, so the
 * assembly at the end waits for them before it moves either into the App.
 */
#include "app/shell/app_start.hpp"

#include <algorithm>
#include <future>
#include <utility>

#include "app/frame/minimap.hpp"
#include "app/screens/whats_new_check.hpp"
#include "app/shell/asset_loading.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/initial_screen.hpp"
#include "app/shell/item_augment_loading.hpp"
#include "app/shell/preferences.hpp"
#include "app/shell/workers.hpp"
#include "app/windows/battle_list_icons.hpp"
#include "core/log.hpp"
#include "platform/wipe.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Steps
// ---------------------------------------------------------------------------------------------

AugmentStart load_start_augment(const std::filesystem::path& items_kvx_path) {
  AugmentStart start;
  assets::AssetResult<assets::ItemsKvx> items = load_items_kvx(items_kvx_path);
  if (!items) {
    // Said once per start, switch or no switch: without items.kvx the map draws without its
    // elevations and displacements.
    log::warn("kavra_app", "elevation augment: failed to reload {}: {}", items_kvx_path.string(),
              items.error().display_text());
    // The augment is filled on this path too, so its tables can be read without asking whether the
    // load worked; the two shared handles stay null.
    start.augment = new_item_augment();
    return start;
  }
  start.augment = load_item_augment(*items);
  if (start.augment.augment_things) {
    start.augment_thing_types = std::make_shared<const assets::DatFile>(std::move(*start.augment.augment_things));
    // Moving the value out leaves the optional engaged with a moved-from object, so it is reset to
    // read as none.
    start.augment.augment_things.reset();
  }
  // Moved last, because load_item_augment above reads the same object.
  start.items_kvx = std::make_shared<const assets::ItemsKvx>(std::move(*items));
  return start;
}

ui::GameHud build_start_hud(const ItemLookups& lookups, const ToolkitSetup& toolkit, ui::KeyBindings key_bindings) {
  ui::GameHud hud = ui::new_game_hud(lookups.item_sprites, lookups.pattern_maps);
  hud.minimap_texture = toolkit.minimap_texture;
  hud.slot_placeholders = toolkit.icons.slot_placeholders;
  hud.condition_icons = toolkit.icons.conditions;
  // toolkit is const here, so this list and the shield list are copied; app_new_with later moves
  // the originals into the App.
  hud.skull_icons = toolkit.icons.skulls;
  hud.shield_icons = toolkit.icons.shields;
  hud.combat_controls = toolkit.icons.combat_controls;
  hud.key_bindings = std::move(key_bindings);
  return hud;
}

namespace {

// Binds the steps to the real functions and holds no state. Where a step has the same name as its
// free function, the call is written with app::, because inside the class the member hides the
// function: a bare login_endpoint() would call itself without end.
class SystemStartupSteps final : public StartupSteps {
 public:
  AugmentStart load_augment() override { return load_start_augment(data_dir() / "items" / "items.kvx"); }
  render::SpriteAtlas build_atlas(const Graphics& graphics, const assets::SpriteSheet& sheet) override {
    return build_start_atlas(graphics.device, graphics.queue, sheet);
  }
  GpuResources make_gpu_resources(const Graphics& graphics, const render::SpriteAtlas& atlas,
                                  std::array<float, 2> camera_centre) override {
    return app::make_gpu_resources(graphics.device, graphics.queue, graphics.surface_format, atlas, camera_centre,
                                   graphics.background_pictures);
  }
  ToolkitSetup set_up_toolkit(const Graphics& graphics, const render::SpriteAtlas& atlas,
                              const GpuResources& resources) override {
    return app::set_up_toolkit(graphics.window.get(), graphics.device, graphics.queue, graphics.surface_format, atlas,
                               resources);
  }
  ItemLookups build_item_lookups(const assets::DatFile& things, const render::SpriteAtlas& atlas,
                                 const ToolkitSetup& toolkit) override {
    // Each table is built from the atlas and toolkit.page_ids, so the atlas and the toolkit have
    // to be finished first. The outfit icons read things.outfits, the other four things.items.
    ItemLookups lookups;
    lookups.item_sprites = build_item_sprite_index(things.items, atlas, toolkit.page_ids);
    lookups.pattern_maps = build_item_pattern_sprites(things.items, atlas, toolkit.page_ids);
    lookups.column2_sprites = build_item_column2_sprites(things.items, atlas, toolkit.page_ids);
    lookups.anim_frames = build_item_anim_frames(things.items, atlas, toolkit.page_ids);
    lookups.outfit_icons = build_outfit_icon_map(things.outfits, atlas, toolkit.page_ids);
    return lookups;
  }
  ui::GameHud build_hud(const ItemLookups& lookups, const ToolkitSetup& toolkit) override {
    // The key bindings are loaded here, in step 4, and so ahead of the preferences of step 8.
    return build_start_hud(lookups, toolkit, load_keybindings());
  }
  std::unique_ptr<NetClient> new_event_channel() override { return std::make_unique<NetClient>(); }
  LoginEndpoint login_endpoint() override { return app::login_endpoint(); }
  void spawn_login_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                          platform::SecretText password) override {
    app::spawn_login_thread(client, std::move(host), port, std::move(account), std::move(password));
  }
  ui::ReleaseNotesLanguage load_preferences() override { return app::load_preferences(); }
  std::optional<ui::ChangelogState> show_whats_new(ui::ReleaseNotesLanguage language) override {
    return app::show_whats_new(language);
  }
  VipIconTable load_vip_icons() override { return app::load_vip_icons(); }
};

}  // namespace

// A second thread reads tiles during the call, so the caller must leave the map unchanged until
// this returns. If something here throws, the destructor of the future waits for that thread,
// which keeps its reference to tiles valid to the end.
StartPreparation prepare_start(const assets::TileMap& tiles, const assets::DatFile& things, AugmentStart augment) {
  // The sessions' tables take longest on a large world: they are built beside the rest.
  std::future<SharedSessionTables> session_tables =
      std::async(std::launch::async, [&tiles] { return shared_session_tables(tiles); });
  StartPreparation prepared;
  // The augment goes in first: the minimap sources below take their colours from prepared.augment,
  // and the parameter is moved-from after this line.
  prepared.augment = std::move(augment);
  prepared.view = decide_start_view(tiles);
  const MinimapSources sources{tiles, things, prepared.augment.augment.minimap_color};
  ensure_minimap_floor(prepared.minimap, sources, prepared.view.floor);
  prepared.minimap_picture.floor = prepared.view.floor;
  // The cache may hold no entry for the floor; the picture then carries the floor number alone.
  if (const auto found = prepared.minimap.find(prepared.view.floor); found != prepared.minimap.end()) {
    // A floor the list form kept is one its picture could not hold.
    prepared.minimap_picture.squares = minimap_square_count(found->second);
    if (found->second.grid) prepared.minimap_picture.picture = minimap_grid_picture(*found->second.grid);
  }
  // Waits for the second thread; an exception thrown there comes out here.
  prepared.session_tables = session_tables.get();
  return prepared;
}

namespace {

// The task holds references to input and augment, not copies: neither may be moved from or
// destroyed before the future has been waited for. Without thing types the result is an empty
// cache.
std::future<MinimapCache> start_minimap_floor(const AppStartInput& input, const AugmentStart& augment,
                                              std::uint8_t floor) {
  // std::launch::async starts the work at once on another thread; the default policy could put it
  // off until get().
  return std::async(std::launch::async, [&input, &augment, floor] {
    MinimapCache cache;
    if (input.thing_types) {
      const MinimapSources sources{input.world_map.tiles, *input.thing_types, augment.augment.minimap_color};
      ensure_minimap_floor(cache, sources, floor);
    }
    return cache;
  });
}

}  // namespace

// The object is made on the first call and lasts until the process exits, so the reference can be
// kept and shared.
StartupSteps& system_startup_steps() {
  static SystemStartupSteps steps;
  return steps;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] app_new
// ---------------------------------------------------------------------------------------------

void log_atlas_faults(std::span<const render::AtlasSpriteFault> faults) {
  constexpr std::size_t k_named_faults = 20;
  // first() needs a count no larger than the span, hence the min. With 23 faults the loop names 20
  // and the message after it reports 3 more; with 20 or fewer that message is left out.
  for (const render::AtlasSpriteFault& fault : faults.first(std::min(faults.size(), k_named_faults))) {
    log::warn("kavra_app", "sprite {} could not be decoded and is drawn empty: {}", fault.sprite_id, fault.reason);
  }
  if (faults.size() > k_named_faults) {
    log::warn("kavra_app", "{} more sprites could not be decoded and are drawn empty", faults.size() - k_named_faults);
  }
}

// Uses up its input: the steps read it through references, then the assembly moves its parts into
// the App. input.thing_types must not be null, since step 4 dereferences it. A prebuilt atlas or a
// preparation replaces the call of its step, so a recorder of the steps then sees no build_atlas
// or no load_augment.
App app_new_with(AppStartInput input, StartupSteps& steps, std::optional<render::SpriteAtlas> prebuilt,
                 std::optional<StartPreparation> prepared) {
  Graphics& graphics = input.graphics;

  // 1. Item augment.
  AugmentStart augment = prepared ? std::move(prepared->augment) : steps.load_augment();

  // 2. GPU objects; the map-preview switch decides the world camera's centre.
  render::SpriteAtlas atlas = prebuilt ? std::move(*prebuilt) : steps.build_atlas(graphics, input.sprites);
  log_atlas_faults(atlas.faults);
  const StartView view = prepared ? prepared->view : decide_start_view(input.world_map.tiles);
  // The minimap's list of the start floor is made beside the remaining steps (it reads only the
  // map, the thing types and the augment, which they leave alone); the first frame would make it.
  // A preparation made it already.
  std::future<MinimapCache> minimap_cache;
  // Both futures are declared after augment and so are destroyed before it. If a later step
  // throws, their destructors wait for the tasks while the augment and the input still exist.
  std::future<SharedSessionTables> session_tables;
  if (!prepared) {
    minimap_cache = start_minimap_floor(input, augment, view.floor);
    session_tables =
        std::async(std::launch::async, [&tiles = input.world_map.tiles] { return shared_session_tables(tiles); });
  }
  // The atlas is lent by reference to this step and to the toolkit, look-up and outfit steps after
  // it; it moves into the App only in step 14.
  GpuResources gpu = steps.make_gpu_resources(graphics, atlas, view.camera_centre);

  // 3. GUI toolkit.
  ToolkitSetup toolkit = steps.set_up_toolkit(graphics, atlas, gpu);

  // 4. Item-sprite look-ups and HUD state.
  const assets::DatFile& things = *input.thing_types;
  ItemLookups lookups = steps.build_item_lookups(things, atlas, toolkit);
  ui::GameHud hud = steps.build_hud(lookups, toolkit);

  // 5. Start look and position, initial screen.
  const std::uint16_t looktype = start_looktype(things.outfits);
  const core::Position position = start_position(view.camera_centre, view.floor);
  // The player's camera centre is worked out from the position, 32 units to a square: x 100 and y
  // 50 give {3200, 1600}.
  const std::array<float, 2> centre = {static_cast<float>(position.x) * 32.0f, static_cast<float>(position.y) * 32.0f};
  // The level is asked first so that the line is not built when it would not be logged.
  if (view.map_preview && log::enabled(log::Level::Info, "kavra_app")) {
    log::info("kavra_app", "{}", map_preview_line(position));
  }
  // The HUD ends up in exactly one of two places: inside the game screen in the map preview,
  // otherwise in reserved_hud beside the login form.
  Screen screen;
  std::optional<ui::GameHud> reserved_hud;
  if (view.map_preview) {
    screen = GameScreen{std::move(hud)};
  } else {
    screen = LoginForm{};
    reserved_hud = std::move(hud);
  }
  log_player_outfit(looktype, things.outfits, atlas, position);

  // 6. Network handles.
  std::unique_ptr<NetClient> net = steps.new_event_channel();

  // 7. Automatic login.
  std::optional<AutoLogin> auto_login;
  if (view.map_preview) {
    // Never used in the map preview; it does not stay in the environment either.
    scrub_auto_login_password();
  } else {
    auto_login = take_auto_login();
  }
  std::optional<std::pair<std::string, platform::SecretText>> pending_login;
  if (auto_login) {
    const LoginEndpoint endpoint = steps.login_endpoint();
    if (log::enabled(log::Level::Info, "kavra_app")) {
      log::info("kavra_app", "{}", auto_login_line(endpoint.host, endpoint.port));
    }
    // Account and password are passed as copies because both are needed again: for pending_login
    // below, and the account also for login_email in step 9. The client comes from step 6, so the
    // channel exists before the thread does.
    steps.spawn_login_thread(*net, endpoint.host, endpoint.port, auto_login->account, auto_login->password);
    // The stored credentials own the only copy kept; the moved-from text leaves nothing behind.
    pending_login.emplace(auto_login->account, std::move(auto_login->password));
  }

  // 8. Preferences.
  const ui::ReleaseNotesLanguage language = steps.load_preferences();

  // 9. The e-mail of the login in progress.
  std::string login_email = auto_login ? auto_login->account : std::string();

  // 10. Automatic frame dump.
  std::optional<Instant> auto_dump_at;
  // Without a period auto_dump_at stays none. Otherwise the period counts from this moment, not
  // from started_at, which is taken further down.
  if (std::optional<DumpClock::duration> period = auto_dump_period()) {
    auto_dump_at = deadline_after(LoopClock::now(), *period);
  }

  // 11. What's new.
  std::optional<ui::ChangelogState> whats_new = steps.show_whats_new(language);

  // 12. Start instant and the automatic character choice.
  const AppInstant started_at = AppClock::now();
  // auto_login keeps its value after the password has been moved out of it, so it still tells
  // whether an automatic login is under way. Without one the switch is not read.
  const bool auto_select = auto_login ? auto_select_character_switch() : false;

  // 13. Instants, ambient light, frame-dump time, light grid, lighting, VIP icons.
  App app;
  const std::optional<AmbientLight> ambient = light_ambient_setting();
  // ambient_light_rgb receives the optional itself, so it also supplies the colour when nothing is
  // set; ambient_free is true in just that case. The target starts equal to the current colour,
  // which leaves no difference to close at start.
  app.ambient = ambient_light_rgb(ambient);
  app.ambient_target = app.ambient;
  app.ambient_free = !ambient.has_value();
  app.autodump_ms_at = autodump_ms_setting();
  app.light_grid.assign(k_light_grid_bytes, 0);
  app.lighting = light_setting();
  app.vip_icon_table = steps.load_vip_icons();

  // 14. Assembly.
  app.minimap.cache = prepared ? std::move(prepared->minimap) : minimap_cache.get();
  // This line and the minimap cache before it wait for the tasks of step 2, so they must stay
  // ahead of the moves of thing_types, world_map and the augment below, which those tasks read.
  // With a preparation no task was started and get() on an empty future is not allowed, hence the
  // choice. prepared still tests true after its members are moved out.
  app.session_tables = prepared ? std::move(prepared->session_tables) : session_tables.get();
  if (prepared) app.minimap.prepared_picture = std::move(prepared->minimap_picture);
  app.window = std::move(graphics.window);
  app.title_pipeline = std::move(graphics.title_pipeline);
  app.login_email = std::move(login_email);
  app.surface = std::move(graphics.surface);
  app.device = std::move(graphics.device);
  app.queue = std::move(graphics.queue);
  app.surface_config = graphics.surface_config;
  app.surface_format = graphics.surface_format;
  app.ui_context = std::move(toolkit.context);
  app.ui_input = std::move(toolkit.input);
  app.ui_renderer = std::move(toolkit.renderer);
  // The font atlas keeps within the largest texture the device takes, at every interface size.
  if (app.device) app.ui_zoom.set_max_atlas_side(static_cast<int>(app.device.limits().max_texture_dimension_2d));
  app.gpu = std::move(gpu);
  // Set after the move of the whole gpu record, which would otherwise overwrite it, and after
  // surface_config has its value. A surface of 1280 × 720 gives the viewport {1280.0, 720.0}.
  app.gpu.camera.viewport = {static_cast<float>(app.surface_config.width),
                             static_cast<float>(app.surface_config.height)};
  app.whats_new = std::move(whats_new);
  app.atlas = std::move(atlas);
  app.screen = std::move(screen);
  // Only the pointer moves: the NetClient stays at its address, so the reference given to the
  // login thread in step 7 still names the same object.
  app.net = std::move(net);
  app.pending_login = std::move(pending_login);
  app.reserved_hud = std::move(reserved_hud);
  app.thing_types = std::move(input.thing_types);
  app.augment_thing_types = std::move(augment.augment_thing_types);
  app.items_kvx = std::move(augment.items_kvx);
  app.world_map = std::move(input.world_map);
  app.item_augment = std::move(augment.augment);
  // The look-ups can be emptied from here on, since build_hud has already read them.
  app.item_sprites = std::move(lookups.item_sprites);
  app.item_column2_sprites = std::move(lookups.column2_sprites);
  app.item_anim_frames = std::move(lookups.anim_frames);
  app.outfit_icons = std::move(lookups.outfit_icons);
  app.sprites = std::move(input.sprites);
  app.vip_icons = std::move(toolkit.icons.vip);
  app.skull_icons = std::move(toolkit.icons.skulls);
  app.shield_icons = std::move(toolkit.icons.shields);
  app.minimap_flag_icons = std::move(toolkit.icons.minimap_flags);
  app.portrait_texture = toolkit.portrait_texture;
  app.preview_texture = toolkit.preview_texture;
  app.started_at = started_at;
  app.auto_dump_at = auto_dump_at;

  // The store of the frame's and the windows' own textures, on the renderer just made.
  if (app.ui_renderer) app.ui_textures = std::make_unique<UiTextureStore>(*app.ui_renderer, app.device, app.queue);

  app.frame.player.position = position;
  app.frame.player.camera_centre = centre;
  app.frame.player.direction = core::Direction::South;
  app.frame.player.outfit.look_type = looktype;
  app.frame.camera_floor = view.floor;
  // clock_start, now and started_at are one and the same instant, so the elapsed time is zero
  // until a frame moves now on.
  app.frame.clock_start = started_at;
  app.frame.now = started_at;
  app.auto_select_character = auto_select;
  app.release_notes_language = language;
  // floor, minimap_floor and frame.camera_floor all begin at view.floor, the floor whose minimap
  // squares were made ahead, so the first frame finds the squares it needs.
  app.floor = view.floor;
  app.minimap_floor = view.floor;
  // The camera bind-group layout, the atlas pages' texture ids and the decoded pictures end here.
  app.gpu.camera_layout = {};
  return app;
}

// Passes its arguments on by move, which spares copies of the sprite atlas and the prepared
// tables.
App app_new(AppStartInput input, std::optional<render::SpriteAtlas> atlas, std::optional<StartPreparation> prepared) {
  return app_new_with(std::move(input), system_startup_steps(), std::move(atlas), std::move(prepared));
}

}  // namespace kavra::app
