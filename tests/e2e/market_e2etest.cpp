// The market in the running program: against the fake game server, the market data (0xE4) and the
// offer list (0xE5) open the market window over the game, which the screen dump shows; the
// development words of PELMORA_AUTOOPEN preset its Sell tab or open the buy confirmation.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game_session_run.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

using Rgb = std::array<int, 3>;

// The screen dumps of a run, in time order, and what they show at points of the market window.
struct MarketScreens {
  std::vector<fs::path> screens;
  std::string err;
};

// Where the market window's points land on a screen dump: the window is centred on the screen.
class MarketPixels {
 public:
  explicit MarketPixels(const fs::path& png_file) {
    const std::string text = read_all(png_file);
    if (auto png = test::decode_png(std::vector<std::uint8_t>(text.begin(), text.end()))) image_ = std::move(*png);
  }
  bool ok() const { return image_.has_value(); }
  // The pixel at (dx, dy) from the window's top-left corner.
  Rgb at(int dx, int dy) const {
    const int left = static_cast<int>(image_->width) / 2 - 490;
    const int top = static_cast<int>(image_->height) / 2 - 330;
    const std::size_t i =
        (static_cast<std::size_t>(top + dy) * image_->width + static_cast<std::size_t>(left + dx)) * 4;
    return {image_->rgba[i], image_->rgba[i + 1], image_->rgba[i + 2]};
  }

 private:
  std::optional<test::DecodedPng> image_;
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

  // Logs in and sends the market's two messages; the program dumps its screen once, at a moment
  // fixed at its start (a modal dialog takes the keyboard, so F10 cannot ask for that dump).
  MarketScreens run_with_timed_dump(std::string autoopen) {
    const PrivateDisplay display;
    if (display.name().empty()) return {};
    test::FakeGameServer game(demo_world());
    test::FakeLoginServer login(
        [&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display.name();
    o.env["PELMORA_LOG"] = "debug";
    for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;
    o.env["PELMORA_AUTOOPEN"] = autoopen;
    o.env["KAVRA_AUTODUMP_MS"] = "20000";
    const fs::path err_path = root_ / "stderr.txt";
    MarketScreens out;
    out.err = run_while(k_pelmora_test_key, o, root_, [&] {
      if (!wait_for_text(err_path, "entered world: ", 60s)) return;
      send_market(game);
      if (!wait_for_count(err_path, "frame dump ", 1)) return;
      const auto give_up = std::chrono::steady_clock::now() + 30s;
      while (dumps("screen").empty() && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(50ms);
      game.close_connection();
    });
    out.screens = dumps("screen");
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
  const MarketScreens run = run_with_timed_dump("select confirm");
  ASSERT_EQ(run.screens.size(), 1u) << run.err;
  // The market's messages were read before the dump was taken.
  const std::size_t read = run.err.find("0x6A at ");
  ASSERT_NE(read, std::string::npos) << run.err;
  ASSERT_LT(read, run.err.find("frame dump ")) << "the dump came before the market: " << run.err;
  const MarketPixels after(run.screens.front());
  ASSERT_TRUE(after.ok());
  // The Buy tab under the dialog's dimming backdrop: the pane's grey, about 45 % of it.
  const Rgb dimmed = after.at(k_categories_x, k_bottom);
  EXPECT_EQ(dimmed[0], dimmed[1]);
  EXPECT_EQ(dimmed[1], dimmed[2]);
  EXPECT_GT(dimmed[0], 0);
  EXPECT_LT(dimmed[0], k_pane[0]) << run.err;
}

}  // namespace
}  // namespace kavra::e2e
