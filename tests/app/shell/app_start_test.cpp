// The start-up order and the start state of the application, with the steps that reach the GPU,
// files and threads replaced by a recording fake.
#include "app/shell/app_start.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/initial_screen.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/bounded_wait.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Stands in for the start-up steps that touch the GPU, files and threads. Each override adds a
// fixed name to calls and returns an empty or recognisable value, so a test can compare the whole
// order of a start and see which arguments reached a step.
class RecordingSteps : public StartupSteps {
 public:
  AugmentStart load_augment() override {
    calls.push_back("augment");
    return {};
  }
  render::SpriteAtlas build_atlas(const Graphics&, const assets::SpriteSheet&) override {
    calls.push_back("atlas");
    return {};
  }
  // Keeps the centre it is given, which lets the tests check the exact pixel position worked out
  // before this step, and puts the camera there as well.
  GpuResources make_gpu_resources(const Graphics&, const render::SpriteAtlas&,
                                  std::array<float, 2> camera_centre) override {
    calls.push_back("gpu");
    centre = camera_centre;
    GpuResources resources;
    resources.camera.position = camera_centre;
    return resources;
  }
  ToolkitSetup set_up_toolkit(const Graphics&, const render::SpriteAtlas&, const GpuResources&) override {
    calls.push_back("toolkit");
    return {};
  }
  ItemLookups build_item_lookups(const assets::DatFile&, const render::SpriteAtlas&, const ToolkitSetup&) override {
    calls.push_back("lookups");
    return {};
  }
  ui::GameHud build_hud(const ItemLookups&, const ToolkitSetup&) override {
    calls.push_back("hud");
    ui::GameHud hud;
    // A marker: a test that finds this name in reserved_hud knows that the HUD kept there is the
    // one this step returned.
    hud.layout_preset_names = {"made at start"};
    return hud;
  }
  std::unique_ptr<NetClient> new_event_channel() override {
    calls.push_back("net");
    return std::make_unique<NetClient>();
  }
  // Records the call and then asks the real function, so the host and port switches still take
  // effect in these tests. The app:: qualifier is needed: the bare name would find this method and
  // recurse without end.
  LoginEndpoint login_endpoint() override {
    calls.push_back("endpoint");
    return app::login_endpoint();
  }
  void spawn_login_thread(NetClient&, std::string host, std::uint16_t port, std::string account,
                          platform::SecretText password) override {
    calls.push_back("login");
    // The password is copied into a plain string here so that tests can compare it directly.
    logins.push_back({host, port, account, std::string(password.view())});
  }
  ui::ReleaseNotesLanguage load_preferences() override {
    calls.push_back("preferences");
    // A fixed answer that the order test follows on its way into show_whats_new and into the App.
    return ui::ReleaseNotesLanguage::Spanish;
  }
  std::optional<ui::ChangelogState> show_whats_new(ui::ReleaseNotesLanguage language) override {
    calls.push_back("whats_new");
    whats_new_language = language;
    return std::nullopt;
  }
  VipIconTable load_vip_icons() override {
    calls.push_back("vip_icons");
    return {{"Ana", 3}};
  }

  struct Login {
    std::string host;
    std::uint16_t port;
    std::string account;
    std::string password;
  };
  std::vector<std::string> calls;
  std::vector<Login> logins;
  // No test expects a negative centre, so this value left in place shows that make_gpu_resources
  // did not run.
  std::array<float, 2> centre = {-1.0f, -1.0f};
  std::optional<ui::ReleaseNotesLanguage> whats_new_language;

  // Gives the position of the first call with that name, or calls.size() if there is none. Tests
  // compare the result with calls.size() to state that a step was not run.
  std::size_t index_of(const std::string& call) const {
    return static_cast<std::size_t>(std::find(calls.begin(), calls.end(), call) - calls.begin());
  }
};

// Floor-7 tiles at x 100..131, y 200..211 (the corners suffice for the bounds), one tile elsewhere.
WorldMap map_of_floor_seven() {
  WorldMap map;
  for (auto [x, y] : {std::pair{100, 200}, std::pair{131, 211}, std::pair{120, 205}}) {
    map.tiles[core::Position{x, y, 7}] = assets::Tile{};
  }
  // This tile lies far away on floor 6. If the bounds took in other floors, the middle would move
  // far from 115.5, 205.5 and the position tests would fail.
  map.tiles[core::Position{-5000, 9000, 6}] = assets::Tile{};
  return map;
}

