// The updater of the whole program: a variant built with the test root and release key runs
// "--check-update" and "--apply-staged" against a local HTTPS update server.

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "app/screens/login_window.hpp"
#include "app/screens/update_window.hpp"
#include "app/shell/window_setup.hpp"
#include "client_run_fixture.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/local_https_server.hpp"
#include "tests/support/test_ca.hpp"
#include "tests/support/test_release_key.hpp"
#include "tests/support/update_fixtures.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// Both paths are macros that must be string literals set when the test is built: the program under
// test, and the folder with the CA and release key files that the fixture loads.
const fs::path k_variant = KAVRA_UPDATE_VARIANT;
const fs::path k_trust = KAVRA_UPDATE_TEST_TRUST_DIR;
// Compared with the whole of stderr in one test and with only its end in another, so the closing
// newline is part of the text.
constexpr const char* k_update_no_url_line = "no update URL (client.cfg update= or PELMORA_UPDATE_URL)\n";

// An output stream does not create folders, so the parent is made first; a file already there is
// replaced.
void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Each test gets its own server, which serves one good release under /rel and one under /bad whose
// signature does not fit. The tests start the real program against it and judge it by exit code,
// output, log, files left behind and the paths the server was asked for.
class UpdateRun : public ClientRunTest {
 protected:
  UpdateRun() {
    fs::create_directories(root_ / "tmp");
    // The length is repeated as "40000 bytes" in the output that the check test expects, so the
    // two change together.
    installer_ = std::string(40000, 'i');
    manifest_ = test::manifest_text("0.9.6", "setup.exe", installer_);
    server_.route("/rel/manifest.txt", test::HttpReply::ok(manifest_));
    server_.route("/rel/manifest.txt.sig", test::HttpReply::ok(key_.signature_text(manifest_, true) + "\n"));
    server_.route("/rel/setup.exe", test::HttpReply::ok(installer_));
    server_.route("/bad/manifest.txt", test::HttpReply::ok(manifest_));
    // The signature is made with the right key but over a text one newline longer than the
    // manifest served, so only the match between the two can fail. No installer is routed here, as
    // the check is expected to stop before it.
    server_.route("/bad/manifest.txt.sig", test::HttpReply::ok(key_.signature_text(manifest_ + "\n")));
  }

  ProgramOptions options(std::vector<std::string> args, std::optional<std::string> url) const {
    ProgramOptions o = client_options();
    o.args = std::move(args);
    // An empty optional makes spawn_program remove the variable, so a URL set in the tester's own
    // environment cannot reach a run that is meant to have none.
    o.env["PELMORA_UPDATE_URL"] = std::move(url);
    o.env["PELMORA_LOG"] = "info";
    // A temporary folder of the run's own lets a test see whether a download was left behind.
    o.env["TMPDIR"] = (root_ / "tmp").string();
    return o;
  }

  // What the run logged, wherever the log went.
  std::string log_text(const ProgramRun& run) const {
    // A log file that does not exist reads as empty, so joining the two works wherever the lines
    // went.
    return run.err + read_all(root_ / "xdg" / "Pelmora Zoruvi" / "client.log");
  }

  // Members are initialised in the order they are declared: the CA must stay above the server,
  // whose certificate it issues.
  test::TestCa ca_ = test::TestCa::load(read_all(k_trust / "ca_cert.pem"), read_all(k_trust / "ca_key.pem"));
  test::TestReleaseKey key_ = test::TestReleaseKey::load(read_all(k_trust / "release_key.pem"));
  test::LocalHttpsServer server_{ca_.issue_server({}, {"127.0.0.1"})};
  std::string installer_;
  std::string manifest_;
};

