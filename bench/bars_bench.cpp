// The performance bars side by side, on the large generated data set (bench/large_set.hpp) and the
// fake game server's map descriptions: one benchmark per bar, each reporting the bar's figure as a
// counter beside the anchor it is divided by or its goal (run them alone with --benchmark_filter=Bar).
// Each measures the code the player's program runs, built as `make run` builds it.
//
//   bar                                         figure (anchor)                          goal
//   first game frame, client's own share        client_ratio (anchor_read_decode_ms)     ≤ 5×
//     ÷ (read + decode), from the process's start, empty shader cache, driver apart
//   peak memory to the first game frame         peak_MB, peak_without_textures_MB         ≤ 400 / 200 MB
//   KVXW parse ÷ the limit for its bytes        parse_pct_of_limit (limit_MB_per_s)       ≥ 50 %
//   Kavra.dat parse ÷ the limit for its bytes   parse_pct_of_limit (limit_MB_per_s)       ≥ 50 %
//   path finding: far goal / worst case / p99   ms (median of 5) / ms / p99_ms            ≤ 1 / 10 / 5 ms
//   full map descriptions per second            descriptions_per_s (goal_per_s)           ≥ 10,000/s
//   draw calls for a full view of 8 floors      draws (bench/world_draws_bench.cpp)       ≤ 100
//
// Figures of one core: run the program pinned (taskset -c 2 ./kavra_bench --benchmark_filter=Bar).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fcntl.h>
#include <malloc.h>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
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
#include "bench/recorded_session.hpp"
#include "bench/startup_run.hpp"
#include "core/channel.hpp"
#include "core/pathfind.hpp"
#include "net/client.hpp"
#include "net/dispatch.hpp"
#include "net/mapdesc.hpp"
#include "net/session_model.hpp"