// Builds an outfit whose sprite ids are all 7; sprites sets how many there are. The log test
// relies on this when it expects both the base and the mask id to be 7.
assets::ThingType outfit(std::uint16_t id, std::uint8_t layers, std::size_t sprites) {
  assets::ThingType type;
  type.id = id;
  type.layers = layers;
  test::set_sprite_ids(type, std::vector<std::uint16_t>(sprites, 7));
  type.category = assets::ThingCategory::Outfit;
  return type;
}

// Gives each test a start free of outside switches: an empty set of start-up variables, a
// temporary data folder and a fresh recorder. Tests set the switches they need through env before
// they call start(), as the switches are read during the start.
class AppStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // A switch exported in the shell that runs the tests would otherwise send a start down another
    // path, for example past the login form.
    for (const char* name :
         {"PELMORA_MAP_PREVIEW", "PELMORA_MAP_PREVIEW_POS", "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD",
          "PELMORA_AUTOLOGIN_NOSELECT", "PELMORA_LOGIN_HOST", "PELMORA_LOGIN_PORT", "KAVRA_AUTO_DUMP_SECS",
          "KAVRA_AUTODUMP_MS", "KAVRA_LIGHT", "KAVRA_LIGHT_AMBIENT"}) {
      env.unset(name);
    }
    env.set("PELMORA_DATA_DIR", data.path().string());
  }

  // Runs a start with the recorder in place of the real steps. By default the map is empty and
  // there is a single one-layer outfit with id 1. The recorder is not cleared here, so a test that
  // starts more than once must replace steps between the rounds.
  App start(WorldMap map = {}, std::vector<assets::ThingType> outfits = {outfit(1, 1, 1)}) {
    auto things = std::make_shared<assets::DatFile>();
    things->outfits = std::move(outfits);
    return app_new_with(
        AppStartInput{.sprites = {}, .graphics = {}, .thing_types = things, .world_map = std::move(map)}, steps);
  }

  ScopedEnv env;
  TempDir data;
  RecordingSteps steps;
};

TEST_F(AppStart, steps_run_once_in_the_fixed_order) {
  // Both variables are needed to bring the endpoint and login steps into the sequence; with one of
  // them alone neither step runs.
  env.set("PELMORA_AUTOLOGIN_ACCOUNT", "a@b.c").set("PELMORA_AUTOLOGIN_PASSWORD", "pw");
  const App app = start();
  const std::vector<std::string> expected = {"augment", "atlas",    "gpu",   "toolkit",     "lookups",   "hud",
                                             "net",     "endpoint", "login", "preferences", "whats_new", "vip_icons"};
  // Comparing the complete list also catches a step that runs twice, is left out or is added. The
  // pairs below name the orderings that matter most, so a failure points to the broken dependency.
  EXPECT_EQ(steps.calls, expected);
  EXPECT_LT(steps.index_of("atlas"), steps.index_of("toolkit"));
  EXPECT_LT(steps.index_of("toolkit"), steps.index_of("hud"));
  EXPECT_LT(steps.index_of("login"), steps.index_of("preferences"));
  EXPECT_LT(steps.index_of("preferences"), steps.index_of("whats_new"));
  // The what's-new check gets the language of the preferences.
  EXPECT_EQ(steps.whats_new_language, ui::ReleaseNotesLanguage::Spanish);
  EXPECT_EQ(app.release_notes_language, ui::ReleaseNotesLanguage::Spanish);
  EXPECT_EQ(app.vip_icon_table.at("Ana"), 3);
}