TEST_F(UpdateRun, check_update_reports_and_exits_with_its_code) {
  ProgramRun none = run_program(k_variant, options({"--check-update"}, std::nullopt), root_);
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_EQ(none.err, k_update_no_url_line);
  EXPECT_EQ(none.out, "");

  ProgramRun ok = run_program(k_variant, options({"--check-update"}, server_.url("/rel/manifest.txt")), root_);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.out,
            "update check OK: manifest signed by the release key; setup.exe (40000 bytes) downloaded and "
            "matches its SHA-256; this client is 0.9.5, so it would update\n");
  EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
  const std::vector<std::string> fetched = server_.requests();
  EXPECT_EQ(fetched, (std::vector<std::string>{"/rel/manifest.txt", "/rel/manifest.txt.sig", "/rel/setup.exe"}));

  ProgramRun bad = run_program(k_variant, options({"--check-update"}, server_.url("/bad/manifest.txt")), root_);
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_TRUE(bad.err.ends_with("update check FAILED: manifest signature does not match the release key\n")) << bad.err;
  // The count runs over the whole test: three requests from the good check plus the manifest and
  // its signature from this one. A sixth would mean the installer was asked for despite the bad
  // signature.
  EXPECT_EQ(server_.requests().size(), 5u);
}

TEST_F(UpdateRun, a_staged_update_is_applied_before_the_check_mode_and_an_outside_folder_is_left_alone) {
  const fs::path inst = root_ / "inst";
  fs::create_directories(inst);
  // The program runs from a copy because the update changes the folder the executable stands in.
  fs::copy_file(k_variant, inst / "pelmora");
  write(inst / "pelmora.old", "previous");
  write(inst / "data" / "Kavra.spr", "old sprites");
  write(inst / ".update-0.9.6" / "data" / "Kavra.spr", "new sprites");
  write(inst / ".update-0.9.6" / "data" / "sub" / "extra.txt", "extra");
  // It has the same name as the real staged folder but lies beside the installation, so only its
  // location can get it refused.
  const fs::path outside = root_ / ".update-0.9.6";
  write(outside / "data" / "Kavra.spr", "planted");

  // With no URL the check mode ends the run with code 2, which shows that the program went on
  // after handling the staged folder.
  ProgramRun run = run_program(
      inst / "pelmora", options({"--apply-staged", (inst / ".update-0.9.6").string(), "--check-update"}, std::nullopt),
      root_);
  EXPECT_EQ(run.exit_code, 2) << run.err;
  EXPECT_TRUE(run.err.ends_with(k_update_no_url_line)) << run.err;
  EXPECT_EQ(read_all(inst / "data" / "Kavra.spr"), "new sprites");
  EXPECT_EQ(read_all(inst / "data" / "sub" / "extra.txt"), "extra");
  EXPECT_FALSE(fs::exists(inst / ".update-0.9.6"));
  EXPECT_FALSE(fs::exists(inst / "pelmora.old"));
  EXPECT_NE(log_text(run).find("staged update applied from " + (inst / ".update-0.9.6").string()), std::string::npos)
      << log_text(run);

  ProgramRun refused = run_program(
      inst / "pelmora", options({"--apply-staged", outside.string(), "--check-update"}, std::nullopt), root_);
  EXPECT_EQ(refused.exit_code, 2);
  EXPECT_EQ(read_all(outside / "data" / "Kavra.spr"), "planted");
  // Still the sprites from the first run, so the refused folder was not copied in.
  EXPECT_EQ(read_all(inst / "data" / "Kavra.spr"), "new sprites");
  EXPECT_NE(log_text(refused).find("--apply-staged ignored: " + outside.string() + " is not inside " + inst.string()),
            std::string::npos)
      << log_text(refused);
}

