#pragma once
// What the HUD shows of the forge each frame: the item where the forged one is expected (the
// target, while it stands) and the inventory slots whose items lie in the forge. Cleared while
// the forge is closed.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/commerce/forge_state.hpp"

namespace kavra::app {

struct ForgeHudMarks {
  std::optional<ForgeSourceMark> source;
  std::vector<std::uint8_t> inventory_slots;
};

}  // namespace kavra::app