// Covers the plain start with an empty map and no switch set: the start values of the App, no
// login attempt, and no log line about a switch that was not given.
TEST_F(AppStart, without_switches_it_starts_on_an_empty_login_form_with_the_hud_in_reserve) {
  log::CaptureLog log;
  const App app = start();

  ASSERT_TRUE(std::holds_alternative<LoginForm>(app.screen));
  const LoginForm& form = std::get<LoginForm>(app.screen);
  EXPECT_EQ(form.email, "");
  EXPECT_EQ(form.password, "");
  EXPECT_EQ(form.error, std::nullopt);
  EXPECT_FALSE(form.connecting || form.show_password || form.remember || form.remembered_loaded);
  // The HUD is built during the start even though the login form is showing, and waits here. In
  // the map preview this member is empty, because the game screen is already up.
  ASSERT_TRUE(app.reserved_hud.has_value());
  EXPECT_EQ(app.reserved_hud->layout_preset_names, std::vector<std::string>{"made at start"});
  EXPECT_EQ(app.pending_login, std::nullopt);
  EXPECT_EQ(app.login_email, "");
  EXPECT_FALSE(app.auto_select_character);
  EXPECT_TRUE(steps.logins.empty());
  EXPECT_NE(app.net, nullptr);
  // Without a renderer there is no texture store.
  EXPECT_EQ(app.ui_textures, nullptr);

  // The first frame runs as soon as the window asks for it.
  EXPECT_EQ(app.ui_options.fps_limit, 0);
  // An empty time means that no frame is being held back, which together with a limit of 0 leaves
  // the first frame free to run.
  EXPECT_EQ(app.next_frame_at, std::nullopt);
  EXPECT_EQ(app.auto_dump_at, std::nullopt);

  EXPECT_EQ(app.player_speed, 220);
  EXPECT_EQ(app.frame.player.direction, core::Direction::South);
  EXPECT_EQ(app.light_grid, std::vector<std::uint8_t>(1008, 0));
  EXPECT_TRUE(app.lighting);
  EXPECT_TRUE(app.ambient_free);
  EXPECT_EQ(app.world_target_size, (std::array<std::uint32_t, 2>{480, 352}));
  EXPECT_EQ(app.battle_sort.key, 255);
  EXPECT_EQ(app.battle_filter, BattleFilter{});
  EXPECT_FALSE(app.quit);
  EXPECT_FALSE(log.contains("PELMORA_MAP_PREVIEW"));
  EXPECT_FALSE(log.contains("PELMORA_AUTOLOGIN"));
}

TEST_F(AppStart, map_preview_starts_in_the_game_without_login_even_with_autologin_switches) {
  // The presence of the variable turns the preview on, not its value, so the empty string and "0"
  // count just as "yes" does.
  for (const char* value : {"", "0", "yes"}) {
    env.set("PELMORA_MAP_PREVIEW", value)
        .set("PELMORA_AUTOLOGIN_ACCOUNT", "a@b.c")
        .set("PELMORA_AUTOLOGIN_PASSWORD", "secret");
    // The recorder gathers calls across starts, so each round needs an empty one; calls from an
    // earlier round would otherwise be mixed into the checks.
    RecordingSteps fresh;
    steps = fresh;
    log::CaptureLog log;
    const App app = start(map_of_floor_seven());

    EXPECT_TRUE(is_game_screen(app.screen)) << value;
    EXPECT_EQ(app.reserved_hud, std::nullopt) << value;
    EXPECT_TRUE(steps.logins.empty()) << value;
    // An index equal to the number of calls means that "login" is not in the list.
    EXPECT_EQ(steps.index_of("login"), steps.calls.size()) << value;
    EXPECT_EQ(app.pending_login, std::nullopt) << value;
    EXPECT_EQ(app.login_email, "") << value;
    // The password is taken out of the environment even though the preview makes no use of it.
    EXPECT_EQ(std::getenv("PELMORA_AUTOLOGIN_PASSWORD"), nullptr) << value;
    // The logged tile is the rounded start position: the middle 115.5, 205.5 becomes 116, 206.
    EXPECT_TRUE(
        log.contains("PELMORA_MAP_PREVIEW set — skipping login, rendering Position { x: 116, y: 206, z: 7 } "
                     "directly (no server connection; WASD/QEZC + PageUp/PageDown still work)"))
        << value;
    EXPECT_FALSE(log.contains("PELMORA_AUTOLOGIN")) << value;
  }
}

