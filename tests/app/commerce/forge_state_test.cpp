// The forge's state without the toolkit: placing and refusing items, following them through
// container changes, the server's answers, the preview cycle and Confirm.
#include "app/commerce/forge_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

using net::ItemLocation;

// The arguments come in another order than SlotItem's fields: tier stands before count here, so
// cell(3000, 4) is item 3000 at tier 4 with no count.
net::SlotItem cell(std::uint16_t item_id, std::uint8_t tier = 0, std::optional<std::uint8_t> count = std::nullopt) {
  return net::SlotItem{item_id, count, tier, false, false};
}

// Two containers built here differ only in index, cells and reopen_count. A test that needs
// another name, capacity or container item changes that field afterwards. The capacity of 20 does
// not limit the cells: one test passes 256 of them.
net::OpenContainer container(std::uint8_t index, std::vector<net::SlotItem> items, std::uint32_t generation = 0) {
  return net::OpenContainer{.index = index,
                            .container_item_id = 2854,
                            .name = "backpack",
                            .capacity = 20,
                            .has_parent = false,
                            .items = std::move(items),
                            .reopen_count = generation};
}

// Setting the tab alone would leave the single slot of a new Refine state. The reset gives the
// state the slots of its tab, so tests can place into slots 1 and 2 on Fuse.
ForgeState on_tab(ForgeTab tab) {
  ForgeState state = new_forge_state();
  state.tab = tab;
  reset_forge_slots(state);
  return state;
}

// A result answering preview `serial` with a token, valid and affordable.
ForgeResult answer(ForgeTab tab, std::uint32_t serial, std::uint32_t token = 77) {
  ForgeResult result;
  result.kind = 2;
  // The operation is the tab's own number. Confirm stays disabled when it does not match the tab
  // in the state.
  result.operation = static_cast<std::uint8_t>(tab);
  result.available = true;
  result.description = "Refine the sword";
  result.lines = {{true, 3, "Sword", "+5% attack"}};
  // The first number names the preview being answered, the second is the token that Confirm sends
  // back. The default 77 only has to differ from 0, which counts as having no token.
  result.request_tail = net::ForgeRequestTail{serial, token};
  return result;
}

TEST(ForgeState, ANewStateIsRefineWithOneEmptySlotAndNothingElse) {
  const ForgeState state = new_forge_state();
  EXPECT_EQ(state.tab, ForgeTab::Refine);
  ASSERT_EQ(state.slots.size(), 1u);
  EXPECT_FALSE(state.slots[0].filled());
  // The inventory and container copies are unset here, which is not the same as collected and
  // empty: until they are set, a placed item cannot be verified.
  EXPECT_FALSE(state.result || state.status || state.inventory || state.containers || state.dirty);
  EXPECT_EQ(state.reveal.phase, ForgeRevealPhase::None);
  EXPECT_EQ(state.target.state, ForgeTargetState::None);
  EXPECT_EQ(state.serial, 0u);
}

