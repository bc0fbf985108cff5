// The performance bars side by side, on the large generated data set (bench/large_set.hpp):
// one benchmark per bar, each reporting the bar's figure as a counter (run them alone with
// --benchmark_filter=Bar).
//
//   bar                                              counter(s)                      goal
//   first game frame ÷ (read + decode once)         ratio                           ≤ 2×
//   peak memory of loading the large set            peak_MB                         ≤ 250 MB
//   KVXW parse ÷ plain read, fresh memory           parse_pct_of_read               ≥ 50 %
//   Kavra.dat parse ÷ plain read, fresh memory      parse_pct_of_read               ≥ 50 %
//   path finding: far goal / worst case / p99       ms / ms / p99_ms                ≤ 1 / 10 / 5 ms
//   full map descriptions per second                descriptions_per_s              ≥ 10,000/s
//   draw calls for a full view of 8 floors          not measured here (render)      ≤ 100
//
// The readers are timed on fresh memory: every pass reads the file into a new buffer and parses
// into new outputs, and freed memory goes back to the system (bench/fresh_memory.hpp).

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/shell/asset_loading.hpp"
#include "app/shell/map_loading.hpp"
#include "assets/asset_file.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "assets/kvxw_map.hpp"
#include "assets/world_map.hpp"
#include "bench/fresh_memory.hpp"
#include "bench/large_set.hpp"
#include "bench/mapdesc_fixture.hpp"
#include "bench/startup_run.hpp"
#include "core/channel.hpp"
#include "core/pathfind.hpp"
#include "net/client.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"