// The middle is that of the bounds, not the mean of the tiles. For x the bounds give (100 + 131) /
// 2 = 115.5, while the mean of 100, 131 and 120 would be 117.
TEST_F(AppStart, the_start_position_is_the_middle_of_the_floor_seven_tiles) {
  env.set("PELMORA_MAP_PREVIEW", "");
  const App app = start(map_of_floor_seven());
  // 115.5 × 32 and 205.5 × 32; the tile rounds half away from zero.
  EXPECT_EQ(steps.centre, (std::array<float, 2>{3696.0f, 6576.0f}));
  EXPECT_EQ(app.frame.player.position, (core::Position{116, 206, 7}));
  // The player's camera centre is worked out from the rounded tile, 116 × 32 = 3712 and 206 × 32 =
  // 6592. It therefore differs by half a tile from the centre passed to the GPU step above.
  EXPECT_EQ(app.frame.player.camera_centre, (std::array<float, 2>{3712.0f, 6592.0f}));
  EXPECT_EQ(app.floor, 7);
  EXPECT_EQ(app.minimap_floor, 7);
  EXPECT_EQ(app.frame.camera_floor, 7);
}

// The given position replaces the middle of the map and needs no tile there: the test map has
// nothing near 32000, 31000. Spaces after the commas are accepted. The products stay exact in a
// float, so comparing with equality is sound.
TEST_F(AppStart, the_map_preview_position_switch_sets_the_centre_and_floor) {
  env.set("PELMORA_MAP_PREVIEW", "").set("PELMORA_MAP_PREVIEW_POS", "32000, 31000, 5");
  const App app = start(map_of_floor_seven());
  EXPECT_EQ(steps.centre, (std::array<float, 2>{32000.0f * 32, 31000.0f * 32}));
  EXPECT_EQ(app.frame.player.position, (core::Position{32000, 31000, 5}));
  EXPECT_EQ(app.floor, 5);
  EXPECT_EQ(app.minimap_floor, 5);
}

// Starts the App twice for each case, once working everything out itself and once with the result
// of prepare_start passed in, and compares the two. Both starts use an empty AugmentStart, from
// the fake step or as an argument, so a difference can only come from the way the start was
// prepared.
TEST_F(AppStart, a_start_prepared_ahead_gives_the_same_state_without_loading_the_augment_again) {
  // Floor-seven tiles and one floor-five tile, all on a ground with a minimap colour.
  const auto coloured_map = [] {
    assets::Tile tile;
    // Must match the id of the ground item below, which carries the minimap colour.
    tile.ground = 100;
    WorldMap map;
    // The first two tiles span the floor-seven bounds. The floor-five tile sits exactly on the
    // position of the last case, so that floor has a square to draw too.
    for (const core::Position position : {core::Position{100, 200, 7}, core::Position{131, 211, 7},
                                          core::Position{120, 205, 7}, core::Position{120, 205, 5}}) {
      map.tiles[position] = tile;
    }
    return map;
  };
  auto things = std::make_shared<assets::DatFile>();
  things->outfits = {outfit(1, 1, 1)};
  assets::ThingType ground;
  ground.id = 100;
  ground.set_minimap_color(30);
  ground.set_ground_speed(150);
  things->items = {ground};

  struct Case {
    const char* name;
    const char* preview;           // PELMORA_MAP_PREVIEW; null: unset
    const char* preview_position;  // PELMORA_MAP_PREVIEW_POS; null: unset
    std::uint8_t floor;
  };
  for (const Case& c : {Case{"login form", nullptr, nullptr, 7}, Case{"map preview", "", nullptr, 7},
                        Case{"preview position", "", "120, 205, 5", 5}}) {
    // Both switches are set or unset in each round, so no case depends on what the one before it
    // left behind.
    c.preview ? env.set("PELMORA_MAP_PREVIEW", c.preview) : env.unset("PELMORA_MAP_PREVIEW");
    c.preview_position ? env.set("PELMORA_MAP_PREVIEW_POS", c.preview_position) : env.unset("PELMORA_MAP_PREVIEW_POS");
    RecordingSteps after_atlas;
    const App worked_out = app_new_with(
        AppStartInput{.sprites = {}, .graphics = {}, .thing_types = things, .world_map = coloured_map()}, after_atlas);
    RecordingSteps ahead;
    // A map of its own for prepare_start. The input of the start takes its map by move, and the
    // order in which arguments are evaluated is not fixed, so one map must not serve both.
    const WorldMap map = coloured_map();
    const App prepared =
        app_new_with(AppStartInput{.sprites = {}, .graphics = {}, .thing_types = things, .world_map = coloured_map()},
                     ahead, std::nullopt, prepare_start(map.tiles, *things, AugmentStart{}));

    std::vector<std::string> without_augment = after_atlas.calls;
    // The augment was already passed to prepare_start, so its step is the one difference allowed
    // between the two call lists.
    std::erase(without_augment, "augment");
    EXPECT_EQ(ahead.calls, without_augment) << c.name;
    EXPECT_EQ(ahead.centre, after_atlas.centre) << c.name;
    EXPECT_EQ(prepared.frame.player.position, worked_out.frame.player.position) << c.name;
    EXPECT_EQ(is_game_screen(prepared.screen), is_game_screen(worked_out.screen)) << c.name;
    EXPECT_EQ(prepared.floor, c.floor) << c.name;
    EXPECT_EQ(prepared.minimap_floor, worked_out.minimap_floor) << c.name;
    // Just the start floor is worked out during the start. These two checks stop the test on
    // failure, before the lookups by floor below are reached.
    ASSERT_EQ(prepared.minimap.cache.size(), 1u) << c.name;
    ASSERT_EQ(worked_out.minimap.cache.size(), 1u) << c.name;
    const MinimapFloor& squares = prepared.minimap.cache.at(c.floor);
    EXPECT_FALSE(squares.instances.empty()) << c.name;
    EXPECT_EQ(squares.instances, worked_out.minimap.cache.at(c.floor).instances) << c.name;
    EXPECT_EQ(squares.fit_scale, worked_out.minimap.cache.at(c.floor).fit_scale) << c.name;
    // The sessions' tables of the world come ready either way, the same.
    ASSERT_NE(prepared.session_tables.initial_tiles, nullptr) << c.name;
    ASSERT_NE(worked_out.session_tables.initial_tiles, nullptr) << c.name;
    EXPECT_FALSE(prepared.session_tables.initial_tiles->empty()) << c.name;
    EXPECT_EQ(*prepared.session_tables.initial_tiles, *worked_out.session_tables.initial_tiles) << c.name;
    // Its picture form goes with it to the first frame; a few squares stay squares.
    ASSERT_TRUE(prepared.minimap.prepared_picture.has_value()) << c.name;
    EXPECT_EQ(prepared.minimap.prepared_picture->floor, c.floor) << c.name;
    // The prepared picture notes how many squares it was made from, and that number has to agree
    // with the cached floor.
    EXPECT_EQ(prepared.minimap.prepared_picture->squares, squares.instances.size()) << c.name;
    EXPECT_FALSE(prepared.minimap.prepared_picture->picture.has_value()) << c.name;
    EXPECT_FALSE(worked_out.minimap.prepared_picture.has_value()) << c.name;
  }
}

