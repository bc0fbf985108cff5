// Carrying out context actions and saying lines to NPCs.
#include "app/frame/context_actions.hpp"

#include <gtest/gtest.h>

#include <variant>

#include "app/frame/intents.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "tests/support/forge_holding.hpp"

namespace kavra::app {
namespace {

namespace ca = context_action;
using net::ItemLocation;

// Context actions and UI intents are run against a session in the game, and the tests check the
// commands sent and the interaction state left behind. Some actions send at once, while others,
// such as using an item with another, store a pending thing that the next item click completes.
// Items held by the forge are refused before either happens. Lines said to an NPC go through
// say_text, which also updates the NPC windows. sent() hands over the commands since its last
// call, so each check sees only newer ones.
class ContextActions : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    auto things = std::make_shared<assets::DatFile>();
    // A hundred types cover ids 100 to 199. Only 151 is multi-use; 150 keeps the defaults and is
    // used directly.
    things->items.resize(100);
    things->items[151 - 100].multi_use = true;
    app.thing_types = things;
    net::CreatureInfo amy;
    amy.id = 9;
    amy.name = "Amy";
    app.world_map.creatures.emplace(9, amy);
  }
  void act(ContextAction action) { dispatch_context_action(app, services, action, now); }
  void run(std::vector<UiIntent> intents) { drain_intents(app, services, intents, now); }
  // The server reports the item in the backpack slot.
  void hold_backpack(std::uint16_t item_id) {
    net::ev::InventorySlot inventory;
    // The other slots of this fresh event stay empty, and the whole inventory is replaced by it.
    inventory.slots[k_backpack_slot] = net::SlotItem{item_id, std::nullopt, 0};
    app.world_events.hud.inventory = inventory;
  }
};

TEST_F(ContextActions, UseWithWaitsForTheNextClick) {
  const ItemLocation from = ItemLocation::ground({5, 5, 7}, 1);
  act(ca::UseWith{151, from});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.interaction.pending_use_with, (PendingThing{from, 151}));
  // The click supplies the target, and only now does a command go out, with the source kept from
  // the first action. Afterwards the pending thing is cleared, so a further click does not use it
  // again.
  run({intent::ItemClick{300, ItemLocation::inventory(6)}});
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto& use = std::get<net::cmd::UseWith>(commands[0]);
  EXPECT_EQ(use.from, from);
  EXPECT_EQ(use.to, ItemLocation::inventory(6));
  EXPECT_EQ(use.to_item_id, 300);
  EXPECT_EQ(app.interaction.pending_use_with, std::nullopt);
}

TEST_F(ContextActions, AttackFollowsOnlyWithChaseOn) {
  act(ca::Attack{9});
  EXPECT_EQ(app.attack_target, 9u);
  EXPECT_EQ(app.follow_target, std::nullopt);
  screen_hud(app.screen)->chase = true;
  // Attacking the same creature again is not skipped, which is why three commands are expected
  // below: two attacks and one cancel.
  act(ca::Attack{9});
  EXPECT_EQ(app.follow_target, 9u);
  // Stopping to follow clears the attack target too, since a single command cancels both.
  act(ca::StopFollow{});
  EXPECT_EQ(app.attack_target, std::nullopt);
  EXPECT_EQ(app.follow_target, std::nullopt);
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<net::cmd::CancelAttackFollow>(commands[2]));
}

TEST_F(ContextActions, CopyNameAndMessageToUseTheRegistrysName) {
  act(ca::CopyName{9});
  act(ca::CopyName{10});  // gone: nothing
  EXPECT_EQ(services.calls, (std::vector<std::string>{"clipboard Amy"}));
  act(ca::MessageTo{9});
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<net::cmd::OpenPrivateChat>(commands[0]).name, "Amy");
}

TEST_F(ContextActions, ItemsInTheForgeCannotBeUsedTradedOrMoved) {
  const ItemLocation held = ItemLocation::container(1, 2);
  app.interaction.forge = test::forge_holding({held});
  act(ca::UseWith{151, held});
  act(ca::UseAt{150, held});
  act(ca::TradeWith{150, held});
  // These two actions name the item by container 1 and slot 2 instead of by a location, and must
  // be matched to the held one all the same.
  act(ca::OpenInSameWindow{1, 2, 150});
  act(ca::MoveInContainer{1, 2, 1, 150});
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.interaction.pending_use_with, std::nullopt);
  EXPECT_EQ(app.interaction.pending_trade_with, std::nullopt);
  // Slot 3 beside it is not held and goes through, so the refusal depends on the slot and not on
  // the forge being open.
  act(ca::UseAt{150, ItemLocation::container(1, 3)});
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(app.interaction.pending_container_open,
            (PendingContainerOpen{false, ItemLocation::container(1, 3), 150, now}));
}

