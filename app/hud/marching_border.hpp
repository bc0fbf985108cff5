#pragma once
// The running gold border of highlighted items: a fading tail that laps the slot's edge clockwise
// once every 1.6 seconds.

#include <array>

namespace kavra::app::hud {

struct BorderPoint {
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const BorderPoint&, const BorderPoint&) = default;
};

// The point at distance `position` (taken modulo the perimeter 2 (w + h)) along the edge of the
// rectangle with top-left (x, y) and size (w, h), going clockwise from the top-left corner: the
// top edge left to right, the right edge down, the bottom edge right to left, the left edge up.
BorderPoint border_point(float x, float y, float w, float h, float position);

inline constexpr int k_border_segments = 24;
inline constexpr float k_border_lap_seconds = 1.6f;

struct BorderSegment {
  float from = 0.0f;  // position along the perimeter
  float to = 0.0f;
  float fade = 1.0f;  // 1 at the head, falling to 1/24 at the tail's end
};

// The tail's 24 segments at `seconds` of toolkit time on a border of perimeter `perimeter`.
std::array<BorderSegment, k_border_segments> border_segments(float perimeter, double seconds);

}  // namespace kavra::app::hud
