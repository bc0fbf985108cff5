#pragma once
// Testing aids over the game view: the frame-rate meter and the frame-rate and ping readout, the
// tile grid and the floor indicator, with the switches that turn them on.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/window_layout.hpp"

namespace kavra::app::windows {

using DebugClock = std::chrono::steady_clock;

// Frames counted over windows of at least one whole second.
struct FpsMeter {
  bool valid = false;
  std::uint32_t fps = 0;
  std::uint32_t count = 0;
  DebugClock::time_point window_start{};
};

// Counts a frame; once a whole second has passed since the window began, the figure becomes the
// frames of that window per second, rounded, and a new window begins.
void fps_meter_tick(FpsMeter& meter, DebugClock::time_point now);

struct LatencySample {
  std::uint32_t milliseconds = 0;
  DebugClock::time_point arrived{};
};

inline constexpr std::uint8_t k_ping_unknown = 255;

struct PerfOverlayText {
  std::string fps_text;
  std::string ping_text;
  std::uint8_t ping_class = k_ping_unknown;
  friend bool operator==(const PerfOverlayText&, const PerfOverlayText&) = default;
};

// "--" for a figure not yet known or a sample older than 5 whole seconds; the ping's class is 0
// below 100 ms, 1 below 200 ms, else 2.
PerfOverlayText perf_overlay_text(bool fps_valid, std::uint32_t fps, const std::optional<LatencySample>& latency,
                                  DebugClock::time_point now);

// The ping's colour (ARGB): green, amber, red, or white when unknown.
std::uint32_t ping_colour(std::uint8_t ping_class);

// The switches, read from the environment every frame.
struct DebugSwitches {
  bool grid = false;             // PELMORA_MAP_PREVIEW or KAVRA_DEBUG_GRID
  bool floor_indicator = false;  // either of those, or PELMORA_SYNC_DEBUG
};
DebugSwitches read_debug_switches();

// The readout's area at the top-left corner (foreground).
void draw_perf_readout(const PerfOverlayText& text);
// One tile's lines over the game view (points), on the debug layer.
void draw_tile_grid(const ui::Rect& view_points, float tile_points);

}  // namespace kavra::app::windows
