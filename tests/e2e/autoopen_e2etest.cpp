// The start-up switch PELMORA_AUTOOPEN in the running program, against the fake servers: on
// entering the world "cyclopedia tasks" opens the cyclopedia on its Tasks tab with its three
// requests, and the kill-task list (0xE2) fills the tab's cards in a later dump; "forge guild" asks
// for the forge and for the guild; "hint hintwindow" shows the two demonstration hints in the
// hints window.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "default_view.hpp"
#include "game_session_run.hpp"
#include "screen_shots.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/family_messages.hpp"

namespace kavra::e2e {
namespace {

using namespace std::chrono_literals;

// Pixels of `colour` in the cyclopedia's card area: the window (980 × 660) is centred on the
// screen, the Tasks tab's cards run from 54 points in on either side and from 220 points below the
// window's top to 40 points above its bottom.
int card_area_pixels(const Shot& shot, const Rgb& colour) {
  const int left = shot.width / 2 - 490;
  const int top = shot.height / 2 - 330;
  int n = 0;
  for (int y = std::max(top + 220, 0); y < std::min(top + 620, shot.height); ++y) {
    for (int x = std::max(left + 54, 0); x < std::min(left + 926, shot.width); ++x) n += shot.at(x, y) == colour;
  }
  return n;
}

// A task card's resting fill; one card of about 166 × 400 points covers far more than this.
constexpr Rgb k_card{0x23, 0x23, 0x23};
constexpr int k_one_card = 20000;

// The hint titles' pale gold, in the hints window below the hint button (default_view.hpp).
int hint_title_pixels(const Shot& shot) {
  int n = 0;
  for (int y = 72; y < std::min(400, shot.height); ++y) {
    for (int x = k_hint_button_right - 340; x < std::min(k_hint_button_right + 8, shot.width); ++x) {
      n += near(shot.at(x, y), {0xe8, 0xd9, 0xa0}, 12);
    }
  }
  return n;
}

class AutoOpenRun : public GameSessionRun {
 protected:
  // The requests the game server saw that begin with `head`, in order.
  std::vector<test::ByteVec> requests_starting(std::uint8_t head) const {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game_->requests()) {
      if (!request.empty() && request[0] == head) seen.push_back(request);
    }
    return seen;
  }

  // Waits up to 30 s for `done` to hold.
  template <class Done>
  static bool wait_until(Done done) {
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }
};

TEST_F(AutoOpenRun, CyclopediaTasksOpensTheTasksTabWhichTheKillTaskListFills) {
  start_servers();
  ProgramOptions o = session_options("debug");
  o.env["PELMORA_AUTOOPEN"] = "cyclopedia tasks";
  const std::vector<test::ByteVec> asked = {{0xFC, 0x00}, {0xFC, 0x01}, {0xFC, 0x09}};
  std::vector<test::ByteVec> requests;
  std::optional<Shot> before;
  std::optional<Shot> filled;
  const std::string err = run_session(o, [&] {
    if (!wait_for_text(err_path(), "entered world: ", 120s)) return;
    wait_until([&] { return requests_starting(0xFC).size() >= asked.size(); });
    requests = requests_starting(0xFC);
    keyboard_->point_at_centre();
    ScreenDumps shots(*keyboard_, root_ / "work" / "frame-dumps");
    before = shots.until(hud_settled());
    game_->send(test::WireBuilder().u8(0xE2).raw(test::kill_tasks_body(0)).take());
    if (!wait_for_text(err_path(), "kill tasks: 1 tasks", 30s)) return;
    filled = shots.until([](const Shot& shot) { return card_area_pixels(shot, k_card) > k_one_card; });
    game_->close_connection();
  });

  EXPECT_EQ(requests, asked) << err;
  ASSERT_TRUE(before) << err;
  EXPECT_LT(card_area_pixels(*before, k_card), k_one_card) << "a card before the kill-task list arrived";
  EXPECT_TRUE(filled) << "no dump showed the task's card\n" << err;
  const std::size_t entered = err.find("entered world: ");
  const std::size_t listed = err.find("kill tasks: 1 tasks");
  ASSERT_NE(entered, std::string::npos) << err;
  ASSERT_NE(listed, std::string::npos) << err;
  EXPECT_LT(entered, listed) << err;
}

TEST_F(AutoOpenRun, ForgeGuildAsksForTheForgeAndTheGuild) {
  start_servers();
  ProgramOptions o = session_options("debug");
  o.env["PELMORA_AUTOOPEN"] = "forge guild";
  std::vector<test::ByteVec> forge;
  std::vector<test::ByteVec> guild;
  const std::string err = run_session(o, [&] {
    if (!wait_for_text(err_path(), "entered world: ", 120s)) return;
    wait_until([&] { return !requests_starting(0xF4).empty() && !requests_starting(0xF9).empty(); });
    forge = requests_starting(0xF4);
    guild = requests_starting(0xF9);
    game_->close_connection();
  });

  // Action 0, option 0, no items: the forge itself; then the guild's first request.
  EXPECT_EQ(forge, (std::vector<test::ByteVec>{{0xF4, 0x00, 0x00, 0x00}})) << err;
  EXPECT_EQ(guild, (std::vector<test::ByteVec>{{0xF9, 0x00}})) << err;
}

// The hint button's accent at its place in the default layout (default_view.hpp), which both words
// show.
int hint_button_pixels(const Shot& shot) {
  int n = 0;
  for (int y = k_hint_button_top - 8; y < std::min(k_hint_button_bottom + 10, shot.height); ++y) {
    for (int x = k_hint_button_left - 10; x < std::min(k_hint_button_right + 8, shot.width); ++x) {
      const Rgb c = shot.at(x, y);
      n += c[0] > 200 && c[1] > 140 && c[1] < 215 && c[2] < 100;
    }
  }
  return n;
}

TEST_F(AutoOpenRun, HintwindowShowsTheDemonstrationHintsInTheHintsWindowAndHintAloneDoesNot) {
  struct Case {
    const char* words;
    bool window;
  };
  for (const Case& c : std::vector<Case>{{"hint", false}, {"hint hintwindow", true}}) {
    SCOPED_TRACE(c.words);
    start_servers();
    ProgramOptions o = session_options("debug");
    o.env["PELMORA_AUTOOPEN"] = c.words;
    std::optional<Shot> shown;
    const std::string err = run_session(o, [&] {
      if (!wait_for_text(err_path(), "entered world: ", 120s)) return;
      keyboard_->point_at_centre();
      ScreenDumps shots(*keyboard_, root_ / "work" / "frame-dumps");
      shown = shots.until([&c](const Shot& shot) {
        return hint_button_pixels(shot) > 10 && (!c.window || hint_title_pixels(shot) > 40);
      });
      game_->close_connection();
    });
    ASSERT_TRUE(shown) << "no dump showed the hint button (and the window's titles)\n" << err;
    if (!c.window) {
      EXPECT_EQ(hint_title_pixels(*shown), 0);
    }
  }
}

}  // namespace
}  // namespace kavra::e2e
