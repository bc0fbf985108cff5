#pragma once
// A forge that holds items at given locations, for the tests of the code that asks the forge
// whether it holds an item: Salvage, whose list takes any number of entries in order.

#include <initializer_list>
#include <vector>

#include "app/commerce/forge_state.hpp"

namespace kavra::test {

inline app::ForgeState forge_holding(std::initializer_list<net::ItemLocation> locations) {
  app::ForgeState forge = app::new_forge_state();
  forge.tab = app::ForgeTab::Salvage;
  app::reset_forge_slots(forge);
  for (const net::ItemLocation& location : locations) app::add_forge_item(forge, location, 100);
  return forge;
}

// The locations of the filled slots, in slot order.
inline std::vector<net::ItemLocation> forge_locations(const app::ForgeState& forge) {
  std::vector<net::ItemLocation> held;
  for (const app::ForgeSlotEntry& slot : forge.slots) {
    if (slot.filled()) held.push_back(slot.location);
  }
  return held;
}

}  // namespace kavra::test
