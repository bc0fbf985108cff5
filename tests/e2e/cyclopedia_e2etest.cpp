// The cyclopedia in the running program: against the fake game server, the cyclopedia opened at the
// start, or by the menu bar's "Cyclopedia", asks for the bestiary, the kill tasks and the quest log,
// and once the bestiary list (0xE1) arrives its creature cards show in the screen dump where
// "Loading..." stood.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "display_session.hpp"
#include "game_session_run.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// Pixels of one colour in the bestiary grid of the window centred on the picture.
int grid_pixels(const Shot& shot, Rgb colour) {
  const int left = shot.width / 2 - 490;
  const int top = shot.height / 2 - 330;
  int n = 0;
  for (int y = std::max(top + 134, 0); y < std::min(top + 604, shot.height); ++y) {
    for (int x = std::max(left + 184, 0); x < std::min(left + 740, shot.width); ++x) {
      n += shot.at(x, y) == colour ? 1 : 0;
    }
  }
  return n;
}

// The bar's buttons in order; "Chat" is the fifth and "Cyclopedia" the tenth.
constexpr std::size_t k_chat_button = 4;
constexpr std::size_t k_cyclopedia_button = 9;

// A card's resting fill; two cards of about 133 × 111 points cover far more than this.
constexpr Rgb k_cyclopedia_card{0x23, 0x23, 0x23};
constexpr int k_two_cards = 8000;

class CyclopediaRun : public ClientRunTest {
 protected:
  ScreenDumps screen_dumps(FakeKeyboard& keyboard) const {
    return ScreenDumps(keyboard, root_ / "work" / "frame-dumps");
  }
};

TEST_F(CyclopediaRun, TheOpenedCyclopediaAsksForItsListsAndShowsTheBestiaryGrid) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard keyboard(display.name());
  if (!keyboard.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(demo_world());
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });

  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "debug";
  o.env["PELMORA_AUTOOPEN"] = "cyclopedia";
  for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;

  const fs::path err_path = root_ / "stderr.txt";
  ScreenDumps shots = screen_dumps(keyboard);
  const std::vector<test::ByteVec> asked = {{0xFC, 0x00}, {0xFC, 0x01}, {0xFC, 0x09}};
  const auto cyclopedia_requests = [&] {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game.requests()) {
      if (!request.empty() && request[0] == 0xFC) seen.push_back(request);
    }
    return seen;
  };

  std::vector<test::ByteVec> requests;
  std::optional<Shot> loading;
  std::optional<Shot> grid;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (cyclopedia_requests().size() < asked.size() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    requests = cyclopedia_requests();
    keyboard.point_at_centre();
    // The cyclopedia opened with the HUD's windows, waiting for its lists.
    loading = shots.until(hud_settled());
    if (!loading) return;
    game.send(test::WireBuilder().u8(0xE1).raw(test::bestiary_list_body()).take());
    if (!wait_for_text(err_path, "bestiary: 2 entries", 30s)) return;
    // The frame that applies the list draws it in a later one.
    grid = shots.until([](const Shot& shot) { return grid_pixels(shot, k_cyclopedia_card) > k_two_cards; });
    game.close_connection();
  });

  EXPECT_EQ(requests, asked) << err;
  ASSERT_TRUE(loading) << err;
  EXPECT_LT(grid_pixels(*loading, k_cyclopedia_card), k_two_cards) << "cards before the bestiary list arrived";
  EXPECT_TRUE(grid) << "no dump showed the bestiary's cards\n" << err;
  const std::size_t entered = err.find("entered world: ");
  const std::size_t listed = err.find("bestiary: 2 entries");
  ASSERT_NE(entered, std::string::npos) << err;
  EXPECT_NE(listed, std::string::npos) << err;
  EXPECT_LT(entered, listed) << err;
}

TEST_F(CyclopediaRun, CyclopediaInTheMenuBarOpensItAndAsksForItsLists) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard pointer(display.name());
  if (!pointer.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(demo_world());
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); });
  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "debug";
  for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;

  const fs::path err_path = root_ / "stderr.txt";
  const std::vector<test::ByteVec> asked = {{0xFC, 0x00}, {0xFC, 0x01}, {0xFC, 0x09}};
  std::vector<test::ByteVec> before_click;
  std::vector<test::ByteVec> after_click;
  std::optional<Shot> grid;
  ScreenDumps shots = screen_dumps(pointer);
  const auto cyclopedia_requests = [&] {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game.requests()) {
      if (!request.empty() && request[0] == 0xFC) seen.push_back(request);
    }
    return seen;
  };
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    pointer.point_at_centre();
    const std::optional<Shot> world = shots.until(hud_settled());
    if (!world) return;
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    const auto click_at = [&](const Box& at) {
      pointer.point_at_centre();
      pointer.point_at(left + at.middle_x(), top + at.middle_y());
      pointer.click(100ms);
    };
    // The chat window lies over the bar's right part: a click on "Chat" brings the bar in front of
    // it (or closes it), after which the bar runs to the window's right edge.
    const std::vector<Box> bar = menu_bar_row(*world);
    if (bar.size() <= k_chat_button) return;
    click_at(bar[k_chat_button]);
    // Dumps of frames from before the click may still come: the bar is looked at from the second
    // new dump on, when the program has taken the click.
    if (!shots.next() || !shots.next()) return;
    const std::optional<Shot> bar_in_front = shots.until([](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_row(shot);
      return buttons.size() > k_cyclopedia_button && buttons.back().middle_x() >= shot.width - 60 &&
             !any_held(shot, buttons);
    });
    if (!bar_in_front) return;
    before_click = cyclopedia_requests();
    click_at(menu_bar_row(*bar_in_front)[k_cyclopedia_button]);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (cyclopedia_requests().size() < asked.size() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    after_click = cyclopedia_requests();
    game.send(test::WireBuilder().u8(0xE1).raw(test::bestiary_list_body()).take());
    if (!wait_for_text(err_path, "bestiary: 2 entries", 30s)) return;
    grid = shots.until([](const Shot& shot) { return grid_pixels(shot, k_cyclopedia_card) > k_two_cards; });
    game.close_connection();
  });

  EXPECT_TRUE(before_click.empty()) << err;
  EXPECT_EQ(after_click, asked) << err;
  EXPECT_TRUE(grid) << "no dump showed the bestiary's cards\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
