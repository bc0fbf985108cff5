#pragma once
// The player's statistics as the HP/MP and skills windows take them, from the records the world
// events and the window-state events keep.

#include <cstdint>
#include <map>
#include <optional>

#include "app/frame/window_states.hpp"
#include "app/frame/world_events_state.hpp"
#include "app/hud/inventory_window.hpp"
#include "app/hud/stats_panels.hpp"

namespace kavra::app {

// Values that have not arrived are zeros.
hud::HudStatistics hud_statistics_of(const PlayerRecords& records, const std::optional<EquipmentStats>& equipment);

// The inventory window's copy of the player's equipment, capacity, skull, party shield and
// conditions; a slot that holds a container open in its own window shows that window's number.
hud::InventoryView inventory_view_of(const PlayerRecords& records,
                                     const std::map<std::uint8_t, std::uint32_t>& container_links);

}  // namespace kavra::app
