// The store in the running program: in a game session against the fake servers, the menu bar's
// "Store" asks the server for the store and the coin packages, and once the offers arrive the store
// window stands over the game view in the screen dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The demo world's grass, as the world pass draws it (a green well above its red and blue).
bool grass(const std::array<int, 3>& p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }

// The share of grass pixels in the middle of the window, where the store opens (820 × 560 around
// the centre).
double grass_share(const Shot& shot) {
  const int cx = shot.width / 2;
  const int cy = shot.height / 2;
  int seen = 0;
  int green = 0;
  for (int y = cy - 250; y < cy + 250; y += 4) {
    for (int x = cx - 380; x < cx + 380; x += 4) {
      ++seen;
      green += grass(shot.rgb(x, y)) ? 1 : 0;
    }
  }
  return static_cast<double>(green) / seen;
}

class StoreRun : public ScreenShotRun {};

TEST_F(StoreRun, TheMenuBarsStoreAsksForTheStoreAndItsOffersShowInTheDump) {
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
  const auto store_requests = [&] {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game.requests()) {
      if (!request.empty() && (request[0] == 0xFA || request[0] == 0xF1)) seen.push_back(request);
    }
    return seen;
  };
  std::optional<Shot> world;
  std::optional<Shot> store_shown;
  std::vector<test::ByteVec> requests;
  const std::string err = run_while(k_pelmora_test_key, o, root_, [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    pointer.point_at_centre();
    world = wait_for_shot(pointer, [](const Shot&) { return true; });
    if (!world) return;
    const int left = (pointer.screen_width() - world->width) / 2;
    const int top = (pointer.screen_height() - world->height) / 2;
    // The chat window lies over the bar's right end: a click on "Chat", the bar's fifth button,
    // brings the bar in front; "Store" is then the button before "Logout" at the right end.
    const std::vector<BarButton> bar = menu_bar_buttons(*world);
    if (bar.size() < 5) return;
    click_at(pointer, left, top, bar[4].middle());
    const std::optional<Shot> bar_in_front = wait_for_shot(pointer, [](const Shot& shot) {
      const std::vector<BarButton> buttons = menu_bar_buttons(shot);
      return buttons.size() >= 2 && buttons.back().right >= shot.width - 20;
    });
    if (!bar_in_front) return;
    const std::vector<BarButton> buttons = menu_bar_buttons(*bar_in_front);
    click_at(pointer, left, top, buttons[buttons.size() - 2].middle());

    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (store_requests().size() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::sleep_for(20ms);
    requests = store_requests();
    if (requests.size() < 2) return;

    // The offers, then a marker the log names once they (sent before it) were read.
    game.send(test::WireBuilder().u8(0xE9).raw(test::store_offers_body()).take());
    test::WireBuilder marker;
    marker.u8(0x6A).pos(3, 3, 7);
    test::FakeMap::write_thing(marker, test::FakeItem{.id = 101, .count = std::nullopt});
    game.send(marker.take());
    if (!wait_for_count(err_path, "0x6A at ", 1)) return;
    store_shown = wait_for_shot(pointer, [](const Shot& shot) { return grass_share(shot) < 0.05; });
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });

  ASSERT_TRUE(world) << err;
  EXPECT_GT(grass_share(*world), 0.5) << "the game view before the store";
  // The store request, then the coin packages' request (kind 0), nothing else of the store.
  ASSERT_EQ(requests.size(), 2u) << err;
  EXPECT_EQ(requests[0], test::ByteVec{0xFA});
  ASSERT_GE(requests[1].size(), 2u);
  EXPECT_EQ(requests[1][0], 0xF1);
  EXPECT_EQ(requests[1][1], 0x00);
  ASSERT_TRUE(store_shown) << "no dump showed the store over the game view\n" << err;
  EXPECT_EQ(err.find("unhandled opcode 0xE9"), std::string::npos) << err;
}

}  // namespace
}  // namespace kavra::e2e
