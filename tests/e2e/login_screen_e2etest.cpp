// The real program starts on the login screen: its screen dump shows the login panel's fill over
// the title art.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/screens/login_window.hpp"
#include "app/shell/window_setup.hpp"
#include "client_run_fixture.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_login_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

class LoginScreen : public ClientRunTest {};

TEST_F(LoginScreen, TheScreenDumpShowsThePanelFillOverTheTitleArt) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ProgramOptions options = client_options();
  options.env["PELMORA_LOG"] = "info";
  options.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const ProgramRun run = run_program(k_login_program, options, root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::vector<fs::path> screen = dumps("screen");
  ASSERT_EQ(screen.size(), 1u);
  const std::string bytes = read_all(screen[0]);
  const auto png = kavra::test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(png) << png.error();
  const float width = static_cast<float>(png->width);
  const float height = static_cast<float>(png->height);

  // A point of the panel's margin on its vertical middle, where only its fill lies.
  const auto centre = app::login_panel_centre(width, height);
  const int x = static_cast<int>(centre.x - 376.0f / 2.0f) + 9;
  const int y = static_cast<int>(centre.y);

  // The art's texel under that point, the art covering the screen as the window draws it. The
  // art weighs 10/255 in the blend, so the nearest texel is close enough.
  const app::RgbaImage art = app::decode_title_art();
  const float scale = std::max(width / static_cast<float>(art.width), height / static_cast<float>(art.height));
  const float left = (width - static_cast<float>(art.width) * scale) / 2.0f;
  const float top = (height - static_cast<float>(art.height) * scale) / 2.0f;
  const auto ax = static_cast<std::size_t>((static_cast<float>(x) + 0.5f - left) / scale);
  const auto ay = static_cast<std::size_t>((static_cast<float>(y) + 0.5f - top) / scale);
  const std::size_t art_at = (ay * art.width + ax) * 4;

  const std::size_t at = (static_cast<std::size_t>(y) * png->width + static_cast<std::size_t>(x)) * 4;
  const int fill[3] = {26, 19, 13};
  for (std::size_t c = 0; c < 3; ++c) {
    const double expected = fill[c] * 245.0 / 255.0 + art.pixels.at(art_at + c) * (10.0 / 255.0);
    EXPECT_NEAR(png->rgba.at(at + c), expected, 3.0) << "channel " << c;
  }
}

}  // namespace
}  // namespace kavra::e2e
