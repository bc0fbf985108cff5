// Logging out in the real program: in a game session against the fake servers, the menu bar's
// "Logout" opens the confirmation, its "Yes" sends the logout request, and when the server closes
// the session the characters screen comes back and its list is fetched again from the login server.
// The buttons are found in the program's screen dumps and clicked through the X test extension.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "screen_shots.hpp"
#include "tests/support/logged_in_world.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_logout_program = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

class Logout : public ClientRunTest {
 protected:
  // A click on a button of the window whose top-left corner is at (left, top) on the screen. The
  // pointer enters the window anew for each click (from the screen's corner, outside the centred
  // window), so that the window has the pointer when the button goes down.
  static void click_at(FakeKeyboard& pointer, int left, int top, const Box& button) {
    pointer.point_at_centre();
    pointer.point_at(left + button.middle_x(), top + button.middle_y());
    pointer.click(100ms);
  }

  ScreenDumps screen_dumps(FakeKeyboard& keyboard) const {
    return ScreenDumps(keyboard, root_ / "work" / "frame-dumps");
  }
};

TEST_F(Logout, yes_on_the_confirmation_logs_out_and_the_characters_screen_fetches_its_list_again) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
  const PrivateDisplay display;
  ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
  FakeKeyboard pointer(display.name());
  if (!pointer.ready()) GTEST_SKIP() << "no X test extension";

  test::FakeGameServer game(test::demo_world_options());
  test::FakeLoginServer login([&](const test::LoginRequestSeen&) { return test::single_character_reply(game.port()); },
                              std::chrono::seconds(120));

  ProgramOptions o = client_options();
  o.env["DISPLAY"] = display.name();
  o.env["PELMORA_LOG"] = "info";
  for (auto& [name, value] : test::automatic_login_env(login.port())) o.env[name] = value;

  const fs::path err_path = root_ / "stderr.txt";
  std::optional<Box> logout_button;
  std::optional<Box> yes_button;
  ScreenDumps shots = screen_dumps(pointer);
  bool logout_sent = false;
  const std::string err = run_while(k_logout_program, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    pointer.point_at_centre();
    const std::optional<Shot> world = shots.until(hud_settled());
    if (!world) return;
    // The window is centred on the screen: its pixels map to the screen with this offset.
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    // The chat window lies over the bar's right end, where "Store" and "Logout" are: a click on
    // "Chat", the bar's fifth button, brings the bar in front of it (or closes it).
    const std::vector<Box> bar = menu_bar_row(*world);
    if (bar.size() < 5) return;
    click_at(pointer, left, top, bar[4]);
    // Dumps of frames from before the click may still come: the bar is looked at from the second
    // new dump on, when the program has taken the click.
    if (!shots.next() || !shots.next()) return;
    // "Logout" ends the bar at the window's right edge.
    const auto bar_shows_logout = [](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_row(shot);
      return !buttons.empty() && buttons.back().x1 >= shot.width - 20 && !any_held(shot, buttons);
    };
    const std::optional<Shot> bar_in_front = shots.until(bar_shows_logout);
    if (!bar_in_front) return;
    logout_button = menu_bar_row(*bar_in_front).back();
    click_at(pointer, left, top, *logout_button);

    // The confirmation sits in the middle of the window, "Yes" left of the centre under the question.
    const auto yes_in = [](const Shot& shot) {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      return button_in(shot, cx - 120, cy, cx - 2, cy + 60);
    };
    const std::optional<Shot> dialog = shots.until([&](const Shot& shot) { return yes_in(shot).has_value(); });
    if (!dialog) return;
    yes_button = yes_in(*dialog);
    click_at(pointer, left, top, *yes_button);

    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!logout_sent && std::chrono::steady_clock::now() < give_up) {
      for (const test::ByteVec& request : game.requests()) logout_sent = logout_sent || request == test::ByteVec{0x14};
      std::this_thread::sleep_for(20ms);
    }
    if (!logout_sent) return;
    game.close_connection();
    if (!wait_for_text(err_path, "left the game for the characters screen: ", 30s)) return;
    login.wait_for_requests(2, 30s);
  });
  ASSERT_TRUE(logout_button) << "no menu bar in the dumps\n" << err;
  ASSERT_TRUE(yes_button) << "no confirmation button in the dump after the click on Logout\n" << err;
  EXPECT_TRUE(logout_sent) << err;

  const std::vector<std::string> road = {
      "entered world: player_id=268435456 position=Position { x: 5, y: 5, z: 7 }",
      "game session ended: ",
      "left the game for the characters screen: ",
  };
  std::size_t at = 0;
  for (const std::string& line : road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }
  EXPECT_EQ(err.find("left the game for the login screen"), std::string::npos) << err;

  // The logout request went out once; the login server saw the log-in and one list refresh, both
  // for the account.
  int logouts = 0;
  for (const test::ByteVec& request : game.requests()) logouts += request == test::ByteVec{0x14} ? 1 : 0;
  EXPECT_EQ(logouts, 1);
  const std::vector<test::LoginRequestSeen> requests = login.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].marker, requests[0].marker);
}

}  // namespace
}  // namespace kavra::e2e
