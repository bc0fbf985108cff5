// The market in the running program: against the fake game server, the market data (0xE4) and the
// offer list (0xE5) open the market window over the game, which the screen dump shows; the
// development words of PELMORA_AUTOOPEN preset its Sell tab or open the buy confirmation, which the
// display's screen shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display_capture.hpp"
#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The screen dumps of a run, in time order.
struct MarketScreens {
  std::vector<fs::path> screens;
  std::string err;
};

// Where the market window's points land on a screen dump or on the display's screen: the window is
// centred on the program's window, which is centred on the screen.
class MarketPixels {
 public:
  explicit MarketPixels(std::optional<Shot> shot) : shot_(std::move(shot)) {}
  explicit MarketPixels(const fs::path& png_file) : shot_(read_shot(png_file)) {}
  bool ok() const { return shot_.has_value(); }
  // The pixel at (dx, dy) from the window's top-left corner.
  Rgb at(int dx, int dy) const { return shot_->at(shot_->width / 2 - 490 + dx, shot_->height / 2 - 330 + dy); }

 private:
  std::optional<Shot> shot_;
};

// Points of the window (from its top-left corner): in the categories pane below its rows, and in
// the middle of the Buy tab below the offer rows (where the Sell tab has its depot pane).
constexpr int k_bottom = 640;
constexpr int k_categories_x = 80;
constexpr int k_middle_x = 250;
constexpr Rgb k_pane = {0x20, 0x20, 0x20};
constexpr Rgb k_window = {0x1c, 0x1c, 0x1c};

using ScreenCheck = std::function<bool(const MarketPixels&)>;

