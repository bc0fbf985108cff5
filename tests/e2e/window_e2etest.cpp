// The whole program with its window under a display: start-up, splash, frames and the automatic
// frame dump that ends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "client_run_fixture.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/log_lines.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// Converts the text from read_all into the byte vector decode_png takes. Each char is converted to
// uint8_t modulo 256, so PNG bytes above 127 keep their bit pattern.
std::vector<std::uint8_t> window_bytes(const fs::path& path) {
  const std::string text = read_all(path);
  return {text.begin(), text.end()};
}

const fs::path k_window_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

class Window : public ClientRunTest {
 protected:
  // Info level is needed because the test looks for an INFO record on stderr, and the automatic
  // dump is what lets the run end by itself.
  ProgramOptions options() const {
    ProgramOptions o = client_options();
    o.env["PELMORA_LOG"] = "info";
    o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
    return o;
  }
};

TEST_F(Window, an_automatic_dump_writes_the_world_and_the_screen_and_exits_0) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  const ProgramRun run = run_program(k_window_program, options(), root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::vector<test::LogLine> records = test::log_records(run.err);
  // The GPU record may stand anywhere in the log. Only its level, target, prefix and the Gl part
  // are fixed, as the adapter and driver names differ between machines.
  EXPECT_TRUE(std::any_of(records.begin(), records.end(), [](const test::LogLine& r) {
    return r.level == "INFO" && r.target == "kavra_app::boot" && r.message.starts_with("GPU: ") &&
           r.message.find(" via Gl, driver ") != std::string::npos;
  })) << run.err;

  const std::vector<fs::path> world = dumps("world");
  const std::vector<fs::path> screen = dumps("screen");
  // Exactly one dump of each kind, checked before [0] is used. The name comparison then cuts
  // "world" or "screen" plus one separator, 6 and 7 characters, leaving the shared rest.
  ASSERT_EQ(world.size(), 1u);
  ASSERT_EQ(screen.size(), 1u);
  // Both files of one dump carry the same time.
  EXPECT_EQ(world[0].filename().string().substr(6), screen[0].filename().string().substr(7));

  const auto world_png = kavra::test::decode_png(window_bytes(world[0]));
  ASSERT_TRUE(world_png) << world_png.error();
  EXPECT_EQ(world_png->width, 480u);
  EXPECT_EQ(world_png->height, 352u);
  const auto screen_png = kavra::test::decode_png(window_bytes(screen[0]));
  ASSERT_TRUE(screen_png) << screen_png.error();
  EXPECT_EQ(screen_png->width, 1280u);
  EXPECT_EQ(screen_png->height, 720u);
  // Byte 3 is the first pixel's alpha and each later one is 4 further on. ASSERT stops at the
  // first translucent pixel instead of reporting up to 921600 of them.
  for (std::size_t i = 3; i < screen_png->rgba.size(); i += 4) ASSERT_EQ(screen_png->rgba[i], 255);
  // A dump run never touches window.cfg.
  EXPECT_FALSE(fs::exists(root_ / "layouts" / "window.cfg"));
}

}  // namespace
}  // namespace kavra::e2e
