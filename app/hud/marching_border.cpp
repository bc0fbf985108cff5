/*
 * Turns a time into a fading run of segments along a rectangle's edge, and a distance along that
 * edge into a point. Both wrap distances alike, so a segment crossing the start corner has `from`
 * below `to`.
 */
#include "app/hud/marching_border.hpp"

#include <cmath>

namespace kavra::app::hud {

namespace {

float wrap(float position, float perimeter) {
  // Written as a negation so that a NaN perimeter also gives 0.
  if (!(perimeter > 0.0f)) return 0.0f;
  const float wrapped = std::fmod(position, perimeter);
  return wrapped < 0.0f ? wrapped + perimeter : wrapped;
}

}  // namespace

BorderPoint border_point(float x, float y, float w, float h, float position) {
  float d = wrap(position, 2.0f * (w + h));
  if (d <= w) return {x + d, y};
  d -= w;
  if (d <= h) return {x + w, y + d};
  d -= h;
  if (d <= w) return {x + w - d, y + h};
  d -= w;
  return {x, y + h - d};
}

std::array<BorderSegment, k_border_segments> border_segments(float perimeter, double seconds) {
  const double laps = seconds / k_border_lap_seconds;
  const float head = static_cast<float>(laps - std::floor(laps)) * perimeter;
  // The tail covers a third of the edge: a perimeter of 144 gives 24 steps of 2.
  const float step = perimeter / 3.0f / static_cast<float>(k_border_segments);
  std::array<BorderSegment, k_border_segments> segments{};
  for (int k = 0; k < k_border_segments; ++k) {
    const auto kf = static_cast<float>(k);
    segments[static_cast<std::size_t>(k)] = {wrap(head - kf * step, perimeter),
                                             wrap(head - (kf + 1.0f) * step, perimeter),
                                             1.0f - kf / static_cast<float>(k_border_segments)};
  }
  return segments;
}

}  // namespace kavra::app::hud
