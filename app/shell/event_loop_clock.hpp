#pragma once
// The event loop's clock and its instants. Cheap to include.

#include <chrono>

namespace kavra::app {

// Monotonic; an instant t has passed when now >= t.
using LoopClock = std::chrono::steady_clock;
using Instant = LoopClock::time_point;

}  // namespace kavra::app
