// Which squares of a floor's list a bake draws: every square that reaches the baked rectangle, in
// ascending runs, and none far from it.
#include "app/frame/minimap_bake.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kavra::app {
namespace {

// Tiles `first_x` .. `first_x + columns` − 1 by `first_y` .. `first_y + rows` − 1, some missing, in
// the floor list's order.
std::vector<render::FlatInstance> floor_list(std::int32_t first_x, std::int32_t first_y, std::int32_t columns,
                                             std::int32_t rows) {
  std::vector<render::FlatInstance> list;
  std::uint32_t state = 7;
  for (std::int32_t x = first_x; x < first_x + columns; ++x) {
    for (std::int32_t y = first_y; y < first_y + rows; ++y) {
      state = state * 1664525u + 1013904223u;
      if ((state >> 16) % 5 == 0) continue;
      list.push_back({{32.0f * static_cast<float>(x), 32.0f * static_cast<float>(y)}, {1.0f, 1.0f, 1.0f, 1.0f}});
    }
  }
  return list;
}

// A square spans 32·t − 4 to 32·t + 36 on each axis; `margin` widens the rectangle.
bool reaches(const render::FlatInstance& square, std::array<float, 2> centre, std::array<float, 2> half,
             double margin) {
  for (int axis = 0; axis < 2; ++axis) {
    const double start = static_cast<double>(square.world_pos[axis]) - 4.0;
    const double end = static_cast<double>(square.world_pos[axis]) + 36.0;
    if (end <= centre[axis] - half[axis] - margin || start >= centre[axis] + half[axis] + margin) return false;
  }
  return true;
}

TEST(MinimapVisibleRuns, CoverEverySquareReachingTheRectangleAndLittleElse) {
  const std::vector<render::FlatInstance> list = floor_list(-20, 90, 60, 50);  // world −640..1280, 2880..4480
  struct Case {
    const char* name;
    std::array<float, 2> centre;
    std::array<float, 2> half;
    std::size_t runs_at_most;
  };
  const std::vector<Case> cases = {
      {"inside", {300.0f, 3500.0f}, {100.0f, 100.0f}, 12},
      {"on an edge between tiles", {320.0f, 3520.0f}, {64.0f, 32.0f}, 10},
      {"across the negative columns", {-500.0f, 3000.0f}, {200.0f, 300.0f}, 12},
      {"wider than the floor: one run", {320.0f, 3680.0f}, {5000.0f, 5000.0f}, 1},
      {"a thin row", {0.0f, 4000.0f}, {2000.0f, 1.0f}, 60},
      {"beside the floor: nothing", {5000.0f, 3500.0f}, {100.0f, 100.0f}, 0},
      // The last column, tile 39, ends at 1280 and its squares' overscan at 1284.
      {"within the last column's overscan", {1282.5f, 3500.0f}, {0.5f, 50.0f}, 3},
  };
  for (const Case& c : cases) {
    const std::vector<render::InstanceRange> runs = minimap_visible_runs(list, c.centre, c.half);
    EXPECT_LE(runs.size(), c.runs_at_most) << c.name;
    std::vector<bool> drawn(list.size(), false);
    std::uint32_t end_of_last = 0;
    for (const render::InstanceRange& run : runs) {
      EXPECT_GT(run.count, 0u) << c.name;
      // Ascending, and runs that meet are joined.
      EXPECT_TRUE(run.first > end_of_last || (run.first == 0 && end_of_last == 0)) << c.name;
      ASSERT_LE(run.first + run.count, list.size()) << c.name;
      for (std::uint32_t i = run.first; i < run.first + run.count; ++i) drawn[i] = true;
      end_of_last = run.first + run.count;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (reaches(list[i], c.centre, c.half, 0.0)) {
        EXPECT_TRUE(drawn[i]) << c.name << ": square " << i;
      }
      if (drawn[i]) {
        EXPECT_TRUE(reaches(list[i], c.centre, c.half, 64.0)) << c.name << ": square " << i;
      }
    }
  }
}

TEST(MinimapVisibleRuns, EmptyListHasNoRuns) {
  EXPECT_TRUE(minimap_visible_runs({}, {0.0f, 0.0f}, {100.0f, 100.0f}).empty());
}

}  // namespace
}  // namespace kavra::app
