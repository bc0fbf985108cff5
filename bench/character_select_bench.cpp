// Choosing a character on the large set's world (about 1.18 million tiles): the main thread's work
// from the choice until the game session runs on its own thread, which is what the frame of the
// choice adds to an ordinary frame. The session's tile tables are made once per world beside the
// start-up; the second row is that one-off work, which no frame waits for. The third row follows
// the main thread from the choice into the world, frame by frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/frame/character_select.hpp"
#include "app/frame/keyed_tables.hpp"
#include "app/frame/net_events.hpp"
#include "app/screens/screen.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/map_loading.hpp"
#include "bench/large_set.hpp"
#include "net/client.hpp"
#include "net/events.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"
#include "tests/support/fake_game_server.hpp"
#include "ui/hud_state.hpp"

namespace {

using namespace kavra;

// The workers and the browser of a choice, without threads: the session is only counted.
class CountingServices final : public app::SessionServices {
 public:
  app::LoginEndpoint login_endpoint() override { return {}; }
  std::string site_url() override { return {}; }
  bool open_web_page(std::string_view) override { return false; }
  void spawn_login(app::NetClient&, const app::LoginEndpoint&, std::string, std::string) override {}
  void spawn_refresh_characters(app::NetClient&, const app::LoginEndpoint&, std::string, std::string) override {}
  void spawn_create_character(app::NetClient&, const app::LoginEndpoint&, std::string, std::string, std::string,
                              std::uint8_t) override {}
  void spawn_session(app::NetClient& net, std::string, std::uint16_t, std::string, std::string, std::string,
                     app::SessionData data) override {
    ++sessions;
    if (keep_session) {
      // What the session thread starts with: its channels and the data it was handed.
      channels.emplace(net.start_session());
      session_data.emplace(std::move(data));
    } else {
      benchmark::DoNotOptimize(data);
    }
  }
  void forget_remembered_login() override {}
  void save_remembered_login(std::string_view, std::string_view) override {}

