#pragma once
// The player's statistics as the HP/MP and skills windows take them, from the records the world
// events keep.

#include "app/frame/world_events_state.hpp"
#include "app/hud/stats_panels.hpp"

namespace kavra::app {

// Values that have not arrived are zeros.
hud::HudStatistics hud_statistics_of(const PlayerRecords& records);

}  // namespace kavra::app
