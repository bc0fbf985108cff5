#pragma once
// What the game view paints over the world, worked out without the toolkit: bar colours and
// widths, icon places, the rise and colour of animated texts, the speech texts' verbs, colours and
// stacking. app/windows/game_view_overlay_drawing.hpp paints them.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/protocol_types.hpp"

namespace kavra::app::windows {

// Colours are ARGB.
inline constexpr std::uint32_t k_grey_bar = 0xFF606060;
inline constexpr std::uint32_t k_walk_goal_colour = 0xFFFFE600;

// The bar colour for a health fraction (0..1).
std::uint32_t health_bar_colour(double fraction);
// The fraction of `hp` in `max_hp`: 1 when the maximum is 0.
double health_fraction(std::uint32_t hp, std::uint32_t max_hp);
// The filled part of a bar, in points.
float health_bar_fill(double fraction);
inline constexpr float k_bar_width = 32.4f;
inline constexpr float k_bar_height = 4.8f;

// The shared per-frame values from the application clock: the glow's pulse and the blink.
float glow_pulse(double seconds);
bool blink_on(std::uint64_t clock_ms);

// Where a creature's icons go, relative to its anchor; none for an icon not drawn.
struct IconPlaces {
  std::optional<std::array<float, 2>> shield;
  std::optional<std::array<float, 2>> skull;
  std::size_t shield_index = 0;
  std::size_t skull_index = 0;
};
// Values 1 and up index the textures at value − 1; shields 7 and 8 blink; the skull moves 14.4
// further right whenever there is a shield value, shown or not.
IconPlaces icon_places(std::uint8_t shield, std::uint8_t skull, bool blink, std::size_t shield_textures,
                       std::size_t skull_textures);
inline constexpr float k_icon_size = 13.2f;

// Which parts of a creature's overlay are drawn.
struct OverlayParts {
  bool bar = false;
  bool icons = false;
  bool name = false;
};
// The player's bar only with a maximum HP; a creature's only for an id that is not negative as a
// signed number; nothing with the information setting 0; names only with setting 2.
OverlayParts overlay_parts(bool is_player, std::uint32_t id, std::uint32_t max_hp, std::uint8_t info_setting);

// A rising animated text.
struct AnimatedTextLook {
  std::uint8_t alpha = 255;
  // Red, green, blue as drawn (premultiplied by the alpha), and the alpha.
  std::array<std::uint8_t, 4> rgba = {0, 0, 0, 255};
  // Offset from the tile's text point (points).
  std::array<float, 2> offset = {0.0f, 0.0f};
};
std::uint8_t animated_text_alpha(double age_seconds);
// The colour cube's entry `index` at `alpha`, premultiplied when alpha is 1 to 254.
std::array<std::uint8_t, 4> cube_colour(std::uint8_t index, std::uint8_t alpha);
AnimatedTextLook animated_text_look(std::string_view text, double age_seconds, std::uint8_t colour, std::uint8_t stack);

// The colour and the verb of a speech group.
struct SpeechStyle {
  std::uint32_t colour = 0;
  std::string_view verb;
  friend bool operator==(const SpeechStyle&, const SpeechStyle&) = default;
};
SpeechStyle speech_style(net::SpeakType kind);
std::string speech_header(std::string_view speaker, net::SpeakType kind);

// One text of a speech group in drawing order: its y, and whether it hangs from it (top) or
// stands on it (bottom).
struct SpeechLine {
  std::string text;
  float y = 0.0f;
  bool top_anchored = false;
  friend bool operator==(const SpeechLine&, const SpeechLine&) = default;
};
// A speech message wraps to lines of 40 characters, and its bubble shows at most this many of them:
// a long message would cover the world and, whole, overflow the toolkit.
inline constexpr std::size_t kSpeechChars = 40;
inline constexpr std::size_t kSpeechLines = 8;

// The start of a message that its bubble's lines can hold, and a little more, so that a cut shows.
std::string_view speech_head(std::string_view message);

// A message as its bubble shows it: wrapped to kSpeechChars, at most kSpeechLines lines; when some
// of it is left out, its last line ends in "…" (within the 40 characters).
std::string speech_text(std::string_view message);

// The group's messages oldest first, each as speech_text shows it: the newest hangs below the
// anchor, the older ones stack upwards from it, newest first, and the header tops them.
std::vector<SpeechLine> speech_lines(std::string_view header, std::span<const std::string> messages, float anchor_y,
                                     const std::function<float(std::string_view)>& text_height);

// A creature's anchor in world pixels: its position + (16 − dx, −dy) − (elevation, elevation) +
// (−1, −3).
std::array<float, 2> creature_anchor_world(std::array<float, 2> position, std::array<float, 2> displacement,
                                           float elevation);

}  // namespace kavra::app::windows