namespace {

using namespace kavra;
using Clock = std::chrono::steady_clock;

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

//-------------------------------------------------------------------------------------------------
// Bars measured elsewhere
//-------------------------------------------------------------------------------------------------

// The client's start-up to its first game frame in a process of its own, from the process's start
// and with an empty shader cache (bench/startup_run.hpp), against reading every data file and
// decoding every sprite once on fresh memory. The GL driver's share (its start with the window, the
// texture uploads, the shader compiles and finishing the first frame's drawing) is counted apart
// from the client's own; the bar is the client's own share ÷ (read + decode), goal ≤ 5×.
// Argument 0: the atlas built while the map loads, as the client does; 1: after the map, for
// comparison. Needs a display (xvfb-run).
void BM_BarFirstGameFrame(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  const auto when = state.range(0) == 0 ? bench::AtlasWhen::WhileMapLoads : bench::AtlasWhen::AfterMap;
  std::vector<bench::StartupTimes> runs;
  double reference_s = 0;
  for (auto _ : state) {
    bench::use_fresh_memory();
    const double reference = bench::read_and_decode_seconds(set);
    if (reference < 0) {
      state.SkipWithError("the large set did not read");
      return;
    }
    reference_s += reference;
    runs.push_back(bench::run_startup_in_process(set, when));
    if (!runs.back().error.empty()) {
      state.SkipWithError(runs.back().error.c_str());
      return;
    }
  }
  const auto n = static_cast<double>(runs.size());
  const auto mean = [&](auto field) {
    double sum = 0;
    for (const bench::StartupTimes& t : runs) sum += field(t);
    return 1000.0 * sum / n;
  };
  // The driver's share: SDL's video, the window and context (the software renderer's start), the
  // uploads, the compiles and the wait for the first frame's drawing.
  const auto driver = [](const bench::StartupTimes& t) {
    return t.window_s - t.main_s + t.driver.upload_seconds + t.driver.shader_seconds + t.frame_wait_s;
  };
  const double first_frame_ms = mean([](const auto& t) { return t.first_frame_s; });
  const double driver_ms = mean(driver);
  const double read_decode_ms = 1000.0 * reference_s / n;
  state.counters["client_ratio"] = (first_frame_ms - driver_ms) / read_decode_ms;
  state.counters["goal_client_ratio"] = 5;
  state.counters["ratio_with_driver"] = first_frame_ms / read_decode_ms;
  state.counters["first_frame_ms"] = first_frame_ms;
  state.counters["anchor_read_decode_ms"] = read_decode_ms;
  state.counters["driver_ms"] = driver_ms;
  state.counters["client_ms"] = first_frame_ms - driver_ms;
  // Where the time went: each step's end from the process's start, and the driver's parts.
  state.counters["at_main_ms"] = mean([](const auto& t) { return t.main_s; });
  state.counters["at_window_ms"] = mean([](const auto& t) { return t.window_s; });
  state.counters["at_files_decoded_ms"] = mean([](const auto& t) { return t.assets_s; });
  state.counters["at_atlas_ms"] = mean([](const auto& t) { return t.atlas_s; });
  state.counters["at_map_ms"] = mean([](const auto& t) { return t.map_s; });
  state.counters["at_app_ms"] = mean([](const auto& t) { return t.app_s; });
  // The atlas's pages made (sprites decoded, mip levels) while the driver waits: the atlas's time
  // on the main thread less its uploads.
  state.counters["atlas_fill_ms"] =
      mean([](const auto& t) { return t.atlas_s > 0 ? t.atlas_s - t.assets_s - t.atlas_upload_s : 0.0; });
  state.counters["atlas_upload_ms"] = mean([](const auto& t) { return t.atlas_upload_s; });
  state.counters["upload_ms"] = mean([](const auto& t) { return t.driver.upload_seconds; });
  state.counters["shader_ms"] = mean([](const auto& t) { return t.driver.shader_seconds; });
  state.counters["frame_ms"] = mean([](const auto& t) { return t.first_frame_s - t.app_s; });
  state.counters["frame_wait_ms"] = mean([](const auto& t) { return t.frame_wait_s; });
}
BENCHMARK(BM_BarFirstGameFrame)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// Peak memory of the start-up
//-------------------------------------------------------------------------------------------------

// The start-up's process to its first game frame of the large world (as the first-frame bar runs
// it): its peak resident size, and the bytes of GL texture storage, which the software driver keeps
// in the process's memory: the most alive at once (the title art, released in the first game frame,
// stays in the driver until that frame draws, so it shares the peak), and those alive after the
// frame. Goals: peak ≤ 400 MB, and ≤ 200 MB without the textures. Argument: the raster scale of the
// interface's text in percent (the interface size × the screen's pixels per point), which sizes the
// font atlas.
void BM_BarPeakMemoryStartup(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  bench::StartupTimes run;
  for (auto _ : state) {
    run = bench::run_startup_in_process(set, bench::AtlasWhen::WhileMapLoads, static_cast<int>(state.range(0)));
  }
  if (!run.error.empty()) {
    state.SkipWithError(run.error.c_str());
    return;
  }
  // Megabytes of a million bytes, as the goals are given (the kernel counts the peak in KiB).
  const double peak_mb = static_cast<double>(run.peak_rss_kb) * 1024.0 / 1e6;
  const double texture_mb = static_cast<double>(run.driver.peak_texture_bytes) / 1e6;
  state.counters["peak_MB"] = peak_mb;
  state.counters["goal_peak_MB"] = 400;
  state.counters["texture_MB"] = texture_mb;
  state.counters["texture_after_frame_MB"] = static_cast<double>(run.driver.texture_bytes) / 1e6;
  state.counters["peak_without_textures_MB"] = peak_mb - texture_mb;
  state.counters["goal_without_textures_MB"] = 200;
}
BENCHMARK(BM_BarPeakMemoryStartup)->Arg(100)->Arg(200)->Arg(400)->Iterations(1)->Unit(benchmark::kMillisecond);

//-------------------------------------------------------------------------------------------------
// Readers against a plain read
//-------------------------------------------------------------------------------------------------

// The reader's speed against the machine's limit for the same bytes: copying the file's bytes from
// the page cache into memory prepared as the parser's outputs are. Argument 0: warm memory (the
// heap keeps its pages, so the copy's buffer and the parser's outputs land on pages already
// faulted in): the limit is the memory's copy speed, and the bar's figure is
// parse_pct_of_limit. Argument 1: fresh memory, as a client starting up has it (every pass's
// buffer and outputs are new mappings whose pages fault in on first touch): the start-up's own
// figure, for comparison. The file stays in the page cache throughout.
template <class Parse>
void parse_against_limit(benchmark::State& state, const std::filesystem::path& path, Parse parse) {
  const bool fresh = state.range(0) == 1;
  if (fresh) {
    bench::use_fresh_memory();
  } else {
    bench::use_warm_memory();
  }
  auto file = assets::read_asset_file(path);
  if (!file) {
    state.SkipWithError("read failed");
    return;
  }
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    state.SkipWithError("open failed");
    return;
  }
  // The thread's own CPU time (page faults included), so that other programs on a shared core do
  // not count.
  const auto thread_seconds = [] {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  double copy_s = 0;
  double parse_s = 0;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    if (fresh) ::malloc_trim(0);
    const double t0 = thread_seconds();
    {
      // Not initialised: the copy is the buffer's first write, as the parser's are its outputs'.
      const std::size_t size = file->size();
      const auto copy = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      std::size_t at = 0;
      while (at < size) {
        const ssize_t got = ::pread(fd, copy.get() + at, size - at, static_cast<off_t>(at));
        if (got <= 0) break;
        at += static_cast<std::size_t>(got);
      }
      benchmark::DoNotOptimize(copy.get());
    }
    const double t1 = thread_seconds();
    const bool ok = parse(*file);
    const double t2 = thread_seconds();
    if (!ok) {
      ::close(fd);
      state.SkipWithError("parse failed");
      return;
    }
    copy_s += t1 - t0;
    parse_s += t2 - t1;
    bytes += file->size();
  }
  ::close(fd);
  state.counters["limit_MB_per_s"] = static_cast<double>(bytes) / copy_s / 1e6;
  state.counters["parse_MB_per_s"] = static_cast<double>(bytes) / parse_s / 1e6;
  // Parse speed as a share of the limit's speed.
  state.counters["parse_pct_of_limit"] = 100.0 * copy_s / parse_s;
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// Goal: the map's parse of its raw node stream at 50 % of the limit or more.
void BM_BarKvxwParseVsLimit(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  double output_per_input = 0;
  parse_against_limit(state, set.map_path, [&](const std::vector<std::uint8_t>& bytes) {
    auto map = assets::KvxwMap::parse_with_kvx(bytes, nullptr);
    const bool ok = map && map->tiles.size() == set.map_tiles;
    if (ok) {
      // Bytes the parser writes per byte it reads.
      const std::size_t output =
          map->tiles.size() * sizeof(assets::KvxwTile) + map->items.size() * sizeof(assets::KvxwItem);
      output_per_input = static_cast<double>(output) / static_cast<double>(bytes.size());
    }
    benchmark::DoNotOptimize(map);
    return ok;
  });
  state.counters["output_bytes_per_file_byte"] = output_per_input;
}
BENCHMARK(BM_BarKvxwParseVsLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Goal: 50 % of the limit or more.
void BM_BarDatParseVsLimit(benchmark::State& state) {
  const bench::LargeSet& set = bench::large_set();
  parse_against_limit(state, set.dat_path, [&](const std::vector<std::uint8_t>& bytes) {
    auto dat = assets::parse_dat(bytes, bench::k_large_dat_version);
    const bool ok = dat && dat->items.size() == bench::k_large_item_types;
    benchmark::DoNotOptimize(dat);
    return ok;
  });
}
BENCHMARK(BM_BarDatParseVsLimit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
BENCHMARK(BM_BarPathFarGoal)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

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

// The fake game server's map descriptions of its town (bench/recorded_session.hpp), frame after
// frame as the session thread takes them: the frame copied into the receive buffer, deciphered
// there and dispatched into the session model; the events are drained as the frame would. A
// description is one message that describes map: a full map (one a round of the walk) or a step
// with its strip. Goal: 10,000 descriptions a second on one core.
void BM_BarMapDescriptions(benchmark::State& state) {
  const bench::RecordedSession& session = bench::recorded_session();
  auto [sender, receiver] = core::make_channel<net::NetEvent>();
  net::SessionModel model(session.inputs, net::EventSink(sender, net::EventSource::Session, 1));
  net::LinkState link;
  std::vector<std::uint8_t> body;
  const auto open = [&](const net::Bytes& frame) {
    body.assign(frame.begin() + 2, frame.end());
    return net::decrypt_frame(session.key, body);
  };
  // The login burst as the session reads it: self information, then the map around the player.
  {
    auto payload = open(session.login);
    net::MessageReader reader(payload ? *payload : std::span<const std::uint8_t>{});
    const auto opcode = reader.read_u8();
    const auto own_id = reader.read_u32();
    reader.skip(3);
    const auto map_opcode = reader.read_u8();
    const auto at = reader.read_position();
    if (opcode != 0x0A || !own_id || map_opcode != 0x64 || !at) {
      state.SkipWithError("the recorded login did not read");
      return;
    }
    model.own_id = *own_id;
    model.tracked_position = *at;
    net::parse_map_description(reader, model, *at);
    model.put_own_creature_first(*at);
    if (net::dispatch_rest(reader, model, link, Clock::now()) || reader.remaining() != 0) {
      state.SkipWithError("the recorded login did not read whole");
      return;
    }
  }
  std::size_t bytes = 0;
  std::size_t next = 0;
  const auto read_one = [&]() -> bool {
    const net::Bytes& frame = session.frames[next];
    next = (next + 1) % session.frames.size();
    auto payload = open(frame);
    if (!payload) return false;
    net::MessageReader reader(*payload);
    const bool ok = !net::dispatch_rest(reader, model, link, Clock::now()) && reader.remaining() == 0;
    while (receiver.try_recv()) {
    }
    bytes += frame.size();
    return ok;
  };
  // One round of the walk first: the creatures' first sight and the model's tables are not timed.
  for (std::size_t i = 0; i < session.frames.size(); ++i) {
    if (!read_one()) {
      state.SkipWithError("a recorded frame did not read whole");
      return;
    }
  }
  bytes = 0;
  for (auto _ : state) {
    if (!read_one()) {
      state.SkipWithError("a recorded frame did not read whole");
      return;
    }
  }
  state.counters["descriptions_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["goal_per_s"] = 10000;
  state.counters["frame_bytes"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
  state.counters["full_of_100"] = 100.0 * session.full_descriptions / static_cast<double>(session.frames.size());
  state.counters["item_types"] = session.item_types;
  state.counters["creature_names"] = session.creature_names;
}
BENCHMARK(BM_BarMapDescriptions)->Unit(benchmark::kMicrosecond);

}  // namespace