TEST(ForgeState, RefusalsCarryTheirTextsAndChangeNothing) {
  struct Case {
    const char* name;
    ForgeTab tab;
    std::vector<std::pair<ItemLocation, std::uint16_t>> before;  // placed with add_forge_item
    // This is the position handed to place_forge_item. For the 31st salvage item it is 30, one
    // past the last of the thirty entries already there.
    std::size_t slot;
    ItemLocation location;
    std::uint16_t item_id;
    std::string refusal;
  };
  const ItemLocation bag0 = ItemLocation::container(0, 0);
  const ItemLocation bag1 = ItemLocation::container(0, 1);
  std::vector<std::pair<ItemLocation, std::uint16_t>> thirty;
  // These fill container 1, cells 0 to 29, while the item tried next lies in container 0. It is
  // therefore refused for the limit of 30 and not as already placed.
  for (std::uint8_t s = 0; s < 30; ++s) thirty.emplace_back(ItemLocation::container(1, s), 3000);
  const Case cases[] = {
      {"ground",
       ForgeTab::Refine,
       {},
       0,
       ItemLocation::ground({100, 100, 7}, 1),
       3000,
       std::string(k_forge_only_carried)},
      {"hotkey", ForgeTab::Refine, {}, 0, ItemLocation::hotkey(), 3000, std::string(k_forge_only_carried)},
      {"same location in another slot",
       ForgeTab::Fuse,
       {{bag0, 3000}},
       1,
       bag0,
       3000,
       std::string(k_forge_already_placed)},
      {"another item beside a fuse slot",
       ForgeTab::Fuse,
       {{bag0, 3000}},
       2,
       bag1,
       3001,
       std::string(k_forge_fusion_same)},
      {"a found tier-0 item",
       ForgeTab::Refine,
       {},
       0,
       ItemLocation::container(2, 0),
       3002,
       std::string(k_forge_only_tiered)},
      {"the 31st salvage item", ForgeTab::Salvage, thirty, 30, bag0, 3000, "At most 30 items at a time."},
  };
  for (const Case& c : cases) {
    ForgeState state = on_tab(c.tab);
    // The copies must be in the state before the item is tried: the tier-0 refusal needs a cell it
    // can look up. Without copies the same kind of item is accepted unverified, as a later test
    // shows.
    collect_forge_items(state, std::nullopt, {container(2, {cell(3002, 0)})});
    for (const auto& [location, id] : c.before) add_forge_item(state, location, id);
    // The snapshot is taken after the setup, and dirty is cleared because adding items sets it.
    // Any difference found below then comes from the refused call alone.
    const std::vector<ForgeSlotEntry> slots = state.slots;
    state.dirty = false;
    EXPECT_EQ(place_forge_item(state, c.slot, c.location, c.item_id), c.refusal) << c.name;
    EXPECT_EQ(state.slots, slots) << c.name;
    EXPECT_FALSE(state.dirty) << c.name;
  }
}

TEST(ForgeState, FuseComparesItemIdsNotTiersAndAnyFilledSlotCounts) {
  ForgeState state = on_tab(ForgeTab::Fuse);
  collect_forge_items(state, std::nullopt, {container(0, {cell(3000, 1), cell(3000, 4), cell(3001, 2)})});
  // Slot 1 is filled first on purpose. The next placement into slot 0 must then be compared with a
  // slot that comes after it, not just with an earlier one or the first.
  EXPECT_EQ(place_forge_item(state, 1, ItemLocation::container(0, 0), 3000), std::nullopt);
  EXPECT_EQ(place_forge_item(state, 0, ItemLocation::container(0, 1), 3000), std::nullopt)
      << "tiers differ: the server judges";
  EXPECT_EQ(place_forge_item(state, 2, ItemLocation::container(0, 2), 3001), std::string(k_forge_fusion_same));
  // The placement named only a location and an item id. The tier 4 was read from the collected
  // copy of cell 1, which is also why the slot counts as Found at once.
  EXPECT_EQ(state.slots[0].tier, 4);
  EXPECT_EQ(state.slots[0].state, ForgeSlotState::Found);
}

TEST(ForgeState, AddingToFullSlotsSetsTheStatusAndPlacingIntoItsOwnSlotDoesNothing) {
  ForgeState state = new_forge_state();
  add_forge_item(state, ItemLocation::inventory(0), 3000);
  EXPECT_TRUE(state.slots[0].filled());
  EXPECT_EQ(state.slots[0].state, ForgeSlotState::Placed) << "no copies yet: verified later";
  EXPECT_EQ(state.status, std::nullopt);
  EXPECT_TRUE(state.dirty);

  state.dirty = false;
  // Only the same location in a different slot is refused as already placed. In its own slot the
  // call returns no refusal and leaves dirty alone.
  EXPECT_EQ(place_forge_item(state, 0, ItemLocation::inventory(0), 3000), std::nullopt);
  EXPECT_FALSE(state.dirty) << "the same item in the same slot asks for no preview";
  std::vector<ForgeAction> actions;
  // The cycle acts only on a dirty state, so a filled slot by itself sends no request.
  forge_preview_cycle(state, actions);
  EXPECT_TRUE(actions.empty());

  // Refine has one slot and it is taken. Unlike place_forge_item, which returns its refusal,
  // add_forge_item leaves the text in the status and keeps the item already placed.
  add_forge_item(state, ItemLocation::inventory(1), 3001);
  EXPECT_EQ(state.status, std::string(k_forge_every_slot_taken));
  EXPECT_EQ(state.slots[0].location, ItemLocation::inventory(0));
}