// Without the preview switch the start keeps the middle of floor 7. Had the position been used,
// the centre would be 320, 320 and the floor 3.
TEST_F(AppStart, the_preview_position_switch_is_ignored_outside_the_map_preview) {
  env.set("PELMORA_MAP_PREVIEW_POS", "10,10,3");
  const App app = start(map_of_floor_seven());
  EXPECT_EQ(steps.centre, (std::array<float, 2>{3696.0f, 6576.0f}));
  EXPECT_EQ(app.floor, 7);
}

TEST_F(AppStart, automatic_login_starts_a_login_and_removes_the_password_from_the_environment) {
  env.set("PELMORA_AUTOLOGIN_ACCOUNT", "player@example.org").set("PELMORA_AUTOLOGIN_PASSWORD", "hunter2");
  log::CaptureLog log;
  const App app = start();

  EXPECT_TRUE(log.contains("PELMORA_AUTOLOGIN_* set — auto-connecting to login server 127.0.0.1:7171"));
  // The password must not show up in any line logged during the start, whatever its level or
  // wording.
  for (const log::Record& record : log.records()) {
    EXPECT_EQ(record.message.find("hunter2"), std::string::npos) << record.message;
  }
  ASSERT_EQ(steps.logins.size(), 1u);
  EXPECT_EQ(steps.logins[0].host, "127.0.0.1");
  // SetUp removed the host and port switches, so this is the default endpoint.
  EXPECT_EQ(steps.logins[0].port, 7171);
  EXPECT_EQ(steps.logins[0].account, "player@example.org");
  EXPECT_EQ(steps.logins[0].password, "hunter2");
  EXPECT_EQ(std::getenv("PELMORA_AUTOLOGIN_PASSWORD"), nullptr);

  // The login form stays on the screen while the attempt runs, with the HUD still in reserve. The
  // credentials move into pending_login, since the environment no longer holds the password.
  EXPECT_TRUE(std::holds_alternative<LoginForm>(app.screen));
  EXPECT_TRUE(app.reserved_hud.has_value());
  EXPECT_EQ(app.pending_login, (std::pair<std::string, platform::SecretText>{"player@example.org", "hunter2"}));
  EXPECT_EQ(app.login_email, "player@example.org");
  EXPECT_TRUE(app.auto_select_character);
}

