// The right-click menu's entries for the player's own tile, a creature's tile, a tile of things
// and an inventory slot.
#include "app/frame/context_menu.hpp"

#include <gtest/gtest.h>

#include "tests/app/frame/picking_fixture.hpp"
#include "tests/support/forge_holding.hpp"

namespace kavra::app {
namespace {

using core::Position;
namespace ca = context_action;

// The labels of the entries, "-" for a separator.
std::vector<std::string> labels(const std::vector<ContextMenuEntry>& entries) {
  std::vector<std::string> out;
  // A separator is an entry without a label, so an empty optional becomes "-".
  for (const ContextMenuEntry& entry : entries) out.push_back(entry.label.value_or("-"));
  return out;
}

class ContextMenuTest : public ::testing::Test {
 protected:
  // The menu is built anew from these fields on each call, so a test can change a shield or the
  // order and simply ask again.
  testing::PickingWorld w;
  Position player{100, 100, 7};
  std::vector<std::uint32_t> order;
  std::uint8_t own_shield = 0;
  std::optional<std::uint32_t> attack_target;

  std::vector<ContextMenuEntry> menu(Position tile) {
    return build_context_menu(ContextMenuWorld{w.map, w.things, &w.kvx, player, order, own_shield, attack_target, {}},
                              tile);
  }
};

TEST_F(ContextMenuTest, OwnTileOfAPartyLeaderWithSharedExperienceOn) {
  // The item lies under the player's own creature, so the ground is at stack position 0, the
  // player at 1 and item 150 at 2.
  w.tile(player, 100, {150});
  own_shield = 6;
  const auto entries = menu(player);
  EXPECT_EQ(labels(entries),
            (std::vector<std::string>{"Look", "Use", "Set Outfit", "-", "Disable Shared Experience", "Leave Party"}));
  EXPECT_EQ(entries[0].action, (ContextAction{ca::LookOnGround{0, 0, player}}));
  EXPECT_EQ(entries[1].action, (ContextAction{ca::UseOnGround{2, 150, player}}));  // ground, player
  EXPECT_EQ(entries[4].action, ContextAction{ca::SetSharedExperience{false}});

  // Shield 4 turns the entry from disabling to enabling shared experience, 3 leaves only the way
  // out of the party, and 0 removes the whole group with its separator.
  own_shield = 4;
  EXPECT_EQ(labels(menu(player)),
            (std::vector<std::string>{"Look", "Use", "Set Outfit", "-", "Enable Shared Experience", "Leave Party"}));
  own_shield = 3;
  EXPECT_EQ(labels(menu(player)), (std::vector<std::string>{"Look", "Use", "Set Outfit", "-", "Leave Party"}));
  own_shield = 0;
  EXPECT_EQ(labels(menu(player)), (std::vector<std::string>{"Look", "Use", "Set Outfit"}));
}

TEST_F(ContextMenuTest, TheFirstCreatureInSnapshotOrderDecides) {
  const Position tile{101, 100, 7};
  w.tile(tile, 100, {});
  w.creature(7, "Zed", tile);
  w.creature(5, "Amy", tile);
  // The order lists 7 before 5, so neither the lower id nor the name decides. Reversing it below
  // moves the menu to 5 with the tile unchanged.
  order = {7, 5};
  auto entries = menu(tile);
  EXPECT_EQ(entries.back().action, ContextAction{ca::CopyName{7}});
  EXPECT_NE(std::find(entries.begin(), entries.end(), ContextMenuEntry{"Message to Zed", ca::MessageTo{7}}),
            entries.end());
  order = {5, 7};
  EXPECT_EQ(menu(tile).back().action, ContextAction{ca::CopyName{5}});
}

TEST_F(ContextMenuTest, CreatureMenus) {
  const Position tile{101, 100, 7};
  // One floor below the player at 7, which is what removes Attack and Follow for Amy.
  const Position below{101, 100, 8};
  w.tile(tile, 100, {});
  w.tile(below, 100, {150});
  w.creature(0x40000001, "Rat", tile);
  w.creature(9, "Amy", below);
  order = {0x40000001, 9};
  EXPECT_EQ(labels(menu(tile)), (std::vector<std::string>{"Look", "Attack", "Follow", "-", "Copy Name"}));
  // Only the attack entry changes its label for the current target; Follow and the rest keep their
  // places.
  attack_target = 0x40000001;
  EXPECT_EQ(labels(menu(tile)), (std::vector<std::string>{"Look", "Stop Attack", "Follow", "-", "Copy Name"}));
  // Another floor: no fighting; the item under her (stack position 2) gets its entries.
  EXPECT_EQ(labels(menu(below)),
            (std::vector<std::string>{"Look", "Use", "-", "Message to Amy", "-", "Invite to Party", "-", "Copy Name"}));
}

TEST_F(ContextMenuTest, ThePartyEntryFollowsBothShields) {
  const Position tile{101, 100, 7};
  w.creature(9, "Amy", tile);
  order = {9};
  struct Case {
    std::uint8_t own;
    std::uint8_t theirs;
    std::optional<ContextMenuEntry> entry;
  };
  // Neither shield decides alone. With own 0, theirs 1 offers to join while theirs 3 offers to
  // invite; with own 1, theirs 2 offers to revoke while theirs 0 offers nothing. The last row has
  // theirs 1 as well but an own shield of 11, so joining is not offered.
  const Case cases[] = {
      {4, 3, ContextMenuEntry{"Pass Leadership to Amy", ca::PassLeadership{9}}},
      {10, 9, ContextMenuEntry{"Pass Leadership to Amy", ca::PassLeadership{9}}},
      {6, 2, ContextMenuEntry{"Revoke Amy's Invitation", ca::RevokeInvitation{9}}},
      {8, 0, ContextMenuEntry{"Invite to Party", ca::InviteToParty{9}}},
      {0, 1, ContextMenuEntry{"Join Amy's Party", ca::JoinParty{9}}},
      {2, 1, ContextMenuEntry{"Join Amy's Party", ca::JoinParty{9}}},
      {0, 3, ContextMenuEntry{"Invite to Party", ca::InviteToParty{9}}},
      {1, 2, ContextMenuEntry{"Revoke Amy's Invitation", ca::RevokeInvitation{9}}},
      {1, 0, std::nullopt},
      {3, 2, std::nullopt},
      {5, 3, std::nullopt},
      {11, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    own_shield = c.own;
    // Placing id 9 again updates the same creature's shield for this row, so the tile does not
    // fill up with copies.
    w.creature(9, "Amy", tile, c.theirs);
    const auto entries = menu(tile);
    // Look, Attack, Follow, separator, Message to, [separator, party entry,] separator, Copy Name.
    if (c.entry) {
      // Must stop the test on a wrong size, because entries 5 and 6 are read next.
      ASSERT_EQ(entries.size(), 9u) << int{c.own} << " " << int{c.theirs};
      EXPECT_EQ(entries[5].label, std::nullopt);
      EXPECT_EQ(entries[6], *c.entry) << int{c.own} << " " << int{c.theirs};
    } else {
      EXPECT_EQ(entries.size(), 7u) << int{c.own} << " " << int{c.theirs};
    }
  }
}

TEST_F(ContextMenuTest, ThingsOnAnEmptyTile) {
  const Position tile{101, 100, 7};
  w.type(150).pickupable = true;
  w.type(151).multi_use = true;
  w.type(152).container = true;
  w.type(152).rotatable = true;
  w.tile(tile, 100, {150});
  auto entries = menu(tile);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"Look", "Use", "-", "Trade with ..."}));
  // With no creature on the tile the item is at stack position 1, right above the ground.
  EXPECT_EQ(entries[3].action, (ContextAction{ca::TradeWith{150, net::ItemLocation::ground(tile, 1)}}));
  // Setting the tile again replaces its item, so each menu here sees a single thing.
  w.tile(tile, 100, {151});
  entries = menu(tile);
  EXPECT_EQ(labels(entries), (std::vector<std::string>{"Look", "Use with ..."}));
  EXPECT_EQ(entries[1].action, (ContextAction{ca::UseWith{151, net::ItemLocation::ground(tile, 1)}}));
  w.tile(tile, 100, {152});
  // The container flag turns Use into Open, and the rotatable flag adds its own entry after it.
  EXPECT_EQ(labels(menu(tile)), (std::vector<std::string>{"Look", "Open", "Rotate"}));
}