TEST(ForgeState, ToggleTakesOutOrPutsInAndSalvageKeepsTheOrder) {
  ForgeState state = on_tab(ForgeTab::Salvage);
  for (std::uint8_t s = 0; s < 3; ++s) toggle_forge_item(state, ItemLocation::container(0, s), 3000);
  state.status = "old";
  // The second call with a location already held takes the item out. On Salvage the entry itself
  // goes, so cell 2 moves from position 2 to position 1. The toggle also clears the old status.
  toggle_forge_item(state, ItemLocation::container(0, 1), 3000);
  ASSERT_EQ(state.slots.size(), 2u);
  EXPECT_EQ(state.slots[0].location, ItemLocation::container(0, 0));
  EXPECT_EQ(state.slots[1].location, ItemLocation::container(0, 2));
  EXPECT_EQ(state.status, std::nullopt);
  EXPECT_TRUE(forge_holds_item(state, ItemLocation::container(0, 2)));
  EXPECT_FALSE(forge_holds_item(state, ItemLocation::container(0, 1)));
}

TEST(ForgeState, TheTargetHoldsItsLocationButIsNotASlotMark) {
  ForgeState state = new_forge_state();
  add_forge_item(state, ItemLocation::inventory(4), 3000);
  EXPECT_TRUE(forge_slot_holds_item(state, ItemLocation::inventory(4)));
  state.target = ForgeTarget{ItemLocation::inventory(4), 3000, 1, 2, ForgeTargetState::Waiting};
  EXPECT_TRUE(forge_holds_item(state, ItemLocation::inventory(4)));
  // Slot 0 still names inventory slot 4, but the target stands at the same location and wins: the
  // place counts as held, yet not as a slot to mark.
  EXPECT_FALSE(forge_slot_holds_item(state, ItemLocation::inventory(4)));
  state.target.location = ItemLocation::inventory(5);
  // Nothing was placed from inventory slot 5, so the target alone makes this location held.
  EXPECT_TRUE(forge_holds_item(state, ItemLocation::inventory(5)));
  EXPECT_FALSE(forge_slot_holds_item(state, ItemLocation::inventory(5)));
}

