// The frame's helpers: moving things with the move-count prompt, the request lists of the
// cyclopedia, the tile a click reaches, step glides, speech groups and new window places.
#include "app/frame/frame_helpers.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "tests/app/frame/picking_fixture.hpp"
#include "tests/support/forge_holding.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

using core::Position;
using net::ItemLocation;

// Checks the frame's helpers for moving things, sending requests, resolving clicks, grouping
// speech and placing windows. PickingWorld supplies a small map with its thing types, and
// RecordingNetClient keeps the commands so a test can look at what was sent. take_sent also
// empties that record, so each check sees what was sent since the previous one. The MoveThing
// tests share one prompt across several moves, which makes the order of their calls part of the
// test.
class MoveThing : public ::testing::Test {
 protected:
  testing::PickingWorld w;
  test::RecordingNetClient net;
  std::optional<MoveCountPrompt> prompt;
  const ItemLocation from = ItemLocation::container(0, 3);
  const ItemLocation to = ItemLocation::inventory(5);

  // Makes 150 the stackable type; 151 is left as it is and serves as the type that does not stack.
  void SetUp() override { w.type(150).stackable = true; }
  void move(std::uint16_t id, std::uint8_t count, const ForgeState* forge = nullptr) {
    move_thing(net.client(), forge, w.things, prompt, true, from, to, id, count);
  }
};

TEST_F(MoveThing, ASingleThingMovesAtOnce) {
  move(150, 1);
  const auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& command = std::get<net::cmd::MoveThing>(sent[0]);
  EXPECT_EQ(command.from, from);
  EXPECT_EQ(command.to, to);
  EXPECT_EQ(command.item_id, 150);
  EXPECT_EQ(command.count, 1);
  EXPECT_EQ(prompt, std::nullopt);
}

TEST_F(MoveThing, AStackOpensThePromptAndWhileItIsOpenOnlySingleThingsMove) {
  move(150, 100);
  EXPECT_TRUE(net.take_sent().empty());
  // The prompt opens with the whole stack of 100 already entered as its text.
  const MoveCountPrompt opened{"100", from, to, 150, 0, 100, 100};
  EXPECT_EQ(prompt, opened);

  // A second stack is neither sent nor put in place of the prompt, which still describes the first
  // move.
  move(150, 30);
  EXPECT_TRUE(net.take_sent().empty());
  EXPECT_EQ(prompt, opened);
  move(150, 1);
  EXPECT_EQ(net.take_sent().size(), 1u);
  // A stack of a non-stackable type moves at once.
  move(151, 5);
  EXPECT_EQ(net.take_sent().size(), 1u);
}

TEST_F(MoveThing, NothingMovesFromOrIntoTheForge) {
  ForgeState forge;
  // The source is tried first, then the target; the single check below covers both moves.
  forge = test::forge_holding({from});
  move(150, 1, &forge);
  forge = test::forge_holding({to});
  move(150, 1, &forge);
  EXPECT_TRUE(net.take_sent().empty());
  // The forge holds something again, but in a slot that takes no part in the move, so a forge in
  // use does not block moves in general.
  forge = test::forge_holding({ItemLocation::inventory(9)});
  move(150, 1, &forge);
  EXPECT_EQ(net.take_sent().size(), 1u);
}

TEST(CyclopediaRequests, KindNineIsDroppedAndKindTenGoesOutAsNine) {
  test::RecordingNetClient net;
  std::vector<CyclopediaRequest> requests = {{0, net::cyclopedia_query::ListBestiary{}, std::nullopt, std::nullopt},
                                             {9, net::cyclopedia_query::ListQuests{}, std::nullopt, std::nullopt},
                                             {10, net::cyclopedia_query::ListQuests{}, std::nullopt, std::nullopt}};
  send_cyclopedia_requests(net.client(), requests);
  // The list is emptied completely, including the request that was dropped and not sent.
  EXPECT_TRUE(requests.empty());
  const auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<net::cmd::CyclopediaRequest>(sent[0]).request.index(), 0u);
  EXPECT_EQ(std::get<net::cmd::CyclopediaRequest>(sent[1]).request.index(), 9u);
}

