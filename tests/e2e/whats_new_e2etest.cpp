// The real program, installed in a scratch folder: with PELMORA_SHOW_WHATS_NEW the "What's new"
// window lies in the middle of the first screen dump and the version record is left alone; a
// first run without it records the version and shows no window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/shell/window_setup.hpp"
#include "client_run_fixture.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_whats_new_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";

class WhatsNewRun : public ClientRunTest {
 protected:
  // A copy of the program with a "data" folder beside it: an installed client, whose per-user
  // folder is <root>/xdg/Pelmora Zoruvi.
  fs::path install() const {
    const fs::path bin = root_ / "installed";
    fs::create_directories(bin / "data");
    fs::copy_file(k_whats_new_program, bin / "pelmora", fs::copy_options::overwrite_existing);
    return bin / "pelmora";
  }
  fs::path user_dir() const { return root_ / "xdg" / "Pelmora Zoruvi"; }

  // Runs the installed client until its first automatic dump and returns, for the points down the
  // right margin of a panel centred on the screen (as wide as the window's), whether each shows the
  // panel's fill over the title art.
  std::vector<bool> run_and_look(bool show_every_release) {
    ProgramOptions options = client_options();
    options.env["PELMORA_LOG"] = "info";
    options.env["KAVRA_AUTO_DUMP_SECS"] = "1";
    if (show_every_release)
      options.env["PELMORA_SHOW_WHATS_NEW"] = "";
    else
      options.env["PELMORA_SHOW_WHATS_NEW"] = std::nullopt;
    fs::remove_all(root_ / "work" / "frame-dumps");
    const ProgramRun run = run_program(install(), options, root_);
    EXPECT_FALSE(run.timed_out) << run.err;
    EXPECT_EQ(run.exit_code, 0) << run.err;

    const std::vector<fs::path> screen = dumps("screen");
    if (screen.size() != 1u) {
      ADD_FAILURE() << "expected one screen dump, found " << screen.size();
      return {};
    }
    const std::string bytes = read_all(screen[0]);
    const auto png = kavra::test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (!png) {
      ADD_FAILURE() << png.error();
      return {};
    }
    const float width = static_cast<float>(png->width);
    const float height = static_cast<float>(png->height);
    const app::RgbaImage art = app::decode_title_art();
    const float scale = std::max(width / static_cast<float>(art.width), height / static_cast<float>(art.height));
    const float left = (width - static_cast<float>(art.width) * scale) / 2.0f;
    const float top = (height - static_cast<float>(art.height) * scale) / 2.0f;
    // The panel is 460 points of body and 18 of margin each side: 9 points inside its right edge
    // lies only its fill, at alpha 245 over the art. The art weighs 10/255, so its nearest texel
    // will do, with a little room where the art changes fast; without the panel the art alone is
    // far from the fill.
    const auto x = static_cast<std::size_t>(width / 2.0f + 230.0f + 9.0f);
    std::vector<bool> filled;
    for (float dy : {-60.0f, -30.0f, 0.0f, 30.0f, 60.0f}) {
      const auto y = static_cast<std::size_t>(height / 2.0f + dy);
      const auto ax = static_cast<std::size_t>((static_cast<float>(x) + 0.5f - left) / scale);
      const auto ay = static_cast<std::size_t>((static_cast<float>(y) + 0.5f - top) / scale);
      const std::size_t art_at = (ay * art.width + ax) * 4;
      const std::size_t at = (y * png->width + x) * 4;
      const int fill[3] = {26, 19, 13};
      bool near = true;
      for (std::size_t c = 0; c < 3; ++c) {
        const double expected = fill[c] * 245.0 / 255.0 + art.pixels.at(art_at + c) * (10.0 / 255.0);
        near = near && std::abs(png->rgba.at(at + c) - expected) <= 6.0;
      }
      filled.push_back(near);
    }
    return filled;
  }
};

TEST_F(WhatsNewRun, TheSwitchShowsTheWindowAndAFirstRunRecordsTheVersionWithout) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  fs::create_directories(user_dir());
  std::ofstream(user_dir() / "last_version.txt", std::ios::binary) << "0.9.5";
  EXPECT_EQ(run_and_look(true), std::vector<bool>(5, true));
  EXPECT_EQ(read_all(user_dir() / "last_version.txt"), "0.9.5");

  // A fresh installation: nothing shown, the version recorded.
  fs::remove_all(user_dir());
  EXPECT_EQ(run_and_look(false), std::vector<bool>(5, false));
  EXPECT_EQ(read_all(user_dir() / "last_version.txt"), "0.9.5");
}

}  // namespace
}  // namespace kavra::e2e