class MarketRun : public ClientRunTest {
 protected:
  // Logs in, dumps the screen, sends the market's two messages, then dumps the screen until a dump
  // shows what `shown` looks for (the frame that applies the messages may come a little later).
  MarketScreens run(std::optional<std::string> autoopen, const ScreenCheck& shown) {
    const PrivateDisplay display;
    if (display.name().empty()) return {};
    FakeKeyboard keyboard(display.name());
    if (!keyboard.ready()) return {};
    test::FakeGameServer game(demo_world());
    test::FakeLoginServer login(
        [&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display.name();
    o.env["PELMORA_LOG"] = "debug";
    for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;
    o.env["PELMORA_AUTOOPEN"] = autoopen;

    const fs::path err_path = root_ / "stderr.txt";
    const auto dump = [&](std::size_t n) {
      keyboard.tap("F10", 100ms);
      if (!wait_for_count(err_path, "frame dump ", n)) return false;
      const auto give_up = std::chrono::steady_clock::now() + 30s;
      while (dumps("screen").size() < n) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(50ms);
      }
      return true;
    };
    MarketScreens out;
    out.err = run_while(k_pelmora_test_key, o, root_, [&] {
      if (!wait_for_text(err_path, "entered world: ", 60s)) return;
      keyboard.point_at_centre();
      if (!dump(1)) return;
      send_market(game);
      if (!wait_for_count(err_path, "0x6A at ", 1)) return;
      // F10 held dumps every frame it reaches (a modal dialog takes the keyboard from the frame
      // after it opens): the newest dump is read until it shows what is looked for.
      keyboard.key("F10", true);
      const auto give_up = std::chrono::steady_clock::now() + 30s;
      while (std::chrono::steady_clock::now() < give_up) {
        std::vector<fs::path> screens = dumps("screen");
        std::ranges::sort(screens);
        if (screens.size() >= 2) {
          const MarketPixels last(screens.back());
          if (last.ok() && shown(last)) break;
        }
        std::this_thread::sleep_for(50ms);
      }
      keyboard.key("F10", false);
      game.close_connection();
    });
    out.screens = dumps("screen");
    std::ranges::sort(out.screens);
    return out;
  }

  // What the display showed once the market's messages were read.
  struct OnScreen {
    bool read = false;
    std::optional<Shot> shot;
    std::string err;
  };

  // Logs in and sends the market's two messages; once the log shows them read, reads the display's
  // screen until it shows what `shown` looks for. The program's own dump cannot be asked for here:
  // the buy confirmation is a modal dialog, which holds the keyboard, and F10 acts only while the UI
  // does not want it.
  OnScreen run_until_on_screen(std::string autoopen, const ScreenCheck& shown) {
    const PrivateDisplay display;
    if (display.name().empty()) return {};
    const DisplayCapture capture(display.name());
    if (!capture.ready()) return {};
    test::FakeGameServer game(demo_world());
    test::FakeLoginServer login(
        [&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display.name();
    o.env["PELMORA_LOG"] = "debug";
    for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;
    o.env["PELMORA_AUTOOPEN"] = autoopen;
    const fs::path err_path = root_ / "stderr.txt";
    OnScreen out;
    out.err = run_while(k_pelmora_test_key, o, root_, [&] {
      if (!wait_for_text(err_path, "entered world: ", 60s)) return;
      send_market(game);
      out.read = wait_for_count(err_path, "0x6A at ", 1);
      if (!out.read) return;
      // The frames that apply the messages and open the dialog come a little later.
      const auto give_up = std::chrono::steady_clock::now() + 30s;
      while (std::chrono::steady_clock::now() < give_up) {
        std::optional<Shot> now = capture.shot();
        if (now && shown(MarketPixels(now))) {
          out.shot = std::move(now);
          break;
        }
        std::this_thread::sleep_for(50ms);
      }
      game.close_connection();
    });
    return out;
  }

  // The market data and offers, then a marker the log names once they (sent before it) were read.
  static void send_market(test::FakeGameServer& game) {
    game.send(test::WireBuilder().u8(0xE4).raw(test::market_data_body()).take());
    game.send(test::WireBuilder().u8(0xE5).raw(test::market_offers_body()).take());
    test::WireBuilder marker;
    marker.u8(0x6A).pos(3, 3, 7);
    test::FakeMap::write_thing(marker, test::FakeItem{.id = 101, .count = std::nullopt});
    game.send(marker.take());
  }
};

TEST_F(MarketRun, TheServersMarketOpensOnTheBuyTab) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const MarketScreens run =
      this->run(std::nullopt, [](const MarketPixels& p) { return p.at(k_categories_x, k_bottom) == k_pane; });
  ASSERT_GE(run.screens.size(), 2u) << run.err;
  const MarketPixels before(run.screens.front());
  const MarketPixels after(run.screens.back());
  ASSERT_TRUE(before.ok() && after.ok());
  EXPECT_NE(before.at(k_categories_x, k_bottom), k_pane);
  EXPECT_EQ(after.at(k_categories_x, k_bottom), k_pane) << run.err;
  EXPECT_EQ(after.at(k_middle_x, k_bottom), k_window);
}

TEST_F(MarketRun, TheSellWordOpensTheSellTab) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const MarketScreens run =
      this->run("sell", [](const MarketPixels& p) { return p.at(k_middle_x, k_bottom) == k_pane; });
  ASSERT_GE(run.screens.size(), 2u) << run.err;
  const MarketPixels after(run.screens.back());
  ASSERT_TRUE(after.ok());
  // The depot pane reaches over where the Buy tab shows its offer table.
  EXPECT_EQ(after.at(k_categories_x, k_bottom), k_pane) << run.err;
  EXPECT_EQ(after.at(k_middle_x, k_bottom), k_pane);
}

TEST_F(MarketRun, TheSelectAndConfirmWordsOpenTheConfirmationOverTheScreen) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  // The Buy tab under the dialog's dimming backdrop: the pane's grey, about 45 % of it.
  const auto dimmed = [](const Rgb& c) { return c[0] == c[1] && c[1] == c[2] && c[0] > 0 && c[0] < k_pane[0]; };
  const OnScreen run = run_until_on_screen(
      "select confirm", [&](const MarketPixels& p) { return dimmed(p.at(k_categories_x, k_bottom)); });
  ASSERT_TRUE(run.read) << "the market's messages were not read: " << run.err;
  ASSERT_TRUE(run.shot.has_value()) << "the screen never showed the dimmed market: " << run.err;
  const MarketPixels after(run.shot);
  const Rgb pane = after.at(k_categories_x, k_bottom);
  EXPECT_EQ(pane[0], pane[1]);
  EXPECT_EQ(pane[1], pane[2]);
  EXPECT_GT(pane[0], 0);
  EXPECT_LT(pane[0], k_pane[0]) << run.err;
  // The window's own fill beside the pane lies under the same backdrop.
  const Rgb window = after.at(k_middle_x, k_bottom);
  EXPECT_EQ(window[0], window[1]);
  EXPECT_EQ(window[1], window[2]);
  EXPECT_LT(window[0], k_window[0]);
}

}  // namespace
}  // namespace kavra::e2e