TEST(ClickTarget, SearchesTheVisibleFloorsWithOneTileOfShiftPerFloor) {
  struct Case {
    std::int8_t z;
    std::int8_t cut;
    std::vector<Position> order;  // the candidates, each alone on the map, in search order
  };
  // A floor higher up is shifted by one tile on x and y, so a click on 100, 100 at floor 7 means
  // 102, 102 on floor 5. From floor 7 the search runs from the cut at 5 downwards. From floor 9 it
  // takes its own floor, then 10 and 11, and floor 8 last.
  const Case cases[] = {
      {7, 5, {{102, 102, 5}, {101, 101, 6}, {100, 100, 7}}},
      {9, 0, {{100, 100, 9}, {99, 99, 10}, {98, 98, 11}, {101, 101, 8}}},
  };
  for (const Case& c : cases) {
    const Position clicked{100, 100, c.z};
    // Each candidate answers when it is the only tile with a ground; with all of them present the
    // first in order wins.
    for (const Position& p : c.order) {
      testing::PickingWorld w;
      w.tile(p, 100, {});
      EXPECT_EQ(click_target_tile(w.map, w.things, {}, c.z, c.cut, clicked), p) << int{c.z};
    }
    // Each round leaves out one more candidate from the front, so the first one remaining must win
    // over those after it.
    for (std::size_t first = 0; first < c.order.size(); ++first) {
      testing::PickingWorld w;
      for (std::size_t i = first; i < c.order.size(); ++i) w.tile(c.order[i], 100, {});
      EXPECT_EQ(click_target_tile(w.map, w.things, {}, c.z, c.cut, clicked), c.order[first]) << int{c.z};
    }
  }
}

TEST(ClickTarget, OnlyGroundsAndOnBottomItemsStopTheSearch) {
  testing::PickingWorld w;
  const Position clicked{100, 100, 7};
  // An item without a ground. The search passes through it and falls back to the clicked position,
  // although the map has no tile there.
  w.tile({101, 101, 6}, std::nullopt, {150});
  EXPECT_EQ(click_target_tile(w.map, w.things, {}, 7, 6, clicked), clicked);
  // Listing the id in the third argument stops the search just as the type's on_bottom flag does
  // below.
  EXPECT_EQ(click_target_tile(w.map, w.things, {150}, 7, 6, clicked), (Position{101, 101, 6}));
  w.type(150).on_bottom = true;
  EXPECT_EQ(click_target_tile(w.map, w.things, {}, 7, 6, clicked), (Position{101, 101, 6}));
}

TEST(SpeechGroups, SamePlaceSpeakerAndKindShareABubble) {
  std::vector<SpeechBubble> entries = {
      {"Ann", "a", {}, {1, 1, 7}, 1}, {"Bob", "b", {}, {1, 1, 7}, 1}, {"Ann", "c", {}, {1, 1, 7}, 1},
      {"Ann", "d", {}, {1, 1, 7}, 2}, {"Ann", "e", {}, {1, 2, 7}, 1}, {"Bob", "f", {}, {1, 1, 7}, 1},
  };
  // Groups come in the order of their first entry and hold indices. Entry 5 joins Bob's entry 1
  // despite the others between them; entry 3 differs from Ann's first in kind and entry 4 in
  // place.
  EXPECT_EQ(group_speech_entries(entries), (std::vector<std::vector<std::size_t>>{{0, 2}, {1, 5}, {3}, {4}}));
}

TEST(NewWindowPlace, BelowTheRightColumnThenBesideThenAtTheBottom) {
  const ui::Rect area{0, 0, 1000, 800};
  struct Case {
    const char* what;
    // Rectangles are left, top, right, bottom, and the new window is 100 wide with a gap of 2.
    // Below a column ending at 300 it starts at 302. A column ending at 750 has no room, as 752 +
    // 100 exceeds 800, so it goes beside it at 110 + 2 = 112. If that does not fit either, it goes
    // to the bottom at 800 - 100 = 700.
    std::vector<ui::Rect> windows;
    float height;
    // Used in the rows without windows: 150 + 2 = 152 puts the new one below. Beside an anchor
    // ending at 990, x would be 992, so it is pulled back to 1000 - 100 = 900.
    std::optional<ui::Rect> anchor;
    std::optional<std::array<float, 2>> at;
  };
  const Case cases[] = {
      {"left edges 10 and 12 are one column",
       {{10, 0, 110, 100}, {12, 100, 112, 300}},
       100,
       {},
       std::array{12.0f, 302.0f}},
      {"beside when the column is full", {{10, 0, 110, 750}}, 100, {}, std::array{112.0f, 0.0f}},
      {"at the bottom when nothing fits", {{10, 0, 110, 750}, {890, 0, 990, 750}}, 100, {}, std::array{890.0f, 700.0f}},
      {"no windows, no anchor", {}, 100, {}, std::nullopt},
      {"below the anchor", {}, 100, ui::Rect{50, 50, 150, 150}, std::array{50.0f, 152.0f}},
      {"beside the anchor", {}, 100, ui::Rect{950, 750, 990, 790}, std::array{900.0f, 750.0f}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(place_new_window(c.windows, 100, c.height, area, c.anchor), c.at) << c.what;
  }
}

}  // namespace
}  // namespace kavra::app