// Records like RecordingSteps but starts the real login worker.
class RealLoginSteps final : public RecordingSteps {
 public:
  void spawn_login_thread(NetClient& client, std::string host, std::uint16_t port, std::string account,
                          platform::SecretText password) override {
    // The recording call comes first and gets copies. After the moves in the next call, the
    // strings and the password would no longer hold their values.
    RecordingSteps::spawn_login_thread(client, host, port, account, password);
    system_startup_steps().spawn_login_thread(client, std::move(host), port, std::move(account), std::move(password));
  }
};

// Runs the real worker against a local server that closes the connection once it has seen the
// request. The port comes from the server, so the switches can be set only after it has been
// created.
TEST_F(AppStart, an_automatic_login_attempt_reaches_the_login_server) {
  test::FakeLoginServer server([](const test::LoginRequestSeen&) { return test::LoginAction::close(); });
  env.set("PELMORA_LOGIN_HOST", "127.0.0.1").set("PELMORA_LOGIN_PORT", std::to_string(server.port()));
  env.set("PELMORA_AUTOLOGIN_ACCOUNT", "player@example.org").set("PELMORA_AUTOLOGIN_PASSWORD", "hunter2");
  RealLoginSteps real;
  log::CaptureLog log;
  auto things = std::make_shared<assets::DatFile>();
  // The App has to outlive the attempt, because the worker reports through app.net. It is not
  // const, as polling takes events off that channel.
  App app = app_new_with(AppStartInput{.sprites = {}, .graphics = {}, .thing_types = things, .world_map = {}}, real);

  EXPECT_TRUE(log.contains("PELMORA_AUTOLOGIN_* set — auto-connecting to login server 127.0.0.1:" +
                           std::to_string(server.port())));
  EXPECT_EQ(std::getenv("PELMORA_AUTOLOGIN_PASSWORD"), nullptr);
  ASSERT_TRUE(server.wait_for_requests(1));
  const test::LoginRequestSeen request = server.requests().at(0);
  EXPECT_EQ(request.marker, "CR");
  // The worker reports its outcome on the App's event channel.
  std::vector<net::NetEvent> events;
  // The worker runs on its own thread, so its event may come some time after the server saw the
  // request. The wait polls until one arrives or the time limit ends it.
  EXPECT_TRUE(test::wait_until([&] {
    events = app.net->poll_events();
    return !events.empty();
  }));
  for (const log::Record& record : log.records()) {
    EXPECT_EQ(record.message.find("hunter2"), std::string::npos) << record.message;
  }
}

TEST_F(AppStart, automatic_login_goes_to_the_configured_login_server) {
  // Empty values still count as set: the login starts with an empty account and password.
  env.set("PELMORA_AUTOLOGIN_ACCOUNT", "").set("PELMORA_AUTOLOGIN_PASSWORD", "");
  env.set("PELMORA_LOGIN_HOST", "10.1.2.3").set("PELMORA_LOGIN_PORT", "7200");
  log::CaptureLog log;
  const App app = start();
  EXPECT_TRUE(log.contains("PELMORA_AUTOLOGIN_* set — auto-connecting to login server 10.1.2.3:7200"));
  ASSERT_EQ(steps.logins.size(), 1u);
  EXPECT_EQ(steps.logins[0].account, "");
  EXPECT_EQ(app.pending_login, (std::pair<std::string, platform::SecretText>{"", ""}));
}

