// The map preview played with the real program under a display: keys are typed into its window
// through the X server's test extension (loaded at run time), and the program's log and frame
// dumps show what the player did.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "client_run_fixture.hpp"
#include "default_view.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path k_preview_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

std::vector<std::uint8_t> preview_bytes(const fs::path& path) {
  const std::string text = read_all(path);
  return {text.begin(), text.end()};
}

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

  // The program runs while the script types; the script ends it. Every step waits for what the
  // program logs rather than for a fixed time, so a slow machine only makes the run longer.
  const fs::path err_path = root_ / "stderr.txt";
  const std::string err = run_while(k_preview_program, preview, root_, [&] {
    if (!wait_for_text(err_path, "a local echo answers", 60s)) return;
    keyboard.point_at_centre();
    // A press that reaches the window before it holds the keyboard is lost: press again until
    // the first step shows that D arrived.
    for (int attempt = 0; attempt < 5; ++attempt) {
      keyboard.key("d", true);
      if (wait_for_text(err_path, "map preview echo: step East confirmed", 10s)) break;
      keyboard.key("d", false);
    }
    wait_for_text(err_path, "map preview echo: step East refused at Position { x: 9", 30s);
    keyboard.key("d", false);
    keyboard.tap("Page_Up", 200ms);
    keyboard.tap("F10", 200ms);
    wait_for_text(err_path, "frame dump ", 30s);
  });
  ProgramRun run;
  run.err = err;

  // Steps east from (5, 5, 7), one tile each, in order, then the refusal at the edge of the grid.
  const std::string confirmed = "map preview echo: step East confirmed at Position { x: ";
  std::vector<int> steps;
  for (std::size_t at = run.err.find(confirmed); at != std::string::npos; at = run.err.find(confirmed, at + 1)) {
    const std::size_t x = at + confirmed.size();
    const std::size_t comma = run.err.find(',', x);
    const std::string_view tail = ", y: 5, z: 7 }";
    if (comma == std::string::npos || run.err.compare(comma, tail.size(), tail) != 0) continue;
    steps.push_back(std::stoi(run.err.substr(x, comma - x)));
  }
  EXPECT_EQ(steps, (std::vector<int>{6, 7, 8, 9})) << run.err;
  EXPECT_LT(run.err.find("step East confirmed at Position { x: 9"),
            run.err.find("step East refused at Position { x: 9"));
  EXPECT_NE(run.err.find("map preview echo: step East refused at Position { x: 9, y: 5, z: 7 }"), std::string::npos)
      << run.err;

  // PageUp on floor 7 views floor 6; F10 writes both images and the information line.
  const std::size_t dump_line = run.err.find("frame dump ");
  ASSERT_NE(dump_line, std::string::npos) << run.err;
  const std::string line = run.err.substr(dump_line, run.err.find('\n', dump_line) - dump_line);
  EXPECT_NE(line.find(" | visual [288, 160] | floor 6"), std::string::npos) << line;
  // The world is drawn into the HUD's "Game" window below its 16-point strip, which stops at the
  // menu bar: 881 × 646 points at (60, 36) (default_view.hpp), from a target of twice the base view.
  EXPECT_NE(run.err.find("render_zoom 2 | rect Some([60, 36, 881, 646])"), std::string::npos) << run.err;
  EXPECT_FALSE(dumps("world").empty());
  EXPECT_FALSE(dumps("screen").empty());
}

TEST_F(MapPreview, an_automatic_dump_of_the_preview_writes_both_images_and_exits_0) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ProgramOptions o = options();
  o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const ProgramRun run = run_program(k_preview_program, o, root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dumps("world").size(), 1u);
  EXPECT_EQ(dumps("screen").size(), 1u);
  EXPECT_EQ(run.err.find("frame dump "), std::string::npos) << "dump-and-exit logs no information line";

  // The world target is the viewport's rectangle; the screen shows the HUD around the world.
  const auto world = test::decode_png(preview_bytes(dumps("world").at(0)));
  ASSERT_TRUE(world) << world.error();
  EXPECT_EQ(world->width, 960u);
  EXPECT_EQ(world->height, 704u);
  const auto screen = test::decode_png(preview_bytes(dumps("screen").at(0)));
  ASSERT_TRUE(screen) << screen.error();
  const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
    const std::size_t at = (std::size_t{y} * screen->width + x) * 4;
    return std::array<int, 3>{screen->rgba[at], screen->rgba[at + 1], screen->rgba[at + 2]};
  };
  const std::array<int, 3> ground = {60, 140, 60};
  // Two tiles left and right of the player in the middle of the viewport, clear of the player's own
  // sprite.
  for (const int x : {k_view_centre_x - 2 * k_view_tile, k_view_centre_x + 2 * k_view_tile}) {
    EXPECT_EQ(pixel(static_cast<std::uint32_t>(x), k_view_centre_y), ground) << x;
  }
  // Above the viewport's strip lies the desktop, not the world.
  EXPECT_NE(pixel(500, 10), ground);
  // The bottom bar's fill runs along the whole bottom edge, one colour, not the world's.
  const std::uint32_t bottom = screen->height - 3;
  const std::array<int, 3> bar = pixel(2, bottom);
  EXPECT_NE(bar, ground);
  for (const std::uint32_t x : {screen->width / 2, screen->width - 3}) EXPECT_EQ(pixel(x, bottom), bar) << x;
}

}  // namespace
}  // namespace kavra::e2e
