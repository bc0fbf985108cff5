// The lootbox opening's state: the reel's stop offset, progress and geometry, and the events and
// answers that start and finish openings.
#include "app/commerce/lootbox_state.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/event_names.hpp"

namespace kavra::app {
namespace {

using std::chrono::nanoseconds;
using std::chrono::system_clock;

const Messages kDone = {{0xF5}};

// Builds a reel whose card k has item 3000 + k and a tier that cycles through 0 to 5. The prize is
// an index into the reel, not an item id, and is not checked against the number of entries.
net::LootboxRoll roll(std::uint16_t prize, std::size_t entries = 5) {
  net::LootboxRoll reward{.title = "Gilded box", .reel = {}, .prize = prize, .text = "A rare find"};
  for (std::size_t k = 0; k < entries; ++k) {
    reward.reel.push_back({static_cast<std::uint16_t>(3000 + k), static_cast<std::uint8_t>(k % 6), "Prize"});
  }
  return reward;
}

// Passes nanoseconds to the clock's time point unconverted, so it relies on a system_clock that
// ticks in nanoseconds.
system_clock::time_point at_ns(long long ns) { return system_clock::time_point(nanoseconds(ns)); }

TEST(LootboxState, ReelOffsetComesFromTheSubSecondNanosecondsAndStaysWithinBounds) {
  struct Case {
    long long ns;
    float offset;
  };
  // The offset repeats every 10,000 ns and runs linearly from -30.8 to just under 30.8: 9,999
  // gives (2 × 0.9999 - 1) × 30.8 = 30.79384. Whole seconds make no difference, and a time before
  // the epoch counts as 0.
  for (const Case c : {Case{0, -30.8f}, Case{5'000, 0.0f}, Case{1'000'005'000, 0.0f}, Case{9'999, 30.79384f},
                       Case{1'700'000'000'123'405'000, 0.0f}, Case{-1'000, -30.8f}}) {
    EXPECT_NEAR(lootbox_reel_offset(at_ns(c.ns)), c.offset, 1e-3f) << c.ns;
  }
  // 997 shares no factor with 10,000, so the steps keep landing on new remainders instead of
  // repeating a few. The small tolerance allows for float rounding.
  for (long long ns = 0; ns < 3'000'000; ns += 997) {
    const float offset = lootbox_reel_offset(at_ns(ns));
    ASSERT_GE(offset, -30.8f - 1e-4f) << ns;
    ASSERT_LE(offset, 30.8f + 1e-4f) << ns;
  }
}

TEST(LootboxState, StartsNotShownAndNotSkipped) {
  const LootboxOpening opening = start_lootbox_opening(roll(2), at_ns(7'500));
  EXPECT_EQ(opening.phase, 0);
  EXPECT_FALSE(opening.skipped);
  EXPECT_EQ(opening.reward, roll(2));
  // 7,500 ns is three quarters of the way through the range, so (2 × 0.75 - 1) × 30.8 = 15.4.
  EXPECT_NEAR(opening.reel_offset, 15.4f, 1e-4f);
}

TEST(LootboxState, ProgressRunsOverSixSecondsAndJumpsToTheEndWhenSkipped) {
  LootboxOpening opening = start_lootbox_opening(roll(1), at_ns(0));
  opening.start_time = 10.0;
  EXPECT_EQ(lootbox_progress(opening, 9.0), 0.0f);
  // Three of the six seconds have passed. Times before the start or after the end are held at 0
  // and 1.
  EXPECT_EQ(lootbox_progress(opening, 13.0), 0.5f);
  EXPECT_EQ(lootbox_progress(opening, 16.0), 1.0f);
  EXPECT_EQ(lootbox_progress(opening, 40.0), 1.0f);
  // Skipping overrides the clock: at the very start time the progress is already 1.
  opening.skipped = true;
  EXPECT_EQ(lootbox_progress(opening, 10.0), 1.0f);
}

TEST(LootboxState, CardsSlideWithTheEaseAndTheWonCardStopsOffsetLeftOfTheMarker) {
  struct Case {
    std::uint16_t prize;
    float offset;
    float progress;
    std::size_t card;
    float centre;
  };
  constexpr float kMid = 400.0f;
  // A card's centre is the middle + 98 × card - e × (98 × prize + offset), with e = 1 - (1 - p)⁴.
  // In the last row that is 400 - 0.9375 × 206 = 206.875. A positive offset stops the won card
  // left of the marker, a negative one right of it.
  for (const Case c : {
           Case{3, 12.0f, 0.0f, 0, kMid},  // at rest: card k at 98k
           Case{3, 12.0f, 0.0f, 2, kMid + 196.0f},
           Case{3, 12.0f, 1.0f, 3, kMid - 12.0f},                       // the won card, offset left of the marker
           Case{3, 0.0f, 1.0f, 3, kMid},                                // no offset: dead centre
           Case{3, -20.5f, 1.0f, 4, kMid + 98.0f + 20.5f},              // its neighbour one card right
           Case{2, 10.0f, 0.5f, 0, kMid - 0.9375f * (196.0f + 10.0f)},  // e = 1 − 0.5⁴
       }) {
    LootboxOpening opening = start_lootbox_opening(roll(c.prize), at_ns(0));
    opening.reel_offset = c.offset;
    EXPECT_NEAR(lootbox_card_centre_x(kMid, c.card, opening, c.progress), c.centre, 1e-3f)
        << "prize " << c.prize << " card " << c.card << " p " << c.progress;
  }
}

TEST(LootboxState, ANewRewardReplacesTheHeldOneSilentlyAndClosingFinishesIt) {
  test::RecordingNetClient net;
  std::optional<LootboxOpening> opening;
  apply_lootbox_event(opening, net::ev::LootboxReward{roll(1)}, net.client(), at_ns(0));
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->reward.prize, 1);
  EXPECT_TRUE(sent_messages(net).empty());

  // A second reward while the first is held takes its place and starts over; nothing is sent.
  opening->phase = 1;
  apply_lootbox_event(opening, net::ev::LootboxReward{roll(4)}, net.client(), at_ns(0));
  EXPECT_TRUE(sent_messages(net).empty());
  ASSERT_TRUE(opening);
  EXPECT_EQ(opening->reward.prize, 4);
  EXPECT_EQ(opening->phase, 0);

  // The flag is the window's answer: true keeps the opening and sends nothing, while false sends
  // the finishing request and drops it.
  act_on_lootbox_window(true, opening, net.client());
  EXPECT_TRUE(opening);
  EXPECT_TRUE(sent_messages(net).empty());
  act_on_lootbox_window(false, opening, net.client());
  EXPECT_FALSE(opening);
  EXPECT_EQ(sent_messages(net), kDone);
}

TEST(LootboxState, EnteringTheWorldOrLosingTheSessionDropsTheOpeningSilently) {
  // Unlike a closed window, these two events drop the opening without the finishing request.
  const std::vector<net::NetEventPayload> events = {net::ev::EnteredWorld{}, net::ev::Disconnected{}};
  for (const net::NetEventPayload& event : events) {
    test::RecordingNetClient net;
    std::optional<LootboxOpening> opening = start_lootbox_opening(roll(1), at_ns(0));
    apply_lootbox_event(opening, event, net.client(), at_ns(0));
    EXPECT_FALSE(opening) << test::event_name(event);
    EXPECT_TRUE(sent_messages(net).empty());
  }
  test::RecordingNetClient net;
  std::optional<LootboxOpening> opening = start_lootbox_opening(roll(1), at_ns(0));
  // An unrelated event must leave the opening alone.
  apply_lootbox_event(opening, net::ev::HintRemoved{3}, net.client(), at_ns(0));
  EXPECT_TRUE(opening);
}

}  // namespace
}  // namespace kavra::app
