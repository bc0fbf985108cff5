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
#include "tests/render/builtin_test_codec.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::array<int, 3> at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  // Pixels of one colour in the bestiary grid of the window centred on the picture.
  int grid_pixels(std::array<int, 3> colour) const {
    const int left = width / 2 - 490;
    const int top = height / 2 - 330;
    int n = 0;
    for (int y = std::max(top + 134, 0); y < std::min(top + 604, height); ++y) {
      for (int x = std::max(left + 184, 0); x < std::min(left + 740, width); ++x) n += at(x, y) == colour ? 1 : 0;
    }
    return n;
  }
};

Png load(const fs::path& file) {
  const std::string bytes = read_all(file);
  const auto png = test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  if (!png) return {};
  return {static_cast<int>(png->width), static_cast<int>(png->height), png->rgba};
}

// The toolkit's buttons are blue over the windows' dark grey; the world around the player is green.
bool button_blue(const Png& png, int x, int y) {
  const std::array<int, 3> p = png.at(x, y);
  return p[2] >= p[0] + 40 && p[2] >= p[1] + 20;
}

// The menu bar's buttons along the window's bottom edge, left to right: their middles, found as the
// runs of columns whose top and bottom rows in the bar's band are button blue.
std::vector<std::array<int, 2>> menu_bar_buttons(const Png& png) {
  int top = png.height, bottom = -1;
  for (int y = png.height - 60; y < png.height; ++y) {
    for (int x = 0; x < png.width / 4; ++x) {
      if (button_blue(png, x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  std::vector<std::array<int, 2>> buttons;
  if (bottom < 0) return buttons;
  int start = -1;
  for (int x = 0; x <= png.width; ++x) {
    const bool blue = x < png.width && button_blue(png, x, top + 1) && button_blue(png, x, bottom - 1);
    if (blue && start < 0) start = x;
    if (!blue && start >= 0) {
      if (x - start >= 20) buttons.push_back({(start + x - 1) / 2, (top + bottom) / 2});
      start = -1;
    }
  }
  return buttons;
}

// The bar's buttons in order; "Chat" is the fifth and "Cyclopedia" the tenth.
constexpr std::size_t k_chat_button = 4;
constexpr std::size_t k_cyclopedia_button = 9;

// A card's resting fill; two cards of about 133 × 111 points cover far more than this.
constexpr std::array<int, 3> k_card{0x23, 0x23, 0x23};
constexpr int k_two_cards = 8000;

class CyclopediaRun : public ClientRunTest {
 protected:
  // The first new screen dump that passes `shows`, with F10 held while the program dumps frame
  // after frame; none when no such dump came.
  template <class Shows>
  std::optional<Png> wait_for_shot(FakeKeyboard& keyboard, Shows shows) {
    const std::size_t before = dumps("screen").size();
    keyboard.key("F10", true);
    std::optional<Png> found;
    std::size_t looked_at = before;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!found && std::chrono::steady_clock::now() < give_up) {
      std::vector<fs::path> screen = dumps("screen");
      std::ranges::sort(screen);
      // The newest dump may still be being written: it is read again on the next round.
      for (std::size_t n = looked_at; n < screen.size() && !found; ++n) {
        Png png = load(screen[n]);
        if (png.width == 0) break;
        looked_at = n + 1;
        if (shows(png)) found = std::move(png);
      }
      std::this_thread::sleep_for(20ms);
    }
    keyboard.key("F10", false);
    return found;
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
  const auto dump = [&](std::size_t n) {
    keyboard.tap("F10", 100ms);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (occurrences(err_path, "frame dump ") < n || dumps("screen").size() < n) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  };
  const auto latest = [&] {
    std::vector<fs::path> screen = dumps("screen");
    std::ranges::sort(screen);
    return screen.empty() ? Png{} : load(screen.back());
  };
  const std::vector<test::ByteVec> asked = {{0xFC, 0x00}, {0xFC, 0x01}, {0xFC, 0x09}};
  const auto cyclopedia_requests = [&] {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game.requests()) {
      if (!request.empty() && request[0] == 0xFC) seen.push_back(request);
    }
    return seen;
  };

  std::vector<test::ByteVec> requests;
  Png loading;
  std::optional<Png> grid;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (cyclopedia_requests().size() < asked.size() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    requests = cyclopedia_requests();
    keyboard.point_at_centre();
    std::size_t n = 1;
    if (!dump(n)) return;
    loading = latest();
    game.send(test::WireBuilder().u8(0xE1).raw(test::bestiary_list_body()).take());
    if (!wait_for_text(err_path, "bestiary: 2 entries", 30s)) return;
    // The frame that applies the list draws it in the next one: keys are pressed until a dump
    // shows the cards.
    for (int tries = 0; tries < 8 && !grid; ++tries) {
      keyboard.tap("Shift_L", 100ms);
      if (!dump(++n)) return;
      if (Png now = latest(); now.grid_pixels(k_card) > k_two_cards) grid = std::move(now);
    }
    game.close_connection();
  });

  EXPECT_EQ(requests, asked) << err;
  ASSERT_GT(loading.width, 0) << err;
  EXPECT_LT(loading.grid_pixels(k_card), k_two_cards) << "cards before the bestiary list arrived";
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
  std::optional<Png> grid;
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
    const std::optional<Png> world = wait_for_shot(pointer, [](const Png&) { return true; });
    if (!world) return;
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    const auto click_at = [&](std::array<int, 2> at) {
      pointer.point_at_centre();
      pointer.point_at(left + at[0], top + at[1]);
      pointer.click(100ms);
    };
    // The chat window lies over the bar's right part: a click on "Chat" brings the bar in front of
    // it (or closes it), after which the bar runs to the window's right edge.
    const std::vector<std::array<int, 2>> bar = menu_bar_buttons(*world);
    if (bar.size() <= k_chat_button) return;
    click_at(bar[k_chat_button]);
    const std::optional<Png> bar_in_front = wait_for_shot(pointer, [](const Png& png) {
      const std::vector<std::array<int, 2>> buttons = menu_bar_buttons(png);
      return buttons.size() > k_cyclopedia_button && buttons.back()[0] >= png.width - 60;
    });
    if (!bar_in_front) return;
    before_click = cyclopedia_requests();
    click_at(menu_bar_buttons(*bar_in_front)[k_cyclopedia_button]);
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (cyclopedia_requests().size() < asked.size() && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(20ms);
    }
    after_click = cyclopedia_requests();
    game.send(test::WireBuilder().u8(0xE1).raw(test::bestiary_list_body()).take());
    if (!wait_for_text(err_path, "bestiary: 2 entries", 30s)) return;
    grid = wait_for_shot(pointer, [](const Png& png) { return png.grid_pixels(k_card) > k_two_cards; });
    game.close_connection();
  });

  EXPECT_TRUE(before_click.empty()) << err;
  EXPECT_EQ(after_click, asked) << err;
  EXPECT_TRUE(grid) << "no dump showed the bestiary's cards\n" << err;
}

}  // namespace
}  // namespace kavra::e2e
