// Choosing a character on the large set's world (about 1.18 million tiles): the main thread's work
// from the choice until the game session runs on its own thread, which is what the frame of the
// choice adds to an ordinary frame. The session's tile tables are made once per world beside the
// start-up; the second row is that one-off work, which no frame waits for.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/frame/character_select.hpp"
#include "app/frame/keyed_tables.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/map_loading.hpp"
#include "bench/large_set.hpp"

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
  void spawn_session(app::NetClient&, std::string, std::uint16_t, std::string, std::string, std::string,
                     app::SessionData data) override {
    ++sessions;
    benchmark::DoNotOptimize(data);
  }
  void forget_remembered_login() override {}
  void save_remembered_login(std::string_view, std::string_view) override {}

  std::size_t sessions = 0;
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
    app::CharacterScreen screen;
    screen.characters = {knight()};
    world.app.screen = std::move(screen);
    world.app.session_starting = false;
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

}  // namespace