// The switch is set to an empty string, so its presence is enough. The login itself still needs
// the other two variables.
TEST_F(AppStart, noselect_turns_off_the_automatic_character_choice) {
  env.set("PELMORA_AUTOLOGIN_ACCOUNT", "a")
      .set("PELMORA_AUTOLOGIN_PASSWORD", "b")
      .set("PELMORA_AUTOLOGIN_NOSELECT", "");
  const App app = start();
  EXPECT_FALSE(app.auto_select_character);
}

TEST_F(AppStart, one_autologin_variable_alone_starts_nothing_and_logs_nothing) {
  for (const char* name : {"PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD"}) {
    // Clears both before setting one, so the variable of the previous round cannot complete the
    // pair.
    env.unset("PELMORA_AUTOLOGIN_ACCOUNT").unset("PELMORA_AUTOLOGIN_PASSWORD").set(name, "x");
    RecordingSteps fresh;
    steps = fresh;
    log::CaptureLog log;
    const App app = start();
    EXPECT_TRUE(steps.logins.empty()) << name;
    // Not even the endpoint is looked up when the pair is incomplete.
    EXPECT_EQ(steps.index_of("endpoint"), steps.calls.size()) << name;
    EXPECT_FALSE(log.contains("PELMORA_AUTOLOGIN")) << name;
    EXPECT_EQ(app.pending_login, std::nullopt) << name;
    EXPECT_FALSE(app.auto_select_character) << name;
    // A password without an account is removed from the environment as well.
    EXPECT_EQ(std::getenv("PELMORA_AUTOLOGIN_PASSWORD"), nullptr) << name;
  }
}

TEST_F(AppStart, the_automatic_frame_dump_is_timed_from_the_start) {
  env.set("KAVRA_AUTO_DUMP_SECS", "2.5");
  const auto before = LoopClock::now();
  const App app = start();
  ASSERT_TRUE(app.auto_dump_at.has_value());
  // The exact moment of the start is unknown, so the dump time is held between two clock readings.
  // With 2.5 seconds it must lie no earlier than the reading before the start plus 2500 ms, and no
  // later than the reading after it plus 2500 ms.
  EXPECT_GE(*app.auto_dump_at, before + std::chrono::milliseconds(2500));
  EXPECT_LE(*app.auto_dump_at, LoopClock::now() + std::chrono::milliseconds(2500));
}

TEST_F(AppStart, a_fixed_ambient_light_is_kept_raw_and_not_free) {
  env.set("KAVRA_LIGHT_AMBIENT", "40,215").set("KAVRA_LIGHT", "off");
  const App app = start();
  EXPECT_FALSE(app.ambient_free);
  // Current and target light are equal from the start, so there is nothing to fade towards.
  EXPECT_EQ(app.ambient, app.ambient_target);
  EXPECT_EQ(app.ambient, ambient_light_rgb(AmbientLight{40, 215}));
  EXPECT_FALSE(app.lighting);
}

// With an empty map the centre is 160, 160, and 160 / 32 gives the logged tile 5, 5. Both ids are
// 7 because outfit() fills in that id throughout; both slots are None because the fake atlas is
// empty.
TEST_F(AppStart, the_outfit_of_the_start_look_is_logged) {
  log::CaptureLog log;
  start({}, {outfit(128, 2, 4)});
  EXPECT_TRUE(
      log.contains("player outfit: outfit=128 layers=2 sprite_ids.len()=4 pos=Position { x: 5, y: 5, z: 7 } "
                   "base_id=Some(7) base_slot=None mask_id=Some(7) mask_slot=None"));
}

// A missing outfit does not stop the start: the look type falls back to 1 and a warning names the
// id that could not be found.
TEST_F(AppStart, without_outfits_the_start_look_is_missing_and_warned_about) {
  log::CaptureLog log;
  const App app = start({}, {});
  EXPECT_EQ(app.frame.player.outfit.look_type, 1);
  EXPECT_TRUE(log.contains("demo player: outfit id 1 not found in .dat outfits"));
}

// ---------------------------------------------------------------------------------------------