TEST_F(ContextActions, SayingByeClosesTheNpcWindowAndStillSends) {
  windows::open_npc_window(app.interaction.npc_windows, "Tom");
  windows::open_npc_window(app.interaction.npc_windows, "Sam");
  const auto open_names = [this] {
    std::vector<std::string> names;
    // A closed window can remain in the list with its flag off, so only the open ones are counted.
    for (const windows::NpcWindow& window : app.interaction.npc_windows)
      if (window.open) names.push_back(window.npc_name);
    return names;
  };
  // A line of nothing but blanks is dropped before any state changes, so the expected NPC stays
  // unset.
  say_text(app, "Tom", "  \t ");
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(app.interaction.expected_npc, "");
  // Spaces and case are ignored when looking for the farewell, but the text is sent exactly as
  // typed. Only Tom's window closes.
  say_text(app, "Tom", " BYE ");
  EXPECT_EQ(open_names(), (std::vector<std::string>{"Sam"}));
  EXPECT_EQ(app.interaction.expected_npc, "Tom");
  EXPECT_EQ(app.interaction.last_greeted_npc, "Tom");
  say_text(app, "Sam", "farewell, then");
  EXPECT_EQ(open_names(), (std::vector<std::string>{"Sam"}));
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 2u);
  const auto& say = std::get<net::cmd::Say>(commands[0]);
  EXPECT_EQ(say.kind, net::SpeakType::Say);
  EXPECT_EQ(say.receiver, std::nullopt);
  EXPECT_EQ(say.text, " BYE ");
}

TEST_F(ContextActions, ItemIntents) {
  // 151 is multi-use, so using it only waits for a target; the click on the next item sends the
  // command.
  run({intent::UseItem{151, ItemLocation::inventory(6)}});
  EXPECT_TRUE(sent().empty());
  run({intent::ItemClick{150, ItemLocation::ground({5, 5, 7}, 1)}});
  EXPECT_TRUE(std::holds_alternative<net::cmd::UseWith>(sent().at(0)));

  run({intent::UseItem{150, ItemLocation::ground({5, 5, 7}, 1)}});
  EXPECT_TRUE(std::holds_alternative<net::cmd::UseItem>(sent().at(0)));
  // An item on the ground lies in no inventory slot or container that a path could start from, so
  // the pending open has no location.
  EXPECT_EQ(app.interaction.pending_container_open->at, std::nullopt);

  // Nothing is in the backpack slot yet: nothing to open.
  run({intent::OpenBackpack{}});
  EXPECT_TRUE(sent().empty());
  hold_backpack(160);
  run({intent::OpenBackpack{}});
  EXPECT_EQ(std::get<net::cmd::OpenBackpack>(sent().at(0)).item_id, 160);
  EXPECT_EQ(app.interaction.pending_container_open,
            (PendingContainerOpen{false, ItemLocation::inventory(2), 160, now}));

  run({intent::ItemMenu{150, 4, 30.0f, 40.0f}});
  ASSERT_TRUE(app.interaction.open_context_menu);
  EXPECT_EQ(app.interaction.open_context_menu->x, 30.0f);
  EXPECT_EQ(app.interaction.open_context_menu->entries.front().label, "Look");
}

TEST_F(ContextActions, WithTheForgeOpenUseAndBackpackToggleTheForgeSlot) {
  app.interaction.forge = test::forge_holding({});
  hold_backpack(160);
  run({intent::OpenBackpack{}});
  EXPECT_EQ(test::forge_locations(*app.interaction.forge), (std::vector<ItemLocation>{ItemLocation::inventory(2)}));
  // Both intents run in order in one drain: slot 6 is added, then the backpack in slot 2, already
  // there from before, is taken out again.
  run({intent::UseItem{150, ItemLocation::inventory(6)}, intent::OpenBackpack{}});
  EXPECT_EQ(test::forge_locations(*app.interaction.forge), (std::vector<ItemLocation>{ItemLocation::inventory(6)}));
  EXPECT_TRUE(sent().empty());
}

}  // namespace
}  // namespace kavra::app
