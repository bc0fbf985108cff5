// The text rules that live with the frame dumps.
#include "app/frame/frame_dump.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/file_stem.hpp"
#include "core/log.hpp"

namespace kavra::app {
namespace {

// Checks the text helpers used around frame dumps and the decision step that says when a dump
// happens, without a GPU or any files. DumpRecorder supplies writers that note the stems they are
// given, and the step receives its time as an argument, so deadlines can be hit to the
// millisecond. dump_step changes the schedule it is given, and the tests call it repeatedly on one
// schedule to see what the previous call left behind.
TEST(BytesToHex, AppendsTwoLowerCaseDigitsPerByte) {
  std::string out = "pw:";
  const std::vector<std::uint8_t> bytes = {0x00, 0x0F, 0xA0};
  bytes_to_hex(out, bytes);
  EXPECT_EQ(out, "pw:000fa0");
  // No bytes add nothing, and the text from the first call stays in place.
  bytes_to_hex(out, {});
  EXPECT_EQ(out, "pw:000fa0");
}

// Names of per-character files and of frame dumps go through the shared rule.
TEST(FileStem, CharacterNamesBecomeSafeStems) {
  EXPECT_EQ(core::sanitize_file_stem("Sir Knight-2"), "Sir Knight-2");
  // The two UTF-8 bytes C3 AB form one character and give one underscore; the dot gives the
  // second. Replacing byte by byte would give three.
  EXPECT_EQ(core::sanitize_file_stem("Zo\xC3\xAB.Ann"), "Zo__Ann");
  EXPECT_EQ(core::sanitize_file_stem("a/b\\c"), "a_b_c");
}

TEST(FrameDumpMillis, IsTodayInMilliseconds) {
  // 2020-01-01 in milliseconds; the clock of any machine running this is later.
  EXPECT_GT(frame_dump_millis(), 1'577'836'800'000u);
}

// [Dump step] ----------------------------------------------------------------------------------

struct DumpRecorder {
  // Both writers add to the same list, so it also shows the order in which they ran.
  std::vector<std::string> stems;
  bool world_ok = true;
  DumpWriter world() {
    // The writer holds a pointer to the recorder, which must outlive it. world_ok is read when the
    // writer runs, so a test can change it between steps, and the stem is noted even when failure
    // is reported.
    return [this](std::string_view stem) {
      stems.emplace_back(stem);
      return world_ok;
    };
  }
  DumpWriter screen() {
    return [this](std::string_view stem) {
      stems.emplace_back(stem);
      return true;
    };
  }
};

const auto k_t0 = std::chrono::steady_clock::time_point{} + std::chrono::hours(2);

TEST(DumpStep, RequestWritesWorldThenScreenWithOneStampAndLogsTheLine) {
  log::CaptureLog capture;
  DumpRecorder recorder;
  FrameDumpSchedule schedule;
  schedule.frame_dump_requested = true;
  const DumpWriter screen = recorder.screen();
  FrameDumpFacts facts;
  facts.game_view = std::array<float, 4>{0, 0, 480, 352};
  facts.world_camera = {176, 176};
  facts.camera_centre = {160, 160};
  EXPECT_EQ(dump_step(schedule, k_t0, recorder.world(), &screen, facts), DumpOutcome::Dumped);
  ASSERT_EQ(recorder.stems.size(), 2u);
  ASSERT_TRUE(recorder.stems[0].starts_with("world-"));
  // Drops the six characters of "world-". The stamp varies from run to run, so it is taken from
  // the first stem and expected again in the second stem and in the log line.
  const std::string stamp = recorder.stems[0].substr(6);
  EXPECT_EQ(recorder.stems[1], "screen-" + stamp);
  EXPECT_FALSE(schedule.frame_dump_requested);
  EXPECT_TRUE(capture.contains("frame dump " + stamp +
                               ": display_scale 1 | render_zoom 1 | rect Some([0, 0, 480, 352]) | camera [176, 176] | "
                               "visual [160, 160] | floor 7"));
  // The first call used up the request, so the same schedule at the same time dumps nothing more.
  EXPECT_EQ(dump_step(schedule, k_t0, recorder.world(), &screen, facts), DumpOutcome::NotDumped);
}

TEST(DumpStep, InfoLineWritesNoneForAHiddenGameView) {
  FrameDumpFacts facts;
  // About 1.00208333. The line needs all eight digits of 1.0020833, because 1.002083 would already
  // name a different float.
  facts.display_scale = 481.0f / 480.0f;
  facts.render_zoom = 2.0f;
  facts.viewed_floor = 6;
  EXPECT_EQ(frame_dump_line(12, facts),
            "frame dump 12: display_scale 1.0020833 | render_zoom 2 | rect None | camera [0, 0] | visual [0, 0] | "
            "floor 6");
}

TEST(DumpStep, OneShotDeadlineFiresOnceAndWithoutScreenOnlyTheWorldIsWritten) {
  DumpRecorder recorder;
  FrameDumpSchedule schedule;
  schedule.autodump_ms_deadline = k_t0;
  // One millisecond early does nothing, while a time equal to the deadline fires. Firing clears
  // the deadline, so the call a second later stays quiet and one stem is recorded in total.
  EXPECT_EQ(dump_step(schedule, k_t0 - std::chrono::milliseconds(1), recorder.world(), nullptr, {}),
            DumpOutcome::NotDumped);
  EXPECT_EQ(dump_step(schedule, k_t0, recorder.world(), nullptr, {}), DumpOutcome::Dumped);
  EXPECT_FALSE(schedule.autodump_ms_deadline);
  EXPECT_EQ(dump_step(schedule, k_t0 + std::chrono::seconds(1), recorder.world(), nullptr, {}), DumpOutcome::NotDumped);
  EXPECT_EQ(recorder.stems.size(), 1u);
}

TEST(DumpStep, DumpAndExitLogsNoLineAndReportsAFailedImage) {
  log::CaptureLog capture;
  DumpRecorder recorder;
  FrameDumpSchedule schedule;
  schedule.auto_dump_deadline = k_t0 + std::chrono::hours(1);  // any dump ends the process
  schedule.frame_dump_requested = true;
  const DumpWriter screen = recorder.screen();
  EXPECT_EQ(dump_step(schedule, k_t0, recorder.world(), &screen, {}), DumpOutcome::ExitWritten);
  // The screen writer still reports success, so a failed world image is enough for ExitFailed.
  recorder.world_ok = false;
  schedule.frame_dump_requested = true;
  EXPECT_EQ(dump_step(schedule, k_t0, recorder.world(), &screen, {}), DumpOutcome::ExitFailed);
  EXPECT_FALSE(capture.contains("frame dump "));
}

}  // namespace
}  // namespace kavra::app
