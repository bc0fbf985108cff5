// The lootbox window driven through the headless toolkit driver the way a frame runs it: the window
// and its answer carried out in the UI pass.
#include "app/commerce/lootbox_window.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

const Messages kWindowDone = {{0xF5}};

// Three cards of tiers 1, 3 and 5. The prize is an index, so 0 to 2 name a card, and from 3 on it
// lies outside the reel, which the window also has to cope with.
net::LootboxRoll reward(std::uint16_t prize, std::string text) {
  return net::LootboxRoll{.title = "Gilded box",
                          .reel = {{3031, 1, "Gold coin"}, {3043, 3, "Crystal coin"}, {2400, 5, "Magic sword"}},
                          .prize = prize,
                          .text = std::move(text)};
}

class LootboxWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      // The window's answer is carried out in the frame that gave it. Once that empties the
      // optional, later frames draw nothing. No icon lookup is passed, so the cards have no
      // pictures.
      if (opening) act_on_lootbox_window(show_lootbox_window(*opening, nullptr), opening, net.client());
    });
  }

  // Replaces whatever opening is held. Drawing it moves the phase from 0 to 1, so tests find the
  // roll already under way.
  void start(net::LootboxRoll roll) {
    opening = start_lootbox_opening(std::move(roll), std::chrono::system_clock::time_point{});
    driver.frame(2);
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  std::optional<LootboxOpening> opening;
};

TEST_F(LootboxWindow, RollsUntilSkippedThenShowsThePrizeAtOnce) {
  start(reward(1, "A rare find"));
  EXPECT_EQ(opening->phase, 1);
  EXPECT_TRUE(driver.has_widget("Opening..."));
  EXPECT_TRUE(driver.has_widget("Rolling..."));
  EXPECT_FALSE(driver.has_widget("Collect"));
  driver.click("Skip");
  EXPECT_TRUE(opening->skipped);
  EXPECT_TRUE(driver.has_widget("Your prize"));
  EXPECT_TRUE(driver.has_widget("YOU GOT"));
  EXPECT_TRUE(driver.has_widget("Crystal coin"));
  EXPECT_TRUE(driver.has_widget("Tier 3: A rare find"));
  EXPECT_TRUE(driver.has_widget("Collect"));
  EXPECT_FALSE(driver.has_widget("Skip"));
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(LootboxWindow, EndsOnItsOwnAfterSixSeconds) {
  start(reward(0, ""));
  // 362 frames are a little over 6 s at 60 frames a second. The prize has no text, so its line is
  // "Tier 1" without the colon.
  driver.frame(6 * 60 + 2);
  EXPECT_FALSE(opening->skipped);
  EXPECT_TRUE(driver.has_widget("Collect"));
  EXPECT_TRUE(driver.has_widget("Tier 1"));
}

TEST_F(LootboxWindow, EachWayOutSendsOneFinishingRequestAndDropsTheOpening) {
  struct Case {
    std::uint16_t prize;
    const char* button;
  };
  // Prize 2 is the last card, 3 the first index past the reel and 60000 far beyond it.
  for (const Case c : {Case{2, "Collect"}, Case{3, "Close"}, Case{2, "x"}, Case{60000, "x"}}) {
    start(reward(c.prize, "Shiny"));
    // Collect and Close appear once the roll has ended, so it is skipped first; the "x" rows close
    // the window in the middle of the roll. The string_view compares the characters, where two
    // const char* would compare addresses.
    if (std::string_view(c.button) != "x") driver.click("Skip");
    if (c.prize >= 3) {
      // Outside the reel: only the button, no prize texts.
      EXPECT_FALSE(driver.has_widget("YOU GOT")) << c.prize;
      EXPECT_FALSE(driver.has_widget("Collect")) << c.prize;
    }
    driver.click(c.button);
    EXPECT_FALSE(opening) << c.prize << " " << c.button;
    EXPECT_EQ(sent_messages(net), kWindowDone) << c.prize << " " << c.button;
    // The check above cleared the messages, so further frames show that the request is not sent a
    // second time.
    driver.frame(2);
    EXPECT_TRUE(sent_messages(net).empty());
  }
}

}  // namespace
}  // namespace kavra::app
