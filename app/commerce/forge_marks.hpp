#pragma once
// What the HUD shows of the forge each frame: the item where the forged one is expected (the
// target, while it stands) and the inventory slots whose items lie in the forge. Cleared while
// the forge is closed.

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "app/commerce/forge_state.hpp"

namespace kavra::app {

struct ForgeHudMarks {
  std::optional<ForgeSourceMark> source;
  std::vector<std::uint8_t> inventory_slots;
};

// The inventory slot (0 to 9) of the standing target; none for a target elsewhere or none.
inline std::optional<std::uint8_t> forge_target_slot(const ForgeHudMarks& marks) {
  if (!marks.source) return std::nullopt;
  const auto* inventory = std::get_if<net::ItemLocation::Inventory>(&marks.source->location.where);
  if (inventory == nullptr || inventory->slot >= 10) return std::nullopt;
  return static_cast<std::uint8_t>(inventory->slot);
}

// The container slot of the standing target, as (container, slot); none for a target elsewhere.
inline std::optional<std::pair<std::uint8_t, std::uint8_t>> forge_target_cell(const ForgeHudMarks& marks) {
  if (!marks.source) return std::nullopt;
  const auto* cell = std::get_if<net::ItemLocation::Container>(&marks.source->location.where);
  if (cell == nullptr) return std::nullopt;
  return std::pair{cell->container, cell->slot};
}

}  // namespace kavra::app
