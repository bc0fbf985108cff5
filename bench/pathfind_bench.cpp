// Path finding on the client's world map.
//
// Goals: p99 at most 5 ms for goals within the 110-tile click radius; the worst case (more than
// 50,000 tiles recorded before giving up) at most 10 ms.
//
// The map is an open area of plain ground (speed 100) with a few creatures standing about; the
// terrain is the one the frame uses (assets::TilePathTerrain over the map and item types).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <vector>

#include "assets/world_map.hpp"
#include "core/pathfind.hpp"

namespace {

using namespace kavra;
using core::Position;

struct BenchCreature {
  Position position;
};
using BenchMap = assets::BasicWorldMap<BenchCreature>;

// An open square of `side` tiles at floor 7 from (1000, 1000), with a creature every 37 tiles.
struct OpenArea {
  explicit OpenArea(std::int32_t side) : side(side) {
    things.items.resize(1);
    things.items[0].set_ground_speed(100);
    for (std::int32_t y = 0; y < side; ++y) {
      for (std::int32_t x = 0; x < side; ++x) {
        assets::Tile tile;
        tile.ground = 100;
        map.tiles.insert_or_assign(Position{origin + x, origin + y, 7}, tile);
      }
    }
    std::uint32_t id = 1;
    for (std::int32_t i = 0; i < side * side; i += 37 * 37) {
      map.creatures[id++] = BenchCreature{Position{origin + (i * 7) % side, origin + i / side, 7}};
    }
  }
  Position at(std::int32_t x, std::int32_t y) const { return Position{origin + x, origin + y, 7}; }

  static constexpr std::int32_t origin = 1000;
  std::int32_t side;
  BenchMap map;
  assets::DatFile things;
};

const OpenArea& area221() {
  static const OpenArea area(221);
  return area;
}

void run(benchmark::State& state, const OpenArea& area, Position start, Position goal, bool expect_route,
         core::PathError expected_error = core::PathError::NoPath) {
  for (auto _ : state) {
    auto route = assets::find_path(start, goal, area.map, area.things, core::GoalRule::Walkable);
    if (route.has_value() != expect_route || (!route && route.error() != expected_error)) {
      state.SkipWithError("unexpected result");
      break;
    }
    benchmark::DoNotOptimize(route);
  }
}

// Corner to corner of the 221 x 221 area.
void BM_PathfindFarGoal(benchmark::State& state) {
  const OpenArea& area = area221();
  run(state, area, area.at(0, 0), area.at(220, 220), true);
}
BENCHMARK(BM_PathfindFarGoal)->Unit(benchmark::kMillisecond);

// A goal off the area: every tile of it is expanded before the search knows there is no way.
void BM_PathfindUnreachableGoal(benchmark::State& state) {
  const OpenArea& area = area221();
  run(state, area, area.at(110, 110), area.at(300, 300), false, core::PathError::NoPath);
}
BENCHMARK(BM_PathfindUnreachableGoal)->Unit(benchmark::kMillisecond);

// The worst case: open land larger than the search's limit, goal unreachable.
void BM_PathfindTooFar(benchmark::State& state) {
  static const OpenArea area(400);
  run(state, area, area.at(200, 200), area.at(600, 600), false, core::PathError::TooFar);
}
BENCHMARK(BM_PathfindTooFar)->Unit(benchmark::kMillisecond);

// Goals spread over the 110-tile click radius around the middle of the area; reports the 99th
// percentile and the slowest of 500 searches.
void BM_PathfindClickRadius(benchmark::State& state) {
  const OpenArea& area = area221();
  const Position start = area.at(110, 110);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> offset(-110, 110);
  std::vector<Position> goals;
  while (goals.size() < 500) {
    const Position goal = area.at(110 + offset(rng), 110 + offset(rng));
    if (goal != start) goals.push_back(goal);
  }
  std::vector<double> ms;
  ms.reserve(goals.size());
  for (auto _ : state) {
    ms.clear();
    for (const Position& goal : goals) {
      const auto t0 = std::chrono::steady_clock::now();
      auto route = assets::find_path(start, goal, area.map, area.things, core::GoalRule::Walkable);
      const auto t1 = std::chrono::steady_clock::now();
      benchmark::DoNotOptimize(route);
      ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  std::sort(ms.begin(), ms.end());
  state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
  state.counters["max_ms"] = ms.back();
  state.counters["searches"] = static_cast<double>(goals.size());
}
BENCHMARK(BM_PathfindClickRadius)->Unit(benchmark::kMillisecond);

}  // namespace
