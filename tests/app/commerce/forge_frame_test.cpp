// The forge in the frame's event drain and its marks for the HUD: the server's results open,
// feed and close it; inventory, container and trade events have it re-check its items.
#include "app/commerce/forge_frame.hpp"

#include <gtest/gtest.h>

#include "app/commerce/forge_state.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using net::ItemLocation;

net::SlotItem tier_cell(std::uint16_t item_id, std::uint8_t tier) { return net::SlotItem{item_id, std::nullopt, tier}; }

// The order of the items is their position in the container, and index 0 is the container that
// ItemLocation::container(0, n) refers to.
net::OpenContainer backpack(std::vector<net::SlotItem> items) {
  return net::OpenContainer{.index = 0, .container_item_id = 2854, .name = "backpack", .capacity = 20, .items = items};
}

class ForgeFrame : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
  }
  // Sends and drains in one step, so a test can check the effect of an event as soon as this
  // returns.
  void event(net::NetEventPayload payload) {
    game_session->events.send(std::move(payload));
    drain();
  }
  // The server sends the whole inventory each time; the test changes one slot of it.
  void inventory(std::size_t slot, net::SlotItem item) {
    carried.slots[slot] = item;
    event(carried);
  }
  // Only valid while the forge is open: it dereferences the optional state, so tests check
  // app.interaction.forge itself once a close is expected.
  ForgeState& forge() { return *app.interaction.forge; }

  // Kept between calls of inventory(), so changing one slot sends the earlier changes again
  // instead of clearing them.
  net::ev::InventorySlot carried;
};

TEST_F(ForgeFrame, AResultOpensTheForgeAndAnEmptyOneClosesIt) {
  net::ForgeOutcome outcome;
  outcome.kind = 1;
  outcome.operation = 2;
  outcome.description = "Refine";
  event(net::ev::ForgeResult{outcome});
  ASSERT_TRUE(app.interaction.forge);
  ASSERT_TRUE(forge().result);
  EXPECT_EQ(forge().result->description, "Refine");

  outcome.description = "Refine again";
  event(net::ev::ForgeResult{outcome});
  EXPECT_EQ(forge().result->description, "Refine again") << "applied to the open forge";

  // A result without an outcome is what closes the forge.
  event(net::ev::ForgeResult{});
  EXPECT_FALSE(app.interaction.forge);
}

TEST_F(ForgeFrame, InventoryAndContainerChangesReCheckTheSlots) {
  app.interaction.forge = new_forge_state();
  forge().tab = ForgeTab::Fuse;
  reset_forge_slots(forge());
  inventory(0, tier_cell(3000, 3));
  // The tier 3 item sits at position 1, behind another item, and both copies are in place before
  // they are added, so both slots start as Found.
  event(net::ev::ContainersChanged{{backpack({tier_cell(1, 0), tier_cell(3000, 3)})}});
  add_forge_item(forge(), ItemLocation::inventory(0), 3000);
  add_forge_item(forge(), ItemLocation::container(0, 1), 3000);
  ASSERT_EQ(forge().slots[0].state, ForgeSlotState::Found);
  ASSERT_EQ(forge().slots[1].state, ForgeSlotState::Found);

  // An item lands in front in the backpack: the slot follows it.
  event(net::ev::ContainersChanged{{backpack({tier_cell(7, 0), tier_cell(1, 0), tier_cell(3000, 3)})}});
  // One item inserted in front moves the tracked one from position 1 to 2.
  EXPECT_EQ(forge().slots[1].location, ItemLocation::container(0, 2));

  // The inventory item now shows another tier: its slot is emptied.
  forge().dirty = false;
  // The item id stays 3000 and only the tier goes from 3 to 4, so a match on the id alone would
  // wrongly keep the slot filled.
  inventory(0, tier_cell(3000, 4));
  EXPECT_FALSE(forge().slots[0].filled());
  EXPECT_TRUE(forge().dirty);
}

TEST_F(ForgeFrame, TradeEventsAskForAFreshPreviewOnlyWithItemsPlaced) {
  app.interaction.forge = new_forge_state();
  event(net::ev::TradeOffered{"Bo", {}, false});
  EXPECT_FALSE(forge().dirty) << "nothing placed";
  add_forge_item(forge(), ItemLocation::inventory(3), 3000);
  for (const net::NetEventPayload& trade :
       {net::NetEventPayload(net::ev::TradeOffered{"Bo", {}, false}), net::NetEventPayload(net::ev::TradeClosed{})}) {
    // Cleared in each round, so the flag seen afterwards comes from this trade event and not from
    // adding the item or from the round before.
    forge().dirty = false;
    event(trade);
    EXPECT_TRUE(forge().dirty);
  }
  event(net::ev::Disconnected{"gone"});
  EXPECT_FALSE(app.interaction.forge);
}

TEST_F(ForgeFrame, TheHudMarksTheSlotsInTheForgeAndTheTarget) {
  inventory(4, tier_cell(3000, 2));
  update_forge_marks(app);
  EXPECT_TRUE(app.forge_marks.inventory_slots.empty()) << "no forge";

  app.interaction.forge = new_forge_state();
  forge().tab = ForgeTab::Salvage;
  add_forge_item(forge(), ItemLocation::inventory(4), 3000);
  add_forge_item(forge(), ItemLocation::inventory(6), 3001);
  forge().target = ForgeTarget{ItemLocation::inventory(6), 3001, 1, 2, ForgeTargetState::Waiting};
  inventory(6, tier_cell(3001, 1));
  update_forge_marks(app);
  // Slot 6 was added as well, but it is the target's location: it is expected as the source mark,
  // with the target's first four values, and not in this list.
  EXPECT_EQ(app.forge_marks.inventory_slots, (std::vector<std::uint8_t>{4}));
  EXPECT_EQ(app.forge_marks.source, (ForgeSourceMark{ItemLocation::inventory(6), 3001, 1, 2}));
}

}  // namespace
}  // namespace kavra::app
