// The map preview played with the real program under a display: keys are typed into its window
// through the X server's test extension (loaded at run time), and the program's log and frame
// dumps show what the player did.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path k_pelmora = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

class MapPreview : public ClientRunTest {
 protected:
  ProgramOptions options() const {
    ProgramOptions o = client_options();
    o.env["PELMORA_LOG"] = "info,kavra_app=debug";
    o.env["PELMORA_MAP_PREVIEW"] = "1";
    return o;
  }
};

TEST_F(MapPreview, holding_d_walks_east_to_the_grid_edge_page_up_views_floor_6_and_f10_dumps) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";
  ProgramOptions preview = options();
  preview.env["DISPLAY"] = display.name();

  // The program runs while the script types; the script ends it.
  // Waits up to `limit` for the program's log to hold `text`.
  const fs::path err_path = root_ / "stderr.txt";
  const auto wait_for_log = [&](std::string_view text, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (read_all(err_path).find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  // The program runs while the script types; the script ends it. Every step waits for what the
  // program logs rather than for a fixed time, so a slow machine only makes the run longer.
  const std::string err = run_while(k_pelmora, preview, root_, [&] {
    if (!wait_for_log("a local echo answers", 60s)) return;
    std::this_thread::sleep_for(500ms);
    keyboard.point_at_centre();
    std::this_thread::sleep_for(300ms);
    keyboard.key("d", true);
    wait_for_log("map preview echo: step East refused at Position { x: 9", 30s);
    keyboard.key("d", false);
    std::this_thread::sleep_for(300ms);
    keyboard.tap("Page_Up", 200ms);
    std::this_thread::sleep_for(500ms);
    keyboard.tap("F10", 300ms);
    wait_for_log("frame dump ", 30s);
  });
  ASSERT_NE(err.find("a local echo answers"), std::string::npos) << "the preview never started:\n" << err;
  ProgramRun run;
  run.err = err;

  // Steps east from (5, 5, 7), about 500 ms apart, then the refusal at the edge of the grid.
  const std::regex confirmed(R"(map preview echo: step East confirmed at Position \{ x: (\d+), y: 5, z: 7 \} \(\+(\d+)ms\))");
  std::vector<std::pair<int, long>> steps;
  for (auto it = std::sregex_iterator(run.err.begin(), run.err.end(), confirmed); it != std::sregex_iterator(); ++it) {
    steps.emplace_back(std::stoi((*it)[1]), std::stol((*it)[2]));
  }
  ASSERT_EQ(steps.size(), 4u) << run.err;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, 6 + static_cast<int>(i));
    if (i > 0) {
      // A held step is sent up to 100 ms before the running glide ends, and a frame may be late.
      const long interval = steps[i].second - steps[i - 1].second;
      EXPECT_GE(interval, 350) << "step " << i;
      EXPECT_LE(interval, 1500) << "step " << i;
    }
  }
  // Each glide lasts 500 ms (ground speed 100 at speed 220): three steps span about 1.5 s.
  EXPECT_GE(steps.back().second - steps.front().second, 1400);
  EXPECT_LE(steps.back().second - steps.front().second, 3500);
  EXPECT_NE(run.err.find("map preview echo: step East refused at Position { x: 9, y: 5, z: 7 }"), std::string::npos)
      << run.err;

  // PageUp on floor 7 views floor 6; F10 writes both images and the information line.
  EXPECT_TRUE(std::regex_search(run.err, std::regex(R"(frame dump \d+: display_scale [0-9.]+ \| render_zoom \d+ \| rect Some\(\[[^\]]+\]\) \| camera \[\d+, \d+\] \| visual \[288, 160\] \| floor 6)")))
      << run.err;
  EXPECT_FALSE(dumps("world").empty());
  EXPECT_FALSE(dumps("screen").empty());
}

TEST_F(MapPreview, an_automatic_dump_of_the_preview_writes_both_images_and_exits_0) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ProgramOptions o = options();
  o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const ProgramRun run = run_program(k_pelmora, o, root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dumps("world").size(), 1u);
  EXPECT_EQ(dumps("screen").size(), 1u);
  EXPECT_EQ(run.err.find("frame dump "), std::string::npos) << "dump-and-exit logs no information line";
}

}  // namespace
}  // namespace kavra::e2e