TEST_F(UpdateRun, a_newer_release_found_at_start_is_offered) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  // Started without waiting for its end, since the program stays open with its question; the loop
  // below watches the log instead.
  const pid_t pid = spawn_program(k_variant, options({}, server_.url("/rel/manifest.txt")), root_);
  ASSERT_NE(pid, 0);
  const std::string line = "client 0.9.5 is outdated (latest 0.9.6), asking";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  std::string seen;
  while (std::chrono::steady_clock::now() < deadline) {
    seen = read_all(root_ / "stderr.txt") + read_all(root_ / "xdg" / "Pelmora Zoruvi" / "client.log");
    if (seen.find(line) != std::string::npos) break;
    if (waitpid(pid, nullptr, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  EXPECT_NE(seen.find("INFO  kavra_app::updater] " + line), std::string::npos) << seen;
  // The installer is not fetched while the question is unanswered.
  EXPECT_EQ(server_.requests(), (std::vector<std::string>{"/rel/manifest.txt", "/rel/manifest.txt.sig"}));
}

TEST_F(UpdateRun, the_screen_dump_shows_the_update_panel_in_the_login_panels_place) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs a display (run under xvfb-run)";
  ProgramOptions o = options({}, server_.url("/rel/manifest.txt"));
  o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
  const ProgramRun run = run_program(k_variant, o, root_);
  ASSERT_FALSE(run.timed_out) << run.err;
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(log_text(run).find("INFO  kavra_app::updater] client 0.9.5 is outdated (latest 0.9.6), asking"),
            std::string::npos)
      << log_text(run);

  const std::vector<fs::path> screen = dumps("screen");
  ASSERT_EQ(screen.size(), 1u);
  const std::string bytes = read_all(screen[0]);
  const auto png = kavra::test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(png) << png.error();
  const float width = static_cast<float>(png->width);
  const float height = static_cast<float>(png->height);
  const auto centre = app::update_panel_centre(width, height);
  ASSERT_EQ(centre.x, app::login_panel_centre(width, height).x);

  // Down the panel's left margin from its middle: the panel's fill over the title art (as the
  // login run checks it), for a run of rows that ends well before the taller login panel's would.
  const app::RgbaImage art = app::decode_title_art();
  // The larger ratio makes the art cover the window, with the overflow cut equally on both sides.
  // Art of 1000 × 500 in an 800 × 600 window gives max(0.8, 1.2) = 1.2, so left is -200 and top is
  // 0.
  const float scale = std::max(width / static_cast<float>(art.width), height / static_cast<float>(art.height));
  const float left = (width - static_cast<float>(art.width) * scale) / 2.0f;
  const float top = (height - static_cast<float>(art.height) * scale) / 2.0f;
  // Nine pixels inside the left edge of a panel 376 wide: a centre at 400 gives 212 + 9 = 221.
  const auto x = static_cast<std::size_t>(centre.x - 376.0f / 2.0f) + 9;
  const auto filled = [&](std::size_t y) {
    // Maps the middle of a screen pixel back to the art pixel under it: x 221 with left -200 and
    // scale 1.2 gives 421.5 / 1.2, so column 351.
    const auto ax = static_cast<std::size_t>((static_cast<float>(x) + 0.5f - left) / scale);
    const auto ay = static_cast<std::size_t>((static_cast<float>(y) + 0.5f - top) / scale);
    const std::size_t art_at = (ay * art.width + ax) * 4;
    const std::size_t at = (y * png->width + x) * 4;
    const int fill[3] = {26, 19, 13};
    for (std::size_t c = 0; c < 3; ++c) {
      // The fill covers the art at 245/255, and the art shows through at 10/255. For red over an
      // art value of 200 that is 24.98 + 7.84 = 32.82, so 30 to 35 pass.
      const double expected = fill[c] * 245.0 / 255.0 + art.pixels.at(art_at + c) * (10.0 / 255.0);
      if (std::abs(png->rgba.at(at + c) - expected) > 3.0) return false;
    }
    return true;
  };
  std::size_t y = static_cast<std::size_t>(centre.y);
  ASSERT_TRUE(filled(y));
  while (y + 1 < png->height && filled(y + 1)) ++y;
  const float half_height = static_cast<float>(y) - centre.y;
  // The update panel is at most 170 points high (the checking panel less), the login panel about 236.
  EXPECT_GT(half_height, 30.0f);
  // Half of 170 is 85 and half of 236 is 118, so a limit of 100 tells the two panels apart.
  EXPECT_LT(half_height, 100.0f) << "the fill reaches " << half_height << " points below the middle";
}

}  // namespace
}  // namespace kavra::e2e
