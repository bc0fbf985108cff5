// Logging out in the real program: in a game session against the fake servers, the menu bar's
// "Logout" opens the confirmation, its "Yes" sends the logout request, and when the server closes
// the session the characters screen comes back and its list is fetched again from the login server.
// The buttons are found in the program's screen dumps and clicked through the X test extension.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/logged_in_world.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_pelmora_test_key = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// The toolkit's buttons are blue over the windows' dark grey; the world around the player is green.
bool button_blue(int r, int g, int b) { return b >= r + 40 && b >= g + 20; }

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  bool blue(int x, int y) const {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return button_blue(rgba[at], rgba[at + 1], rgba[at + 2]);
  }
};

struct Point {
  int x = 0;
  int y = 0;
};

// A button of the menu bar: its columns [left, right] and the middle row of the bar.
struct BarButton {
  int left = 0;
  int right = 0;
  int y = 0;
  Point middle() const { return Point{(left + right) / 2, y}; }
};

// The middle of the button-blue pixels inside [x0, x1) × [y0, y1) of the shot; none without any.
std::optional<Point> blue_middle(const Shot& shot, int x0, int y0, int x1, int y1) {
  int min_x = x1, min_y = y1, max_x = -1, max_y = -1;
  for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
      if (!shot.blue(x, y)) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (max_x < 0) return std::nullopt;
  return Point{(min_x + max_x) / 2, (min_y + max_y) / 2};
}

// The menu bar runs along the window's bottom edge with its buttons in a row ("HP/MP", "Skills",
// "Battle", "VIP", "Chat", ... and at the right end "Store" and "Logout"). The middles of its
// buttons from left to right: the runs of columns whose top and bottom rows in the bar's band are
// button blue.
std::vector<BarButton> menu_bar_buttons(const Shot& shot) {
  // The band: where the first buttons, in the window's bottom-left corner, are blue.
  int top = shot.height, bottom = -1;
  for (int y = shot.height - 60; y < shot.height; ++y) {
    for (int x = 0; x < shot.width / 4; ++x) {
      if (shot.blue(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  std::vector<BarButton> buttons;
  if (bottom < 0) return buttons;
  int start = -1;
  for (int x = 0; x <= shot.width; ++x) {
    // A button's colour fills its top and bottom rows, clear of its label.
    const bool blue = x < shot.width && shot.blue(x, top + 1) && shot.blue(x, bottom - 1);
    if (blue && start < 0) start = x;
    if (!blue && start >= 0) {
      // Narrow runs are window borders and the like, not buttons with a word on them.
      if (x - start >= 20) buttons.push_back(BarButton{start, x - 1, (top + bottom) / 2});
      start = -1;
    }
  }
  return buttons;
}

class Logout : public ClientRunTest {
 protected:
  // A click at a point of the window whose top-left corner is at (left, top) on the screen. The
  // pointer enters the window anew for each click (from the screen's corner, outside the centred
  // window), so that the window has the pointer when the button goes down.
  static void click_at(FakeKeyboard& pointer, int left, int top, const Point& at) {
    pointer.point_at_centre();
    pointer.point_at(left + at.x, top + at.y);
    pointer.click(100ms);
  }

  // The first new screen dump, written whole, that shows what `shows` looks for: F10 is held while
  // the program dumps frame after frame (it takes the key only in frames without a pointer press,
  // and a click's effect shows a frame or two later); none when no such dump came.
  template <class Shows>
  std::optional<Shot> wait_for_shot(FakeKeyboard& keyboard, Shows shows) {
    const std::size_t before = dumps("screen").size();
    keyboard.key("F10", true);
    std::optional<Shot> found;
    std::size_t looked_at = before;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!found && std::chrono::steady_clock::now() < give_up) {
      const std::vector<fs::path> screen = dumps("screen");
      // The newest dump may still be being written: it is read again on the next round.
      for (std::size_t n = looked_at; n < screen.size() && !found; ++n) {
        const std::string bytes = read_all(screen[n]);
        const auto png = test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (!png) break;
        looked_at = n + 1;
        Shot shot{static_cast<int>(png->width), static_cast<int>(png->height), png->rgba};
        if (shows(shot)) found = std::move(shot);
      }
      std::this_thread::sleep_for(20ms);
    }
    keyboard.key("F10", false);
    return found;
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
  std::optional<Point> logout_button;
  std::optional<Point> yes_button;
  bool logout_sent = false;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    pointer.point_at_centre();
    const std::optional<Shot> world = wait_for_shot(pointer, [](const Shot&) { return true; });
    if (!world) return;
    // The window is centred on the screen: its pixels map to the screen with this offset.
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    // The chat window lies over the bar's right end, where "Store" and "Logout" are: a click on
    // "Chat", the bar's fifth button, brings the bar in front of it (or closes it).
    const std::vector<BarButton> bar = menu_bar_buttons(*world);
    if (bar.size() < 5) return;
    click_at(pointer, left, top, bar[4].middle());
    // "Logout" ends the bar at the window's right edge.
    const auto bar_shows_logout = [](const Shot& shot) {
      const std::vector<BarButton> buttons = menu_bar_buttons(shot);
      return !buttons.empty() && buttons.back().right >= shot.width - 20;
    };
    const std::optional<Shot> bar_in_front = wait_for_shot(pointer, bar_shows_logout);
    if (!bar_in_front) return;
    logout_button = menu_bar_buttons(*bar_in_front).back().middle();
    click_at(pointer, left, top, *logout_button);

    // The confirmation sits in the middle of the window, "Yes" left of the centre under the question.
    const auto yes_in = [](const Shot& shot) {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      return blue_middle(shot, cx - 120, cy, cx - 2, cy + 60);
    };
    const std::optional<Shot> dialog =
        wait_for_shot(pointer, [&](const Shot& shot) { return yes_in(shot).has_value(); });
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
