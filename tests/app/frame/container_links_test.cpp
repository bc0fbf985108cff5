// Which slots hold the open containers: nested containers link to their parent's slot, containers
// opened from the inventory to the inventory slot that still holds them.
#include "app/frame/container_links.hpp"

#include <gtest/gtest.h>

#include <array>

#include "app/frame/window_states.hpp"

namespace kavra::app {
namespace {

// Each test sets up open windows, their paths and an inventory, and compares the two link maps
// that container_links builds from them. One map goes from a parent window and slot to the
// container open from it, the other from an inventory slot to the container it holds. The linked
// value is the window's index plus one, held at 255. A link needs a known path, a pickupable
// container type and, depending on the path, an open parent or a matching inventory cell.
constexpr std::uint16_t k_linked_backpack = 2854;
constexpr std::uint16_t k_linked_bag = 2853;
constexpr std::uint16_t k_chest = 1740;  // a container that is not pickupable

using Inventory = std::array<std::optional<net::SlotItem>, 10>;

net::OpenContainer open_container(std::uint8_t index, std::uint16_t item) {
  net::OpenContainer c;
  c.index = index;
  c.container_item_id = item;
  return c;
}

class ContainerLinksTest : public ::testing::Test {
 protected:
  ContainerLinksTest() {
    // Item types are stored from id 100 on, so id 2854 is entry 2754. 3000 entries cover ids 100
    // to 3099, which includes the three used here.
    things.items.resize(3000);
    for (const std::uint16_t id : {k_linked_backpack, k_linked_bag}) {
      things.items[id - 100].container = true;
      things.items[id - 100].pickupable = true;
    }
    things.items[k_chest - 100].container = true;
    inventory[2] = net::SlotItem{k_linked_backpack, std::nullopt, 0};
  }

  // Reads the members at the time of the call, so a test can change them and ask again.
  ContainerLinks links() const { return container_links(open, paths, inventory, things); }

  assets::DatFile things;
  Inventory inventory{};
  std::vector<net::OpenContainer> open;
  std::map<std::uint8_t, ContainerPath> paths;
};

TEST_F(ContainerLinksTest, ABackpackAndTwoNestedBagsLinkToTheirSlots) {
  open = {open_container(0, k_linked_backpack), open_container(1, k_linked_bag), open_container(4, k_linked_bag)};
  paths[0] = ContainerPath{{2, k_linked_backpack}, {}};
  paths[1] = ContainerPath{{2, k_linked_backpack}, {{5, k_linked_bag}}};
  paths[4] = ContainerPath{{2, k_linked_backpack}, {{5, k_linked_bag}, {0, k_linked_bag}}};
  const ContainerLinks made = links();
  // Window 1's path without its last step is window 0's path, so slot 5 of window 0 maps to 1 + 1
  // = 2. Window 4's path without its last step is window 1's, so slot 0 of window 1 maps to 4 + 1
  // = 5.
  const decltype(made.container_slots) nested = {{{0, 5}, 2u}, {{1, 0}, 5u}};
  EXPECT_EQ(made.container_slots, nested);
  // Only window 0 has no steps, so it alone links to the inventory, with 0 + 1 = 1.
  const decltype(made.inventory_slots) held = {{2, 1u}};
  EXPECT_EQ(made.inventory_slots, held);
}

TEST_F(ContainerLinksTest, WhatLeavesAContainerUnlinked) {
  using InventoryLinks = std::map<std::uint8_t, std::uint32_t>;
  struct Case {
    const char* what;
    std::vector<net::OpenContainer> open;
    std::map<std::uint8_t, ContainerPath> paths;
    InventoryLinks inventory_links;
  };
  const ContainerPath backpack{{2, k_linked_backpack}, {}};
  // A path alone is not enough: the closed parent still has one here but is not in the open list.
  // The last two rows still expect slot 2 to link to window 0, since only the nested bag fails.
  // Its parent must match in root and in all steps but the last, so with two steps the link does
  // not fall back to window 0.
  const std::vector<Case> cases = {
      {"no path known", {open_container(0, k_linked_backpack)}, {}, {}},
      {"not pickupable", {open_container(0, k_chest)}, {{0, ContainerPath{{2, k_chest}, {}}}}, {}},
      {"the item is below the item range", {open_container(0, 50)}, {{0, ContainerPath{{2, 50}, {}}}}, {}},
      {"the inventory slot holds another item",
       {open_container(0, k_linked_bag)},
       {{0, ContainerPath{{2, k_linked_bag}, {}}}},
       {}},
      {"the inventory slot is empty",
       {open_container(0, k_linked_backpack)},
       {{0, ContainerPath{{3, k_linked_backpack}, {}}}},
       {}},
      {"the root is no inventory slot",
       {open_container(0, k_linked_backpack)},
       {{0, ContainerPath{{10, k_linked_backpack}, {}}}},
       {}},
      {"the parent is closed",
       {open_container(1, k_linked_bag)},
       {{1, ContainerPath{{2, k_linked_backpack}, {{5, k_linked_bag}}}}, {0, backpack}},
       {}},
      {"the parent has another root",
       {open_container(0, k_linked_backpack), open_container(1, k_linked_bag)},
       {{0, backpack}, {1, ContainerPath{{3, k_linked_backpack}, {{5, k_linked_bag}}}}},
       {{2, 1u}}},
      {"the parent is two steps up",
       {open_container(0, k_linked_backpack), open_container(1, k_linked_bag)},
       {{0, backpack}, {1, ContainerPath{{2, k_linked_backpack}, {{5, k_linked_bag}, {1, k_linked_bag}}}}},
       {{2, 1u}}},
  };
  for (const Case& c : cases) {
    open = c.open;
    paths = c.paths;
    const ContainerLinks made = links();
    // No row may link to a parent's slot, whatever the inventory links are.
    EXPECT_TRUE(made.container_slots.empty()) << c.what;
    EXPECT_EQ(made.inventory_slots, c.inventory_links) << c.what;
  }
}

TEST_F(ContainerLinksTest, TheLastContainerNumberStaysAt255) {
  // 254 becomes 255 as usual, while 255 would become 256 and is held at 255, so both windows end
  // with the same value.
  open = {open_container(254, k_linked_backpack), open_container(255, k_linked_bag)};
  paths[254] = ContainerPath{{2, k_linked_backpack}, {}};
  paths[255] = ContainerPath{{2, k_linked_backpack}, {{7, k_linked_bag}}};
  const ContainerLinks made = links();
  EXPECT_EQ(made.inventory_slots.at(2), 255u);
  EXPECT_EQ(made.container_slots.at({254, 7}), 255u);
}

}  // namespace
}  // namespace kavra::app