TEST(ItemMenu, EntriesByItemKind) {
  testing::PickingWorld w;
  w.type(150).container = true;
  w.type(151).multi_use = true;
  w.type(153).pickupable = true;
  struct Case {
    std::uint16_t id;
    std::vector<std::string> labels;
  };
  // 152 has no flags set and 50 is below the item range at 100, yet both get the plain entries, so
  // an id without a type must not be looked up blindly.
  const Case cases[] = {
      {150, {"Look", "Open"}}, {151, {"Look", "Use with ..."}},
      {152, {"Look", "Use"}},  {153, {"Look", "Use", "-", "Trade with ..."}},
      {50, {"Look", "Use"}},
  };
  for (const Case& c : cases) {
    const auto entries = item_menu_entries(w.things, nullptr, c.id, 3);
    EXPECT_EQ(labels(entries), c.labels) << c.id;
    EXPECT_EQ(entries[0].action, (ContextAction{ca::LookAt{c.id, net::ItemLocation::inventory(3)}}));
  }
  // The forge holds this very slot. Item 153 had Use and Trade with above; now only looking at it
  // is left.
  ForgeState forge = test::forge_holding({net::ItemLocation::inventory(3)});
  EXPECT_EQ(labels(item_menu_entries(w.things, &forge, 153, 3)), (std::vector<std::string>{"Look"}));
}

}  // namespace
}  // namespace kavra::app