namespace {

using namespace kavra;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

//-------------------------------------------------------------------------------------------------
// Bars measured elsewhere
//-------------------------------------------------------------------------------------------------

// The client's start-up to its first game frame (bench/startup_run.hpp) against reading every data
// file and decoding every sprite once, both on fresh memory. Argument 0: the atlas built while the
// map loads, as the client does; 1: after the map, for comparison. Needs a display (xvfb-run).
void BM_BarFirstGameFrame(benchmark::State& state) {
  bench::use_fresh_memory();
  const bench::LargeSet& set = bench::large_set();
  const auto when = state.range(0) == 0 ? bench::AtlasWhen::WhileMapLoads : bench::AtlasWhen::AfterMap;
  bench::StartupTimes sum;
  double reference_s = 0;
  // On a loaded machine the quickest of each is the steadier figure.
  double best_first_frame_s = 1e9;
  double best_reference_s = 1e9;
  for (auto _ : state) {
    const double reference = bench::read_and_decode_seconds(set);
    if (reference < 0) {
      state.SkipWithError("the large set did not read");
      return;
    }
    const bench::StartupTimes times = bench::run_startup_to_first_frame(set, when);
    if (!times.error.empty()) {
      state.SkipWithError(times.error.c_str());
      return;
    }
    reference_s += reference;
    best_reference_s = std::min(best_reference_s, reference);
    best_first_frame_s = std::min(best_first_frame_s, times.first_frame_s);
    sum.window_s += times.window_s;
    sum.splash_s += times.splash_s;
    sum.assets_s += times.assets_s;
    sum.atlas_s += times.atlas_s;
    sum.map_s += times.map_s;
    sum.app_s += times.app_s;
    sum.first_frame_s += times.first_frame_s;
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["ratio"] = sum.first_frame_s / reference_s;
  state.counters["ratio_of_best"] = best_first_frame_s / best_reference_s;
  state.counters["first_frame_ms"] = 1000.0 * sum.first_frame_s / n;
  state.counters["read_decode_ms"] = 1000.0 * reference_s / n;
  // When each step ended, from the start of the asset thread.
  state.counters["at_window_ms"] = 1000.0 * sum.window_s / n;
  state.counters["at_splash_ms"] = 1000.0 * sum.splash_s / n;
  state.counters["at_assets_ms"] = 1000.0 * sum.assets_s / n;
  state.counters["at_atlas_ms"] = 1000.0 * sum.atlas_s / n;
  state.counters["at_map_ms"] = 1000.0 * sum.map_s / n;
  state.counters["at_app_ms"] = 1000.0 * sum.app_s / n;
}
BENCHMARK(BM_BarFirstGameFrame)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_BarDrawCallsFullView(benchmark::State& state) {
  for (auto _ : state) state.SkipWithError("not measured here: the frame benchmark of the render side");
}
BENCHMARK(BM_BarDrawCallsFullView)->Iterations(1);

//-------------------------------------------------------------------------------------------------
// Peak memory of loading
//-------------------------------------------------------------------------------------------------

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
std::uint64_t status_kb(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtoull(line.c_str() + prefix.size(), nullptr, 10);
  }
  return 0;
}

struct LoadMemory {
  std::uint64_t peak_kb = 0;      // the most resident memory the load added at any time
  std::uint64_t retained_kb = 0;  // what it still holds when done
  std::uint64_t tiles = 0;
};

// Runs the client's own loaders (Kavra.spr, Kavra.dat, items.kvx, the map and the tile store) in
// a child process, whose peak resident size starts from what it inherits.
LoadMemory load_in_child(const bench::LargeSet& set) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::setenv("KAVRA_ASSETS_DIR", set.assets_dir.c_str(), 1);
    ::setenv("PELMORA_DATA_DIR", set.data_dir.c_str(), 1);
    ::setenv("KAVRA_CLIENT_VERSION", "772", 1);
    ::unsetenv("PELMORA_MAP_FILE");
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the peak to the current size
    LoadMemory result;
    const std::uint64_t base = status_kb("VmRSS");
    {
      app::AssetSet assets = app::load_assets();
      assets::TileMap tiles = app::load_world_tiles();
      result.tiles = tiles.size();
      result.retained_kb = status_kb("VmRSS") - base;
      result.peak_kb = status_kb("VmHWM") - base;
      benchmark::DoNotOptimize(assets);
      benchmark::DoNotOptimize(tiles);
    }
    [[maybe_unused]] const auto written = ::write(fds[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(fds[1]);
  LoadMemory result;
  if (pid < 0 || ::read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = {};
  ::close(fds[0]);
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return result;
}

void BM_BarPeakMemoryLoad(benchmark::State& state) {
  bench::use_fresh_memory();
  const bench::LargeSet& set = bench::large_set();
  LoadMemory memory;
  for (auto _ : state) memory = load_in_child(set);
  if (memory.tiles != set.map_tiles) {
    state.SkipWithError("the large set did not load");
    return;
  }
  state.counters["peak_MB"] = static_cast<double>(memory.peak_kb) / 1024.0;
  state.counters["retained_MB"] = static_cast<double>(memory.retained_kb) / 1024.0;
}
BENCHMARK(BM_BarPeakMemoryLoad)->Iterations(1)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// Readers against a plain read
//-------------------------------------------------------------------------------------------------

// Each pass reads the file into a new buffer, then parses those bytes into new outputs; the two
// are timed apart. `parse` returns whether the file read.
template <class Parse>
void parse_against_read(benchmark::State& state, const std::filesystem::path& path, Parse parse) {
  bench::use_fresh_memory();
  double read_s = 0;
  double parse_s = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    // Free space left inside the heap by the last pass's small outputs would otherwise take the
    // next buffer on pages already touched, and the plain read would not pay for fresh memory.
    ::malloc_trim(0);
    const auto t0 = Clock::now();
    auto file = assets::read_asset_file(path);
    const auto t1 = Clock::now();
    if (!file) {
      state.SkipWithError("read failed");
      return;
    }
    const bool ok = parse(*file);
    const auto t2 = Clock::now();
    if (!ok) {
      state.SkipWithError("parse failed");
      return;
    }
    read_s += seconds(t1 - t0);
    parse_s += seconds(t2 - t1);
    bytes += file->size();
  }
  state.counters["read_MB_per_s"] = static_cast<double>(bytes) / read_s / 1e6;
  state.counters["parse_MB_per_s"] = static_cast<double>(bytes) / parse_s / 1e6;
  // Parse speed as a share of the plain read's speed.
  state.counters["parse_pct_of_read"] = 100.0 * read_s / parse_s;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_BarKvxwParseVsRead(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  double output_per_input = 0;
  parse_against_read(state, set.map_path, [&](const std::vector<std::uint8_t>& bytes) {
    auto map = assets::KvxwMap::parse_with_kvx(bytes, nullptr);
    const bool ok = map && map->tiles.size() == set.map_tiles;
    if (ok) {
      // On fresh memory every page written costs about what a page read costs, so this ratio
      // bounds the bar.
      const std::size_t output =
          map->tiles.size() * sizeof(assets::KvxwTile) + map->items.size() * sizeof(assets::KvxwItem);
      output_per_input = static_cast<double>(output) / static_cast<double>(bytes.size());
    }
    benchmark::DoNotOptimize(map);
    return ok;
  });
  state.counters["output_bytes_per_file_byte"] = output_per_input;
}
BENCHMARK(BM_BarKvxwParseVsRead)->Unit(benchmark::kMillisecond);

void BM_BarDatParseVsRead(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  parse_against_read(state, set.dat_path, [&](const std::vector<std::uint8_t>& bytes) {
    auto dat = assets::parse_dat(bytes, bench::k_large_dat_version);
    const bool ok = dat && dat->items.size() == bench::k_large_item_types;
    benchmark::DoNotOptimize(dat);
    return ok;
  });
}
BENCHMARK(BM_BarDatParseVsRead)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// Path finding on the large map
//-------------------------------------------------------------------------------------------------

struct BenchCreature {
  core::Position position;
};

// The large map as the frame holds it, with 300 creatures about the centre.
struct LargeWorld {
  LargeWorld() {
    const bench::LargeSet& set = bench::large_set();
    auto items = app::load_items_kvx(set.items_path);
    auto map = app::load_with_kvx(set.map_path, items ? &*items : nullptr);
    auto dat = app::load_dat(set.dat_path, bench::k_large_dat_version);
    if (!items || !map || !dat) return;
    world.tiles = assets::build_world_map(*map, *items);
    things = std::move(*dat);
    const core::Position c = bench::large_set_centre();
    std::mt19937 rng(11);
    std::uniform_int_distribution<std::int32_t> offset(-100, 100);
    for (std::uint32_t id = 1; id <= 300; ++id) {
      const core::Position at{c.x + offset(rng), c.y + offset(rng), c.z};
      if (std::abs(at.x - c.x) > 1 || std::abs(at.y - c.y) > 1) world.creatures[id] = BenchCreature{at};
    }
  }
  bool loaded() const { return world.tiles.size() == bench::large_set().map_tiles; }

  assets::BasicWorldMap<BenchCreature> world;
  assets::DatFile things;
};

const LargeWorld& large_world() {
  static const LargeWorld world;
  return world;
}

std::expected<core::Route, core::PathError> route_to(const LargeWorld& w, core::Position goal) {
  return assets::find_path(bench::large_set_centre(), goal, w.world, w.things, core::GoalRule::Walkable);
}

void path_to(benchmark::State& state, core::Position goal, bool expect_route, core::PathError expected_error) {
  const LargeWorld& w = large_world();
  if (!w.loaded()) {
    state.SkipWithError("the large set did not load");
    return;
  }
  for (auto _ : state) {
    auto route = route_to(w, goal);
    if (route.has_value() != expect_route || (!route && route.error() != expected_error)) {
      state.SkipWithError("unexpected result");
      return;
    }
    benchmark::DoNotOptimize(route);
  }
}

// A goal 150 tiles east and 90 tiles south of the centre, through walls, fields and creatures.
void BM_BarPathFarGoal(benchmark::State& state) {
  const core::Position c = bench::large_set_centre();
  path_to(state, core::Position{c.x + 150, c.y + 90, c.z}, true, core::PathError::NoPath);
}
BENCHMARK(BM_BarPathFarGoal)->Unit(benchmark::kMillisecond);

// A goal far off the map: the search records 50,000 tiles and gives up.
void BM_BarPathWorstCase(benchmark::State& state) {
  const core::Position c = bench::large_set_centre();
  path_to(state, core::Position{c.x + 5000, c.y + 5000, c.z}, false, core::PathError::TooFar);
}
BENCHMARK(BM_BarPathWorstCase)->Unit(benchmark::kMillisecond);

// 500 goals spread over the 110-tile click radius; the 99th percentile and the slowest.
void BM_BarPathClickRadius(benchmark::State& state) {
  const LargeWorld& w = large_world();
  if (!w.loaded()) {
    state.SkipWithError("the large set did not load");
    return;
  }
  const core::Position c = bench::large_set_centre();
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> offset(-110, 110);
  std::vector<core::Position> goals;
  while (goals.size() < 500) {
    const core::Position goal{c.x + offset(rng), c.y + offset(rng), c.z};
    if (goal != c) goals.push_back(goal);
  }
  std::vector<double> ms;
  ms.reserve(goals.size());
  std::size_t routes = 0;
  for (auto _ : state) {
    ms.clear();
    routes = 0;
    for (const core::Position& goal : goals) {
      const auto t0 = Clock::now();
      auto route = route_to(w, goal);
      const auto t1 = Clock::now();
      routes += route.has_value() ? 1 : 0;
      benchmark::DoNotOptimize(route);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
  state.counters["routes_of_500"] = static_cast<double>(routes);
}
BENCHMARK(BM_BarPathClickRadius)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// Map descriptions
//-------------------------------------------------------------------------------------------------

// Full descriptions with five items a tile, read into the session model; the events are drained
// as the frame would.
void BM_BarMapDescriptions(benchmark::State& state) {
  auto [sender, receiver] = core::make_channel<net::NetEvent>();
  net::SessionModel model(bench::description_inputs(), net::EventSink(sender, net::EventSource::Session, 1));
  const core::Position centre{1000, 1000, 7};
  {
    const auto first = bench::full_map_description(5, false);
    net::MessageReader r(first);
    net::parse_map_description(r, model, centre);
  }
  const auto bytes = bench::full_map_description(5, true);
  for (auto _ : state) {
    net::MessageReader r(bytes);
    net::parse_map_description(r, model, centre);
    while (receiver.try_recv()) {
    }
    benchmark::DoNotOptimize(r.pos());
  }
  state.counters["descriptions_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BarMapDescriptions)->Unit(benchmark::kMicrosecond);

}  // namespace
