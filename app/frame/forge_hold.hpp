#pragma once
// FIXME: stand-in for the forge window's state until the forge exists: the frame only asks it
// whether an item lies in the forge. The forge's own code replaces this file, keeping the names
// ForgeState, forge_holds_item and forge_release_item. No App holds one yet, so in the program no item is held.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "net/protocol_types.hpp"

namespace kavra::app {

struct ForgeState {
  // The locations of the items placed in the forge.
  std::vector<net::ItemLocation> held;
};

inline bool forge_holds_item(const ForgeState& forge, const net::ItemLocation& location) {
  return std::find(forge.held.begin(), forge.held.end(), location) != forge.held.end();
}

// Puts the item at `location` into the forge, or takes it out when it is there already.
inline void forge_release_item(ForgeState& forge, const net::ItemLocation& location, std::uint16_t /*item_id*/) {
  const auto held = std::find(forge.held.begin(), forge.held.end(), location);
  if (held != forge.held.end()) {
    forge.held.erase(held);
  } else {
    forge.held.push_back(location);
  }
}

}  // namespace kavra::app
