// Drags on the game view: what is offered, items dropped on the map, creatures pushed.
#include "app/windows/game_view_drags.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "tests/app/frame/picking_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

using core::Position;
using net::ItemLocation;

// Checks three decisions about dragging on the game view: what a drag picks up, what dropping an
// item stack does, and when a creature push is sent. The first is a pure comparison of an input
// with an offer. The other two pass a recording client to the code and then take the sent commands
// out of it, so both the presence and the content of a MoveThing are checked.
constexpr std::uint32_t k_player = 0x10000001;
constexpr std::uint32_t k_monster = 0x40000005;

TEST(DragOffer, ItemFirstThenPickedThingThenAnotherCreatureNeverThePlayerNothingWhileDead) {
  const Position tile{10, 10, 7};
  const GroundThing top{ItemLocation::ground(tile, 2), 150, 10};
  const GroundThing picked{ItemLocation::ground({11, 11, 7}, 1), 160, 1};
  // The player stands first in the list, so the creature case passes only if the offer skips that
  // id and goes on to k_monster instead of stopping at the first entry.
  const std::uint32_t player_then_monster[] = {k_player, k_monster};
  const std::uint32_t player_only[] = {k_player};
  struct Case {
    const char* name;
    DragOfferInput input;
    DragOffer offer;
  };
  // The first row supplies all three candidates and expects the tile's own item. The next two
  // remove the stronger candidates one at a time, which proves the ranking. The dead and no-tile
  // rows keep items available, so only that one condition can empty the offer.
  const Case cases[] = {
      {"tile item", {false, tile, top, picked, player_then_monster, k_player}, hud::ItemDrag{top.location, 150, 10}},
      {"picked", {false, tile, std::nullopt, picked, {}, k_player}, hud::ItemDrag{picked.location, 160, 1}},
      {"creature",
       {false, tile, std::nullopt, std::nullopt, player_then_monster, k_player},
       CreatureDrag{k_monster, tile}},
      {"own creature", {false, tile, std::nullopt, std::nullopt, player_only, k_player}, std::monostate{}},
      {"dead", {true, tile, top, picked, player_then_monster, k_player}, std::monostate{}},
      {"no tile", {false, std::nullopt, top, picked, {}, k_player}, std::monostate{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ground_drag_offer(c.input), c.offer);
  }
}

// Fixture for dropping a stack of 10 of item 150 that lies on (10, 10, 7). The prompt lives in the
// fixture, so a second drop in the same test sees what the first one left open. SetUp marks the
// type stackable, and drop passes a fixed 3 that comes back as the stack position of the
// destination.
class ItemDrop : public ::testing::Test {
 protected:
  testing::PickingWorld w;
  test::RecordingNetClient net;
  std::optional<MoveCountPrompt> prompt;
  const hud::ItemDrag stack{ItemLocation::ground({10, 10, 7}, 1), 150, 10};

  void SetUp() override { w.type(150).stackable = true; }
  void drop(bool ctrl, std::optional<Position> tile) {
    drop_item_on_view(net.client(), nullptr, w.things, prompt, ctrl, stack, tile, 3);
  }
};

TEST_F(ItemDrop, AStackMovesWholeWithoutCtrl) {
  drop(false, Position{12, 10, 7});
  const auto sent = net.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  const auto& move = std::get<net::cmd::MoveThing>(sent[0]);
  EXPECT_EQ(move.to, ItemLocation::ground({12, 10, 7}, 3));
  EXPECT_EQ(move.count, 10);
}

TEST_F(ItemDrop, WithCtrlTheCountPromptOpensAndASecondCtrlDropDoesNothing) {
  drop(true, Position{12, 10, 7});
  ASSERT_TRUE(prompt);
  EXPECT_EQ(prompt->stack_count, 10);
  // Copied before the second drop, which aims at another tile. If that drop reopened or retargeted
  // the prompt, the comparison below would fail.
  const MoveCountPrompt first = *prompt;
  drop(true, Position{13, 10, 7});
  EXPECT_EQ(prompt, first);
  EXPECT_TRUE(net.take_sent().empty());
}

TEST_F(ItemDrop, OnItsOwnTileOrOffTheViewNothingMoves) {
  // The stack already lies on this tile, so the drop has no move to make. The next call has no
  // tile at all, and neither may send a command.
  drop(false, Position{10, 10, 7});
  drop(false, std::nullopt);
  EXPECT_TRUE(net.take_sent().empty());
}

TEST(CreaturePush, OnlyAnAdjacentDropOfAnUnmovedCreatureSendsAndEveryCheckIsLogged) {
  const Position from{10, 10, 7};
  struct Case {
    const char* name;
    std::optional<Position> drop;
    std::optional<Position> current;
    bool sent;
    const char* logged;
  };
  // From (10, 10, 7), a drop on (11, 9, 7) is one step on both axes, so diagonals count as
  // adjacent. Two steps, another floor or the same tile do not. The last rows vary the creature's
  // present position and the pointer tile, either of which may be missing.
  const Case cases[] = {
      {"adjacent and unmoved", Position{11, 9, 7}, from, true, "adjacent=true still_valid=true"},
      {"two tiles away", Position{12, 10, 7}, from, false, "adjacent=false"},
      {"another floor", Position{11, 10, 6}, from, false, "adjacent=false"},
      {"its own tile", from, from, false, "adjacent=false"},
      {"moved since", Position{11, 10, 7}, Position{10, 11, 7}, false, "still_valid=false"},
      {"vanished", Position{11, 10, 7}, std::nullopt, false, "current_entity_pos=none"},
      {"off the view", std::nullopt, from, false, "pointer_tile=none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must exist before the push to catch its lines, and is made anew for each case so that text
    // logged by an earlier case cannot satisfy the check.
    log::CaptureLog capture(log::Level::Info);
    test::RecordingNetClient net;
    EXPECT_EQ(push_creature(net.client(), CreatureDrag{k_monster, from}, c.drop, c.current), c.sent);
    EXPECT_TRUE(capture.contains(c.logged));
    const auto sent = net.take_sent();
    ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
    if (c.sent) {
      const auto& move = std::get<net::cmd::MoveThing>(sent[0]);
      // Both ends of a creature push carry stack position 0, unlike an item drop, which keeps the
      // position it was given.
      EXPECT_EQ(move.from, ItemLocation::ground(from, 0));
      EXPECT_EQ(move.to, ItemLocation::ground(*c.drop, 0));
      EXPECT_TRUE(capture.contains("creature-push: sent push_creature packet"));
    }
  }
}

}  // namespace
}  // namespace kavra::app::windows
