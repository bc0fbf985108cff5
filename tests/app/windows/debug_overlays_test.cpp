// The frame-rate meter, the readout's texts and the debug switches.
#include "app/windows/debug_overlays.hpp"

#include <gtest/gtest.h>

#include "tests/app/scoped_env.hpp"

namespace kavra::app::windows {
namespace {

using namespace std::chrono_literals;

// Times are passed in as clock points instead of being read from the clock, so the meter and the
// readout can be tested at exact moments. The meter counts ticks and publishes a figure when a
// full second has passed, and perf_overlay_text turns that figure and the latest ping sample into
// text. The debug switches are read from environment variables, which the last test sets one at a
// time.
TEST(FpsMeter, CountsAWholeSecondAndKeepsTheFigureUntilTheNext) {
  const DebugClock::time_point start{};
  FpsMeter meter{false, 0, 0, start};
  // These 143 ticks come before the second is complete, so the figure is not valid yet and reads
  // "--". The tick at start + 1s is the 144th and closes the count.
  for (int i = 1; i < 144; ++i) fps_meter_tick(meter, start + i * 1s / 144);
  EXPECT_FALSE(meter.valid);
  EXPECT_EQ(perf_overlay_text(meter.valid, meter.fps, std::nullopt, start).fps_text, "--");
  fps_meter_tick(meter, start + 1s);
  EXPECT_TRUE(meter.valid);
  EXPECT_EQ(perf_overlay_text(meter.valid, meter.fps, std::nullopt, start).fps_text, "144");
  // The 59 ticks reach 590 ms into the next second, too early to replace the figure of 144.
  for (int i = 1; i < 60; ++i) fps_meter_tick(meter, start + 1s + i * 10ms);
  EXPECT_EQ(meter.fps, 144u);
}

TEST(PerfOverlayText, PingClassesAndStaleSamples) {
  const DebugClock::time_point now = DebugClock::time_point{} + 100s;
  struct Case {
    std::uint32_t ms;
    std::chrono::milliseconds age;
    std::string text;
    std::uint32_t colour;
  };
  // The pairs 99/100 and 199/200 sit on either side of the two colour changes. The last pair does
  // the same for age: a sample 5900 ms old is still shown, one of 6000 ms reads "--" in white,
  // whatever its value.
  const Case cases[] = {
      {99, 0ms, "99", 0xFF6ED26E},   {100, 0ms, "100", 0xFFEBC846},  {199, 0ms, "199", 0xFFEBC846},
      {200, 0ms, "200", 0xFFEB5A4B}, {50, 5900ms, "50", 0xFF6ED26E}, {50, 6000ms, "--", 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    const PerfOverlayText text = perf_overlay_text(true, 60, LatencySample{c.ms, now - c.age}, now);
    EXPECT_EQ(text.ping_text, c.text);
    EXPECT_EQ(ping_colour(text.ping_class), c.colour);
  }
  EXPECT_EQ(perf_overlay_text(true, 60, std::nullopt, now).ping_text, "--");
}

TEST(DebugSwitches, SyncDebugAloneShowsOnlyTheFloorIndicator) {
  struct Case {
    const char* variable;
    bool grid;
    bool indicator;
  };
  const Case cases[] = {
      {"PELMORA_SYNC_DEBUG", false, true}, {"KAVRA_DEBUG_GRID", true, true}, {"PELMORA_MAP_PREVIEW", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    testing::ScopedEnv env;
    // All three variables are cleared first, so that one set in the surrounding environment cannot
    // turn on a switch the case expects to be off.
    env.unset("PELMORA_SYNC_DEBUG").unset("KAVRA_DEBUG_GRID").unset("PELMORA_MAP_PREVIEW").set(c.variable, "1");
    const DebugSwitches switches = read_debug_switches();
    EXPECT_EQ(switches.grid, c.grid);
    EXPECT_EQ(switches.floor_indicator, c.indicator);
  }
}

}  // namespace
}  // namespace kavra::app::windows