  std::size_t sessions = 0;
  bool keep_session = false;
  std::optional<net::SessionChannels> channels;
  std::optional<app::SessionData> session_data;
};

// The application state of the large world as the start-up leaves it: the map and its session
// tables, the credentials of a login and one character to choose.
struct LargeWorldApp {
  LargeWorldApp() {
    const bench::LargeSet& set = bench::large_set();
    ::setenv("PELMORA_DATA_DIR", set.data_dir.c_str(), 1);
    ::unsetenv("PELMORA_MAP_FILE");
    app.world_map.tiles = app::load_world_tiles();
    app.session_tables = app::shared_session_tables(app.world_map.tiles);
    app.net = std::make_unique<app::NetClient>();
    app.pending_login = std::pair<std::string, std::string>{"7", "pw"};
  }
  app::App app;
};

// Sets an environment variable for its lifetime and puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

LargeWorldApp& large_world_app() {
  static LargeWorldApp world;
  return world;
}

net::CharacterEntry knight() {
  net::CharacterEntry entry;
  entry.name = "Knight";
  entry.world = "Pelmora";
  entry.address = {127, 0, 0, 1};
  entry.port = 7172;
  return entry;
}

// The character screen listing the knight, as the player sees it before choosing.
void back_to_the_character_list(app::App& app) {
  app::CharacterScreen screen;
  screen.characters = {knight()};
  app.screen = std::move(screen);
  app.session_starting = false;
}

// The main thread's part of a choice: from the character screen's intent to the session thread's
// start, with the data it is handed.
void BM_CharacterChoiceOnTheLargeWorld(benchmark::State& state) {
  LargeWorldApp& world = large_world_app();
  if (world.app.world_map.tiles.empty()) {
    state.SkipWithError("the large world did not load");
    return;
  }
  CountingServices services;
  for (auto _ : state) {
    state.PauseTiming();
    back_to_the_character_list(world.app);
    state.ResumeTiming();
    app::select_character(world.app, services, 0);
  }
  if (services.sessions != static_cast<std::size_t>(state.iterations()))
    state.SkipWithError("a choice started no session");
  state.counters["tiles"] = static_cast<double>(world.app.world_map.tiles.size());
}
BENCHMARK(BM_CharacterChoiceOnTheLargeWorld)->Unit(benchmark::kMillisecond);

// The one-off build of the session's tables for the large world, on the start-up's worker.
void BM_SessionTablesOncePerWorld(benchmark::State& state) {
  LargeWorldApp& world = large_world_app();
  for (auto _ : state) {
    app::SharedSessionTables tables = app::shared_session_tables(world.app.world_map.tiles);
    benchmark::DoNotOptimize(tables);
  }
  state.counters["tiles"] = static_cast<double>(world.app.world_map.tiles.size());
}
BENCHMARK(BM_SessionTablesOncePerWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main thread from the choice of a character to its first frame in the world, in the frames the
// program gives it: the frame of the choice (the session is handed its data and its thread starts),
// then the frame that takes the session's login burst (the full map description of the player's
// surroundings and the entry into the world). The session thread's own work between them, the
// description read into the session model as the server's writers make it, is not the main
// thread's and is not timed. Drawing is not part of these frames' work here: a frame's drawing is
// the same in the world before and after (bench/full_frame_bench.cpp times it).
// longest_frame_ms is the longest of the two frames; goal: 50 ms or less.
void BM_CharacterChoiceToWorldLongestFrame(benchmark::State& state) {
  LargeWorldApp& world = large_world_app();
  if (world.app.world_map.tiles.empty()) {
    state.SkipWithError("the large world did not load");
    return;
  }
  // Entering the world reads the character's layout, hotkeys and minimap marks: from folders of the
  // set's own, which hold none.
  const std::filesystem::path settings = bench::large_set().root / "choice-settings";
  std::filesystem::create_directories(settings);
  const ScopedEnv layouts("KAVRA_LAYOUT_DIR", settings.string());
  const ScopedEnv user_data("XDG_DATA_HOME", settings.string());

  using Clock = std::chrono::steady_clock;
  const core::Position centre = bench::large_set_centre();
  // The player's surroundings as the fake game server describes them: a ground on every tile and
  // the player in the middle.
  test::FakeMap map;
  for (int x = centre.x - 8; x < centre.x + 10; ++x) {
    for (int y = centre.y - 6; y < centre.y + 8; ++y) map.put({x, y, centre.z}, test::FakeItem{.id = 100});
  }
  constexpr std::uint32_t k_player = 0x10000000;
  map.put({centre.x, centre.y, centre.z}, test::FakeCreature{.id = k_player, .name = "Knight"});
  const test::ByteVec description = map.describe_full({centre.x, centre.y, centre.z});

  double longest_choice = 0;
  double longest_entry = 0;
  for (auto _ : state) {
    state.PauseTiming();
    back_to_the_character_list(world.app);
    world.app.reserved_hud = ui::GameHud{};
    CountingServices services;
    services.keep_session = true;
    state.ResumeTiming();

    const Clock::time_point choice = Clock::now();
    app::select_character(world.app, services, 0);
    const Clock::time_point chosen = Clock::now();

    state.PauseTiming();
    if (!services.channels || !services.session_data) {
      state.SkipWithError("a choice started no session");
      return;
    }
    {
      // The session thread reads the login burst's description and enters the world.
      net::SessionModel model(std::move(*services.session_data), services.channels->events);
      model.own_id = k_player;
      model.tracked_position = centre;
      net::MessageReader reader(description);
      net::parse_map_description(reader, model, centre);
      services.channels->events.send(net::ev::EnteredWorld{k_player, centre});
    }
    state.ResumeTiming();

    const Clock::time_point entry = Clock::now();
    app::apply_net_events(world.app, services, world.app.net->poll_events(), entry);
    const Clock::time_point entered = Clock::now();

    state.PauseTiming();
    if (!app::is_game_screen(world.app.screen)) {
      state.SkipWithError("the entry did not reach the world");
      return;
    }
    longest_choice = std::max(longest_choice, std::chrono::duration<double, std::milli>(chosen - choice).count());
    longest_entry = std::max(longest_entry, std::chrono::duration<double, std::milli>(entered - entry).count());
    state.ResumeTiming();
  }
  state.counters["longest_frame_ms"] = std::max(longest_choice, longest_entry);
  state.counters["choice_frame_ms"] = longest_choice;
  state.counters["entry_frame_ms"] = longest_entry;
  state.counters["goal_ms"] = 50;
  state.counters["tiles"] = static_cast<double>(world.app.world_map.tiles.size());
}
BENCHMARK(BM_CharacterChoiceToWorldLongestFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