// Tracking compares an old and a new copy of one container and says where a cell's item went. It
// explains equal counts, one cell added in front, or one cell removed; for anything else the
// answer is Unknown.
TEST(ForgeState, TrackContainerSlot) {
  const net::SlotItem a = cell(100), b = cell(200), x = cell(300), e = cell(400, 2);
  struct Case {
    const char* name;
    net::OpenContainer old_copy, new_copy;
    std::uint8_t slot;
    // The slot is part of the answer in every case. Gone and Unknown give back the slot that was
    // asked about, so cell 2 of a container that lost two cells would not be moved to a guess.
    SlotTrackResult expected;
  };
  // Each of these three copies changes one identifying field and keeps the cells equal. Only that
  // field can then turn the answer from Follows into Unknown.
  net::OpenContainer renamed = container(0, {a, b});
  renamed.name = "bag";
  net::OpenContainer bigger = container(0, {a, b});
  bigger.capacity = 8;
  net::OpenContainer other_item = container(0, {a, b});
  other_item.container_item_id = 1988;
  // With 256 cells the last index is 255, the largest a std::uint8_t holds. One cell added in
  // front would make it 256, which would wrap to 0, so the expected answer stays at 255.
  std::vector<net::SlotItem> full(256, a);
  std::vector<net::SlotItem> full_plus = full;
  full_plus.insert(full_plus.begin(), x);
  // With equal counts the cells are not compared: {a, b} to {b, a} still follows slot 1. When one
  // of three equal cells goes, nobody can tell which, so the answer is NearEqual: slot 2 stays 2,
  // and slot 3, now past the equal cells, becomes 2.
  const Case cases[] = {
      {"equal counts", container(0, {a, b}), container(0, {b, a}), 1, {SlotTrack::Follows, 1}},
      {"one added in front", container(0, {a, b}), container(0, {x, a, b}), 1, {SlotTrack::Follows, 2}},
      {"255 stays 255", container(0, full), container(0, full_plus), 255, {SlotTrack::Follows, 255}},
      {"removed after the slot", container(0, {a, b, x}), container(0, {a, b}), 1, {SlotTrack::Follows, 1}},
      {"removed before the slot", container(0, {a, b, x}), container(0, {b, x}), 2, {SlotTrack::Follows, 1}},
      {"this slot's item", container(0, {a, b, x}), container(0, {a, x}), 1, {SlotTrack::Gone, 1}},
      {"one of equal cells around the slot",
       container(0, {a, e, e, e, b}),
       container(0, {a, e, e, b}),
       2,
       {SlotTrack::NearEqual, 2}},
      {"one of equal cells, slot last of them",
       container(0, {a, e, e, e, b}),
       container(0, {a, e, e, b}),
       3,
       {SlotTrack::NearEqual, 2}},
      {"another generation", container(0, {a, b}), container(0, {a, b}, 1), 0, {SlotTrack::Unknown, 0}},
      {"another name", container(0, {a, b}), renamed, 0, {SlotTrack::Unknown, 0}},
      {"another capacity", container(0, {a, b}), bigger, 0, {SlotTrack::Unknown, 0}},
      {"another container item", container(0, {a, b}), other_item, 0, {SlotTrack::Unknown, 0}},
      {"slot past the old count", container(0, {a, b}), container(0, {a, b}), 2, {SlotTrack::Unknown, 2}},
      {"two removed", container(0, {a, b, x}), container(0, {a}), 0, {SlotTrack::Unknown, 0}},
      {"one removed, the rest changed", container(0, {a, b, x}), container(0, {b, a}), 2, {SlotTrack::Unknown, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(track_container_slot(c.old_copy, c.new_copy, c.slot), c.expected) << c.name;
  }
}

TEST(ForgeState, CollectFollowsMovedItemsAndDropsVanishedOnes) {
  ForgeState state = on_tab(ForgeTab::Fuse);
  const net::SlotItem sword = cell(3000, 2);
  // The first collect stores the copy that the next one is compared with. Without it there would
  // be no old container from which to follow the slots.
  collect_forge_items(state, std::nullopt, {container(0, {cell(1), sword, sword, sword})});
  for (std::uint8_t s = 1; s <= 3; ++s) add_forge_item(state, ItemLocation::container(0, s), 3000);
  ASSERT_EQ(state.status, std::nullopt);

  // One added in front: every slot moves one place on.
  collect_forge_items(state, std::nullopt, {container(0, {cell(9), cell(1), sword, sword, sword})});
  EXPECT_EQ(state.slots[0].location, ItemLocation::container(0, 2));
  EXPECT_EQ(state.slots[2].location, ItemLocation::container(0, 4));

  // The container opened again under its index: its slots go.
  state.dirty = false;
  // The cells are the same as in the copy before; only reopen_count goes from 0 to 1. That makes
  // tracking Unknown, and a slot that cannot be followed is emptied rather than trusted to equal
  // contents.
  collect_forge_items(state, std::nullopt, {container(0, {cell(9), cell(1), sword, sword, sword}, 1)});
  EXPECT_FALSE(forge_any_filled(state));
  EXPECT_TRUE(state.dirty);
}

TEST(ForgeState, CollectReverifiesTiersAndSalvageDropsEmptiedEntries) {
  ForgeState state = on_tab(ForgeTab::Salvage);
  ForgeInventory inventory{};
  inventory[0] = cell(3000, 3);
  inventory[1] = cell(3001, 1);
  inventory[2] = cell(3002, 2);
  // The order matters: this slot is filled before any inventory is known, while the two added
  // after the collect are checked against the copy at once.
  add_forge_item(state, ItemLocation::inventory(0), 3000);  // no copies yet: unverified
  collect_forge_items(state, inventory, {});
  EXPECT_EQ(state.slots[0].state, ForgeSlotState::Found);
  EXPECT_EQ(state.slots[0].tier, 3) << "an unverified slot takes the tier found";
  add_forge_item(state, ItemLocation::inventory(1), 3001);
  add_forge_item(state, ItemLocation::inventory(2), 3002);

  // The verified tier-3 item now shows tier 4: emptied and, on Salvage, removed.
  state.dirty = false;
  inventory[0] = cell(3000, 4);
  collect_forge_items(state, inventory, {});
  // The item id still matches, so the changed tier alone removes the entry. The other two close
  // up: inventory slot 1 moves from position 1 to position 0.
  ASSERT_EQ(state.slots.size(), 2u);
  EXPECT_EQ(state.slots[0].location, ItemLocation::inventory(1));
  EXPECT_EQ(state.slots[1].location, ItemLocation::inventory(2));
  EXPECT_TRUE(state.dirty);
}

TEST(ForgeState, AWaitingFuseTargetFollowsItsItemOneTierUp) {
  ForgeState state = on_tab(ForgeTab::Fuse);
  const net::SlotItem sword = cell(3000, 2);
  collect_forge_items(state, std::nullopt, {container(0, {cell(1), sword, sword, sword})});
  for (std::uint8_t s = 1; s <= 3; ++s) add_forge_item(state, ItemLocation::container(0, s), 3000);
  state.result = answer(ForgeTab::Fuse, 0);
  // A result without a tail can be confirmed without matching a serial, so this test needs no
  // preview cycle. Dirty must still be cleared, because a dirty state disables Confirm.
  state.result->request_tail.reset();
  state.dirty = false;
  std::vector<ForgeAction> actions;
  ASSERT_TRUE(forge_confirm_enabled(state));
  confirm_forge(state, actions);
  // The target is taken from the first Fuse slot: cell 1, item 3000, now at tier 2 and expected at
  // tier 3.
  EXPECT_EQ(state.target, (ForgeTarget{ItemLocation::container(0, 1), 3000, 2, 3, ForgeTargetState::Waiting}));

  // The server keeps the count: the forged sword shows up one tier up in the last cell.
  collect_forge_items(state, std::nullopt, {container(0, {cell(1), sword, sword, cell(3000, 3)})});
  // The count stays at four, so tracking by position alone would leave the target at cell 1. It
  // moves to cell 3 because that is where item 3000 shows the expected tier 3.
  EXPECT_EQ(state.target.location, ItemLocation::container(0, 3));
  EXPECT_EQ(check_forge_sources(state, state.inventory, state.containers),
            (ForgeSourceMark{ItemLocation::container(0, 3), 3000, 2, 3}));
}

TEST(ForgeState, ResultsOfOlderPreviewsAndRefusalsWithoutSerial) {
  ForgeState state = new_forge_state();
  state.serial = 5;
  // The state has already asked for preview 5, so an answer numbered 4 is out of date and must not
  // overwrite anything.
  ForgeResult old = answer(ForgeTab::Refine, 4);
  apply_forge_result(state, old);
  EXPECT_FALSE(state.result) << "an older preview's answer changes nothing";

  // The number 0 belongs to no preview, so this answer is not taken as an older one. Its text
  // reaches the status, and dirty is set so that the next cycle asks again.
  ForgeResult refused = answer(ForgeTab::Refine, 0, 0);
  refused.state = 3;
  refused.status_text = "You cannot do that now.";
  apply_forge_result(state, refused);
  EXPECT_EQ(state.status, std::string("You cannot do that now."));
  EXPECT_TRUE(state.dirty);
  EXPECT_TRUE(state.result);
}

TEST(ForgeState, OutcomesFillTheRevealAndSetTheTarget) {
  struct Case {
    const char* name;
    std::uint8_t outcome;
    std::uint16_t result_item;
    std::uint8_t new_tier;
    ForgeRevealPhase phase;
    std::optional<std::string> name_shown;
    std::uint16_t item_shown;
    ForgeTargetState target;
    std::uint8_t expected_tier;
  };
  // A result tier of 4 replaces the expected 3, while 0 keeps the 3. A result item of 0 falls back
  // to the forging item 3000. A failure is still revealed but drops the target; a refusal drops
  // both the reveal and the target.
  const Case cases[] = {
      {"success", 1, 3100, 4, ForgeRevealPhase::Running, "Fine sword", 3100, ForgeTargetState::Confirmed, 4},
      {"success, unknown item, no tier", 1, 0, 0, ForgeRevealPhase::Running, "Fine sword", 3000,
       ForgeTargetState::Confirmed, 3},
      {"failure", 2, 3100, 0, ForgeRevealPhase::Running, "Fine sword", 3100, ForgeTargetState::None, 3},
      {"refused", 3, 0, 0, ForgeRevealPhase::None, std::nullopt, 0, ForgeTargetState::None, 3},
  };
  for (const Case& c : cases) {
    ForgeState state = new_forge_state();
    // These lines set up the state as it stands after Confirm, with the reveal running and the
    // target waiting, so that each outcome has something to complete or drop.
    state.reveal.phase = ForgeRevealPhase::Running;
    state.reveal.forging_item_id = 3000;
    state.target = ForgeTarget{ItemLocation::inventory(0), 3000, 2, 3, ForgeTargetState::Waiting};
    ForgeResult result = answer(ForgeTab::Refine, 0);
    result.reveal = c.outcome != 3;
    result.state = c.outcome;
    result.result_item = c.result_item;
    result.result_tier = c.new_tier;
    result.result_text_a = "Fine sword";
    apply_forge_result(state, result);
    EXPECT_EQ(state.reveal.phase, c.phase) << c.name;
    EXPECT_EQ(state.reveal.name, c.name_shown) << c.name;
    // A refused outcome shows no name, and its item and success flag carry no meaning to check.
    if (c.name_shown) {
      EXPECT_EQ(state.reveal.result_item_id, c.item_shown) << c.name;
      EXPECT_EQ(state.reveal.success, c.outcome == 1) << c.name;
    }
    EXPECT_EQ(state.target.state, c.target) << c.name;
    EXPECT_EQ(state.target.expected_tier, c.expected_tier) << c.name;
  }
}

TEST(ForgeState, APerformedOutcomeResetsAllButRefineAndReforge) {
  struct Case {
    ForgeTab tab;
    bool slots_kept;
  };
  for (const Case c : {Case{ForgeTab::Refine, true}, Case{ForgeTab::Reforge, true}, Case{ForgeTab::Fuse, false},
                       Case{ForgeTab::Transfer, false}, Case{ForgeTab::Salvage, false}}) {
    ForgeState state = on_tab(c.tab);
    add_forge_item(state, ItemLocation::inventory(0), 3000);
    // Dirty starts as the opposite of what is expected, so the check below passes only if applying
    // the result really writes it.
    state.dirty = !c.slots_kept;
    ForgeResult result = answer(c.tab, 0);
    result.reveal = true;
    result.state = 1;
    apply_forge_result(state, result);
    EXPECT_EQ(forge_any_filled(state), c.slots_kept) << forge_tab_label(c.tab);
    // The emptied tabs go back to the slots a fresh tab has, and the kept tabs have that number
    // too.
    EXPECT_EQ(state.slots.size(), empty_forge_slots(c.tab).size()) << forge_tab_label(c.tab);
    EXPECT_EQ(state.dirty, c.slots_kept) << forge_tab_label(c.tab);
  }
}

TEST(ForgeState, ThePreviewCycleSendsTheSlotsWithANewSerial) {
  ForgeState state = on_tab(ForgeTab::Transfer);
  add_forge_item(state, ItemLocation::container(1, 4), 3000);
  // The serial after the largest value is 1, not 0, because 0 marks answers that belong to no
  // preview.
  state.serial = UINT32_MAX;
  std::vector<ForgeAction> actions;
  forge_preview_cycle(state, actions);
  EXPECT_EQ(state.serial, 1u);
  EXPECT_FALSE(state.dirty);
  ASSERT_EQ(actions.size(), 1u);
  // Transfer sends both of its slots. The empty second one goes as a hotkey location with item id
  // 0, so the receiving slot keeps its position in the request.
  const ForgePreview expected{
      {{ItemLocation::container(1, 4), 3000, 0}, {ItemLocation::hotkey(), 0, 2}}, 1, ForgeTab::Transfer};
  EXPECT_EQ(std::get<ForgePreview>(actions[0]), expected);

  // Salvage sends its filled entries only.
  ForgeState salvage = on_tab(ForgeTab::Salvage);
  add_forge_item(salvage, ItemLocation::inventory(3), 3001);
  EXPECT_EQ(forge_request_items(salvage), (std::vector<ForgeItemRef>{{ItemLocation::inventory(3), 3001, 0}}));
}

TEST(ForgeState, WithNothingPlacedTheCycleSendsNothingAndDropsThePreview) {
  ForgeState state = new_forge_state();
  state.result = answer(ForgeTab::Refine, 0);
  state.dirty = true;
  std::vector<ForgeAction> actions;
  // With no filled slot no serial is used up. The result object stays in place; its lines,
  // description and availability are cleared, so an old preview can neither be shown nor
  // confirmed.
  forge_preview_cycle(state, actions);
  EXPECT_TRUE(actions.empty());
  EXPECT_EQ(state.serial, 0u);
  EXPECT_TRUE(state.result->lines.empty());
  EXPECT_TRUE(state.result->description.empty());
  EXPECT_FALSE(state.result->available);
}

TEST(ForgeState, ConfirmIsEnabledOnlyByACurrentAffordablePreview) {
  // Each case starts from a state in which Confirm is enabled and spoils one thing. Gold equals
  // its cost, 1000 against 1000, which is still enough; the case with 999 is one short.
  const auto ready = [] {
    ForgeState state = new_forge_state();
    add_forge_item(state, ItemLocation::inventory(0), 3000);
    state.serial = 7;
    state.dirty = false;
    state.result = answer(ForgeTab::Refine, 7);
    state.result->gold = 1000;
    state.result->gold_cost = 1000;
    return state;
  };
  struct Case {
    const char* name;
    void (*change)(ForgeState&);
    bool enabled;
  };
  // A missing tail and a tail with token 0 are different: the first is accepted, the second is
  // not. One unit of dust cost is enough to disable Confirm, as the result holds no dust.
  const Case cases[] = {
      {"current", [](ForgeState&) {}, true},
      {"no tail at all", [](ForgeState& s) { s.result->request_tail.reset(); }, true},
      {"stale serial", [](ForgeState& s) { s.result->request_tail->request_number = 6; }, false},
      {"no token", [](ForgeState& s) { s.result->request_tail->confirmation_number = 0; }, false},
      {"dirty", [](ForgeState& s) { s.dirty = true; }, false},
      {"not valid", [](ForgeState& s) { s.result->available = false; }, false},
      {"unaffordable gold", [](ForgeState& s) { s.result->gold = 999; }, false},
      {"unaffordable dust", [](ForgeState& s) { s.result->dust_cost = 1; }, false},
      {"another tab's result", [](ForgeState& s) { s.result->operation = 4; }, false},
      {"nothing placed", [](ForgeState& s) { s.slots = empty_forge_slots(s.tab); }, false},
      {"no result", [](ForgeState& s) { s.result.reset(); }, false},
  };
  for (const Case& c : cases) {
    ForgeState state = ready();
    c.change(state);
    EXPECT_EQ(forge_confirm_enabled(state), c.enabled) << c.name;
  }
}

TEST(ForgeState, ConfirmSendsTheTokenArmsTheRevealAndSetsTheTarget) {
  ForgeState state = on_tab(ForgeTab::Transfer);
  ForgeInventory inventory{};
  inventory[0] = cell(3000, 4);
  inventory[1] = cell(3001, 1);
  // Collecting before adding gives both slots their tiers, 4 and 1, which the target set by
  // Confirm is worked out from.
  collect_forge_items(state, inventory, {});
  add_forge_item(state, ItemLocation::inventory(0), 3000);
  add_forge_item(state, ItemLocation::inventory(1), 3001);
  state.serial = 3;
  state.dirty = false;
  state.result = answer(ForgeTab::Transfer, 3, 99);
  state.status = "old";
  std::vector<ForgeAction> actions;
  confirm_forge(state, actions);
  ASSERT_EQ(actions.size(), 1u);
  const auto& confirm = std::get<ForgeConfirm>(actions[0]);
  EXPECT_TRUE(confirm.token_valid);
  EXPECT_EQ(confirm.token, 99u);
  EXPECT_EQ(confirm.items.size(), 2u);
  EXPECT_EQ(state.status, std::nullopt);
  EXPECT_EQ(state.reveal.phase, ForgeRevealPhase::Armed);
  EXPECT_EQ(state.reveal.forging_item_id, 3001) << "Transfer forges the receiving item";
  // The receiving item is at tier 1 and the source at tier 4; the expected tier is 3, one below
  // the source.
  EXPECT_EQ(state.target, (ForgeTarget{ItemLocation::inventory(1), 3001, 1, 3, ForgeTargetState::Waiting}));

  // A Fuse of tier-255 items has no target; a stale token goes without its flag.
  ForgeState fuse = on_tab(ForgeTab::Fuse);
  inventory[0] = cell(3000, 255);
  collect_forge_items(fuse, inventory, {});
  add_forge_item(fuse, ItemLocation::inventory(0), 3000);
  // The answer is numbered 1 while this state's serial is still 0, so its token 5 does not belong
  // to the current preview.
  fuse.result = answer(ForgeTab::Fuse, 1, 5);
  actions.clear();
  // An action is added although the serials differ, so confirm_forge does not rely on
  // forge_confirm_enabled itself. One tier above 255 would not fit the tier's byte, which is why
  // no target is set.
  confirm_forge(fuse, actions);
  EXPECT_FALSE(std::get<ForgeConfirm>(actions[0]).token_valid);
  EXPECT_EQ(fuse.target.state, ForgeTargetState::None);
}

TEST(ForgeState, TheRevealWaitsForItsOutcomeAndTheTargetIsReleasedInTime) {
  ForgeState state = new_forge_state();
  state.reveal.phase = ForgeRevealPhase::Armed;
  state.target = ForgeTarget{ItemLocation::inventory(0), 3000, 2, 3, ForgeTargetState::Waiting};
  // The first advance turns Armed into Running and notes 10.0 as the start, from which the later
  // times are counted.
  advance_forge_reveal(state.reveal, 10.0);
  EXPECT_EQ(state.reveal.phase, ForgeRevealPhase::Running);
  state.reveal.name = "Sword";  // an instant outcome
  // At 11.5 the reveal has run for 1.5 s and is held back although the outcome is known; at 11.7,
  // after 1.7 s, it shows. The OK follows later still: not 0.5 s after that, but by 0.7 s.
  advance_forge_reveal(state.reveal, 11.5);
  EXPECT_FALSE(state.reveal.revealed);
  advance_forge_reveal(state.reveal, 11.7);
  EXPECT_TRUE(state.reveal.revealed);
  EXPECT_FALSE(forge_reveal_ok_shown(state.reveal, 12.2));
  EXPECT_TRUE(forge_reveal_ok_shown(state.reveal, 12.4));

  // The time counts from the start at 10.0, not from the reveal at 11.7: 129.0 is 119 s in and
  // keeps the target, 130.5 is 120.5 s in and releases it.
  release_forge_target(state, 129.0);
  EXPECT_EQ(state.target.state, ForgeTargetState::Waiting) << "with an outcome: kept for 120 s";
  release_forge_target(state, 130.5);
  EXPECT_EQ(state.target.state, ForgeTargetState::None);

  state.reveal = ForgeReveal{};
  state.reveal.phase = ForgeRevealPhase::Running;
  state.target.state = ForgeTargetState::Waiting;
  // The new reveal has no noted start, so the time counts from zero. Exactly 15.0 still keeps the
  // target; only a time beyond the limit releases it.
  release_forge_target(state, 15.0);
  EXPECT_EQ(state.target.state, ForgeTargetState::Waiting);
  release_forge_target(state, 15.1);
  EXPECT_EQ(state.target.state, ForgeTargetState::None) << "without an outcome: 15 s";
}

}  // namespace
}  // namespace kavra::app
