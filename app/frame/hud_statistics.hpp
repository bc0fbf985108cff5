#pragma once
// The player's statistics as the HP/MP and skills windows take them, from the records the world
// events and the window-state events keep.

#include <optional>

#include "app/frame/window_states.hpp"
#include "app/frame/world_events_state.hpp"
#include "app/hud/stats_panels.hpp"

namespace kavra::app {

// Values that have not arrived are zeros.
hud::HudStatistics hud_statistics_of(const PlayerRecords& records, const std::optional<EquipmentStats>& equipment);

}  // namespace kavra::app
