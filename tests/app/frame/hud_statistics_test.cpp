// The inventory window's copy of the player's records.
#include "app/frame/hud_statistics.hpp"

#include <gtest/gtest.h>

namespace kavra::app {
namespace {

// Empty slots, a plain item and an item with a count are covered in one view, so a mix-up of slot
// positions shows as well as a wrong field.
TEST(InventoryView, CopiesTheRecordsAndShowsOpenContainersNumbers) {
  PlayerRecords records;
  net::ev::InventorySlot inventory;
  inventory.slots[2] = net::SlotItem{2854, std::nullopt, 0};
  inventory.slots[5] = net::SlotItem{3031, 37, 3, true, false};
  records.inventory = inventory;
  net::ev::PlayerStats stats;
  stats.capacity = 410;
  records.stats = stats;
  records.skull = 4;
  records.shield = 3;
  net::ev::PlayerIcons icons;
  icons.flags[0] = icons.flags[7] = true;
  records.icons = icons;

  const hud::InventoryView view = inventory_view_of(records, {{2, 4u}});
  // The optional count becomes a flag and a number: no count gives false and 0, while 37 gives
  // true and 37.
  EXPECT_EQ(view.cells[2], (hud::SlotItem{false, 0, 2854, false, false, 0}));
  EXPECT_EQ(view.cells[5], (hud::SlotItem{true, 37, 3031, true, false, 3}));
  EXPECT_FALSE(view.cells[0]);
  EXPECT_EQ(view.tiers, (std::unordered_map<std::uint8_t, std::uint32_t>{{2, 4u}}));
  EXPECT_EQ(view.capacity, 410);
  EXPECT_EQ(view.skull, 4);
  EXPECT_EQ(view.party_shield, 3);
  // Only the first and last flags are set, so a copy that misses either end fails.
  EXPECT_EQ(view.conditions, (std::array<bool, 8>{true, false, false, false, false, false, false, true}));
}

// Default records must still give a usable view, with numbers at zero.
TEST(InventoryView, NothingReceivedShowsAnEmptyInventory) {
  const hud::InventoryView view = inventory_view_of(PlayerRecords{}, {});
  for (const auto& cell : view.cells) EXPECT_FALSE(cell);
  EXPECT_TRUE(view.tiers.empty());
  EXPECT_EQ(view.capacity, 0);
}

}  // namespace
}  // namespace kavra::app
