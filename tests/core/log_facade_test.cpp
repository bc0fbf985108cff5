/*
 * Checks the text of a formatted record and the nesting of CaptureLog scopes. The innermost
 * capture receives the records, and leaving its scope hands logging back to the one around it.
 */
#include "core/log.hpp"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace kavra::log {
namespace {

using namespace std::chrono;

TEST(LogFacade, record_line_has_utc_time_padded_level_target_and_indented_lines) {
  sys_seconds t = sys_days{year{2026} / 12 / 12} + hours{0} + minutes{40} + seconds{59};
  EXPECT_EQ(
      format_record(t, Level::Info, "kavra_app::keyboard_focus", "window active without keyboard focus; taking it"),
      "[2026-12-12T00:40:59Z INFO  kavra_app::keyboard_focus] window active without "
      "keyboard focus; taking it\n");
  EXPECT_EQ(format_record(t, Level::Error, "kavra_app::boot", "crashed: a\nb\nc"),
            "[2026-12-12T00:40:59Z ERROR kavra_app::boot] crashed: a\n    b\n    c\n");
  // Fractions of a second are cut, not rounded, so 59.999 still prints as 59. With an empty target
  // only the blank that pads WARN to five characters remains.
  EXPECT_EQ(format_record(t + milliseconds{999}, Level::Warn, "", "x"), "[2026-12-12T00:40:59Z WARN ] x\n");
}

TEST(LogFacade, capture_sees_records_of_every_thread_and_restores_the_previous_sink) {
  {
    CaptureLog outer;
    {
      CaptureLog capture(Level::Warn);
      info("kavra_app", "not {}", "kept");
      // The join ensures the worker has logged before the records are read.
      std::thread([] { warn("kavra_net::game", "from {} {}", "worker", 7); }).join();
      ASSERT_EQ(capture.records().size(), 1u);
      EXPECT_EQ(capture.records()[0].target, "kavra_net::game");
      EXPECT_EQ(capture.records()[0].level, Level::Warn);
      EXPECT_TRUE(capture.contains("from worker 7"));
      EXPECT_FALSE(enabled(Level::Info, "kavra_app"));
    }
    // The inner capture's Warn limit ended with its scope, so a debug record gets through again.
    debug("kavra_app", "back");
    EXPECT_TRUE(outer.contains("back"));
    EXPECT_FALSE(outer.contains("worker"));
  }
}

}  // namespace
}  // namespace kavra::log