TEST(StartLooktype, prefers_136_then_two_layers_then_the_first_outfit_then_1) {
  struct Case {
    const char* what;
    std::vector<assets::ThingType> outfits;
    std::uint16_t expected;
  };
  // The first case puts 136 second and gives it one layer, so it wins by its id alone. In the
  // second, 128 beats the earlier outfit 1 by its two layers and the later 129 by its place in the
  // list.
  const std::vector<Case> cases = {
      {"136 present", {outfit(1, 2, 4), outfit(136, 1, 1)}, 136},
      {"first with two layers", {outfit(1, 1, 1), outfit(128, 2, 4), outfit(129, 2, 4)}, 128},
      {"two layers but no sprite", {outfit(3, 2, 0), outfit(4, 1, 1)}, 3},
      {"first outfit", {outfit(9, 1, 1), outfit(10, 1, 1)}, 9},
      {"no outfits", {}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(start_looktype(c.outfits), c.expected) << c.what;
}

TEST(StartPosition, rounds_halves_away_from_zero_and_saturates) {
  struct Case {
    std::array<float, 2> centre;
    core::Position expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Each coordinate is divided by 32 and then rounded: -48 / 32 = -1.5 becomes -2, and 16 / 32 =
  // 0.5 becomes 1. A value that is not a number gives 0, and values beyond the 32-bit range stop
  // at its ends instead of overflowing.
  const std::vector<Case> cases = {
      {{3696.0f, 6576.0f}, {116, 206, 7}},
      {{-48.0f, 16.0f}, {-2, 1, 7}},
      {{nan, 1e30f}, {0, std::numeric_limits<std::int32_t>::max(), 7}},
      {{-1e30f, 0.0f}, {std::numeric_limits<std::int32_t>::min(), 0, 7}},
  };
  for (const Case& c : cases) EXPECT_EQ(start_position(c.centre, 7), c.expected);
}

TEST(StartCameraCentre, without_floor_seven_tiles_it_is_160_160) {
  assets::TileMap tiles;
  tiles[core::Position{50, 50, 6}] = assets::Tile{};
  EXPECT_EQ(start_camera_centre(tiles, std::nullopt), (std::array<float, 2>{160.0f, 160.0f}));
  EXPECT_EQ(start_camera_centre({}, std::nullopt), (std::array<float, 2>{160.0f, 160.0f}));
  // A given position wins over the tiles and the default, whatever its floor: 3 × 32 = 96 and 4 ×
  // 32 = 128.
  EXPECT_EQ(start_camera_centre(tiles, core::Position{3, 4, 5}), (std::array<float, 2>{96.0f, 128.0f}));
}

TEST(StartAugment, a_missing_items_kvx_warns_once_whether_or_not_an_augment_switch_is_set) {
  struct Case {
    const char* name;
    std::optional<std::string> items_switch, dir_switch;
  };
  const Case cases[] = {
      {"no switch", std::nullopt, std::nullopt},
      {"items switch", "/nowhere/items.kvx", std::nullopt},
      {"folder switch", std::nullopt, "/nowhere"},
  };
  for (const Case& c : cases) {
    ScopedEnv env;
    // This test does not use the fixture, so it clears the two switches itself before a case sets
    // one.
    env.unset("KAVRA_AUGMENT_ITEMS_KVX").unset("KAVRA_AUGMENT_ASSETS_DIR");
    if (c.items_switch) env.set("KAVRA_AUGMENT_ITEMS_KVX", *c.items_switch);
    if (c.dir_switch) env.set("KAVRA_AUGMENT_ASSETS_DIR", *c.dir_switch);
    TempDir dir;
    // The temporary folder has no items subfolder, so loading this path must fail.
    const std::filesystem::path path = dir.path() / "items" / "items.kvx";
    log::CaptureLog log;
    const AugmentStart start = load_start_augment(path);
    const auto records = log.records();
    ASSERT_EQ(records.size(), 1u) << c.name;
    EXPECT_EQ(records[0].level, log::Level::Warn) << c.name;
    EXPECT_EQ(records[0].target, "kavra_app");
    // Only the start of the message is fixed; the reason after the colon is left open.
    EXPECT_TRUE(records[0].message.starts_with("elevation augment: failed to reload " + path.string() + ": "))
        << records[0].message;
    EXPECT_TRUE(start.augment.elevation.empty());
    EXPECT_TRUE(start.augment.displacement.empty());
    // After a failed load the pointers are null and the tables empty, so callers have to cope with
    // both.
    EXPECT_EQ(start.items_kvx, nullptr);
    EXPECT_EQ(start.augment_thing_types, nullptr);
  }
}

}  // namespace
}  // namespace kavra::app
