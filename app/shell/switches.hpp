#pragma once
// Display and debug switches read from the environment. Each reader looks at its variable anew; the
// application start-up calls them once and keeps the values. An unset variable or one that is not
// valid UTF-8 gives the default without a log line; rejected values that warn do so at warning level
// under the target kavra_app.
//
// | variable                 | reader                    | form                                        |
// | KAVRA_BG_COLOR           | bg_color_setting          | "#"* RRGGBB, trimmed                        |
// | KAVRA_BG_SCRATCHES       | bg_scratches_setting      | a number >= 0, trimmed (default 1)          |
// | KAVRA_BLIT_FILTER        | blit_filter_setting       | sharp / linear / nearest, any case, trimmed |
// | KAVRA_LIGHT              | light_setting             | "off" (any case, trimmed) turns lighting off|
// | KAVRA_LIGHT_AMBIENT      | light_ambient_setting     | "<level>,<colour>", bytes                   |
// | KAVRA_AUTODUMP_MS        | autodump_ms_setting       | milliseconds from now, trimmed              |
// | KAVRA_AUTO_DUMP_SECS     | auto_dump_period          | seconds, fractions allowed, not trimmed     |
// | PELMORA_MAP_PREVIEW_POS  | map_preview_pos_setting   | "<x>,<y>,<z>[,...]"                         |

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "core/types.hpp"
#include "render/blit_filter.hpp"

namespace kavra::app {

// How the world view is scaled into the game panel.
using BlitFilter = render::BlitFilter;

// Red, green and blue from 0 to 1.
struct RgbColor {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  friend bool operator==(const RgbColor&, const RgbColor&) = default;
};

// The ambient light's level and its colour index into the 6 x 6 x 6 colour cube.
struct AmbientLight {
  std::uint8_t level = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const AmbientLight&, const AmbientLight&) = default;
};

using DumpClock = std::chrono::steady_clock;

// KAVRA_BG_COLOR; none leaves the desktop background's built-in tone.
std::optional<RgbColor> bg_color_setting();
// KAVRA_BG_SCRATCHES: the strength of the background's scratch sheet; 1 by default.
float bg_scratches_setting();
// KAVRA_BLIT_FILTER; sharp by default.
BlitFilter blit_filter_setting();
// KAVRA_LIGHT: false only for "off".
bool light_setting();
// KAVRA_LIGHT_AMBIENT.
std::optional<AmbientLight> light_ambient_setting();
// The ambient light's red, green and blue on a 0 to 255 scale; 255 each without the switch.
std::array<float, 3> ambient_light_rgb(const std::optional<AmbientLight>& ambient);
// KAVRA_AUTODUMP_MS: the moment of the call plus that many milliseconds. None as well when the moment
// lies beyond what the clock can represent.
std::optional<DumpClock::time_point> autodump_ms_setting();
// KAVRA_AUTO_DUMP_SECS: a finite, non-negative number of seconds. None as well when the delay, added to
// the current time, lies beyond what the clock can represent.
std::optional<DumpClock::duration> auto_dump_period();
// PELMORA_MAP_PREVIEW_POS: the first three comma-separated parts, trimmed, as x, y and floor.
std::optional<core::Position> map_preview_pos_setting();

// now + delay, or none when the sum cannot be represented (or the delay is negative).
std::optional<DumpClock::time_point> deadline_after(DumpClock::time_point now, DumpClock::duration delay);

}  // namespace kavra::app
