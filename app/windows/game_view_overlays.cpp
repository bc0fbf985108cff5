/*
 * Works out colours, offsets and strings for the overlays from the arguments alone, keeping no
 * state between calls. Speech takes the longest path: speech_lines gives each message to
 * speech_text, which bounds it with speech_head, wraps it and cuts it, and the caller's
 * text_height then spaces the older ones. An animated text takes its alpha first, because the
 * colour is multiplied by it, and its rise from the same capped age.
 */
#include "app/windows/game_view_overlays.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/windows/panel_text.hpp"
#include "core/text.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app::windows {

std::uint32_t health_bar_colour(double fraction) {
  const double q = 100.0 * fraction;
  // Tested from the top down, each limit belonging to the higher band: 0.45 gives q = 45, which
  // fails 95 and 60 and stops at 30.
  if (q >= 95.0) return 0xFF00C000;
  if (q >= 60.0) return 0xFF60C060;
  if (q >= 30.0) return 0xFFC0C000;
  if (q >= 10.0) return 0xFFC03030;
  if (q >= 4.0) return 0xFFC00000;
  return 0xFF600000;
}

double health_fraction(std::uint32_t hp, std::uint32_t max_hp) {
  // Avoids dividing by zero. The result can exceed 1 when hp is above max_hp; health_bar_fill caps
  // it.
  if (max_hp == 0) return 1.0;
  return static_cast<double>(hp) / static_cast<double>(max_hp);
}

// Half health fills 14.7. Only the upper end is capped, so the fraction must not be negative.
float health_bar_fill(double fraction) { return static_cast<float>(std::min(fraction, 1.0) * 29.4); }

float glow_pulse(double seconds) {
  // Swings between 0.5 and 1.0 every 1.8 seconds: 1.0 at 0.45 s, 0.5 at 1.35 s.
  return static_cast<float>(0.75 + 0.25 * std::sin(seconds * 2.0 * std::numbers::pi / 1.8));
}

// On for 0 to 499 ms, off for 500 to 999, on again at 1000.
bool blink_on(std::uint64_t clock_ms) { return (clock_ms / 500) % 2 == 0; }

IconPlaces icon_places(std::uint8_t shield, std::uint8_t skull, bool blink, std::size_t shield_textures,
                       std::size_t skull_textures) {
  IconPlaces places;
  constexpr float k_icon_x = 14.4f;
  constexpr float k_icon_y = 6.0f;
  // A value of 0 or beyond the texture count leaves the place empty, which keeps the index within
  // the textures.
  if (shield >= 1 && shield <= shield_textures && ((shield != 7 && shield != 8) || blink)) {
    places.shield = std::array<float, 2>{k_icon_x, k_icon_y};
    places.shield_index = shield - 1u;
  }
  if (skull >= 1 && skull <= skull_textures) {
    // Tests the value rather than places.shield, so the skull stays at 28.8 while a blinking
    // shield is off instead of jumping sideways.
    const float x = shield != 0 ? k_icon_x + 14.4f : k_icon_x;
    places.skull = std::array<float, 2>{x, k_icon_y};
    places.skull_index = skull - 1u;
  }
  return places;
}

OverlayParts overlay_parts(bool is_player, std::uint32_t id, std::uint32_t max_hp, std::uint8_t info_setting) {
  if (info_setting == 0) return {};
  OverlayParts parts;
  // Ids from 0x80000000 up turn negative in the cast and get no bar.
  parts.bar = is_player ? max_hp != 0 : static_cast<std::int32_t>(id) >= 0;
  parts.icons = true;
  parts.name = info_setting == 2;
  return parts;
}

std::uint8_t animated_text_alpha(double age_seconds) {
  const double a = std::min(age_seconds, 1.0);
  // Opaque for 0.7 seconds, then a linear fade: age 0.85 gives half, cut down to 127, and age 1 or
  // more gives 0.
  if (a <= 0.7) return 255;
  return static_cast<std::uint8_t>(std::clamp((1.0 - a) / 0.3, 0.0, 1.0) * 255.0);
}

std::array<std::uint8_t, 4> cube_colour(std::uint8_t index, std::uint8_t alpha) {
  // The index is read as three base-6 digits, red first: 35 is 0, 5, 5, so red 0 and green and
  // blue 255. Red wraps from 216 on.
  std::array<std::uint8_t, 4> rgba = {static_cast<std::uint8_t>(((index / 36) % 6) * 51),
                                      static_cast<std::uint8_t>(((index / 6) % 6) * 51),
                                      static_cast<std::uint8_t>((index % 6) * 51), alpha};
  if (alpha >= 1 && alpha <= 254) {
    for (int i = 0; i < 3; ++i) {
      // Divides by 255 with rounding, in integers: 255 at alpha 127 gives 32513, then 127.
      const unsigned v = rgba[i] * unsigned{alpha} + 128u;
      rgba[i] = static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
    }
  }
  return rgba;
}

AnimatedTextLook animated_text_look(std::string_view text, double age_seconds, std::uint8_t colour,
                                    std::uint8_t stack) {
  const double a = std::min(age_seconds, 1.0);
  AnimatedTextLook look;
  look.alpha = animated_text_alpha(a);
  look.rgba = cube_colour(colour, look.alpha);
  const float raised = (text == "PARRIED!" || text == "CRITICAL!") ? 6.0f : 0.0f;
  // At age 0.5 and stack 1, "PARRIED!" sits at x 6 and y −8 − 12 − 6 = −26.
  look.offset = {6.0f * stack, static_cast<float>(-16.0 * a) - 12.0f * stack - raised};
  return look;
}

SpeechStyle speech_style(net::SpeakType kind) {
  using net::SpeakType;
  constexpr std::uint32_t yellow = 0xFFFFFF00;
  constexpr std::uint32_t cyan = 0xFF5FF7F7;
  constexpr std::uint32_t red = 0xFFF55E5E;
  constexpr std::uint32_t orange = 0xFFFE6500;
  // Kinds without a case fall through to the yellow "says" at the end.
  switch (kind) {
    case SpeakType::Say:
    case SpeakType::ChannelYellow:
    case SpeakType::ReportChannel:
    case SpeakType::ReportContinue:
      return {yellow, "says"};
    case SpeakType::Whisper:
      return {yellow, "whispers"};
    case SpeakType::Yell:
      return {yellow, "yells"};
    case SpeakType::PrivateTo:
      return {cyan, "tells you"};
    case SpeakType::PrivateRed:
      return {red, "tells you"};
    case SpeakType::Broadcast:
      return {red, "broadcasts"};
    case SpeakType::ChannelRed:
    case SpeakType::ChannelRedAnonymous:
      return {red, "says"};
    case SpeakType::MonsterSay:
    case SpeakType::ChannelOrange:
    case SpeakType::ReportAnswer:
      return {orange, "says"};
    case SpeakType::MonsterYell:
      return {orange, "yells"};
  }
  return {yellow, "says"};
}

std::string speech_header(std::string_view speaker, net::SpeakType kind) {
  std::string header(speaker);
  header += ' ';
  header += speech_style(kind).verb;
  header += ':';
  return header;
}

// Bounds the wrapping work: 8 × 41 + 1 = 329 characters at most.
std::string_view speech_head(std::string_view message) {
  // A line takes at most 40 characters and the one blank it breaks at: one character more than the
  // lines can take always starts a line beyond them, and the lines before it are those of the whole
  // message, since wrapping goes word by word from the start. The characters are those drawn: an
  // accent joined to its letter is one.
  return ui::drawn_chars(message, kSpeechLines * (kSpeechChars + 1) + 1);
}

std::string speech_text(std::string_view message) {
  std::string wrapped = wrap_to_chars(speech_head(message), kSpeechChars);
  std::size_t end = 0;
  // Steps past eight line breaks; a text with fewer fits and returns whole. Otherwise `end` lies
  // just after the eighth.
  for (std::size_t line = 0; line < kSpeechLines; ++line) {
    const std::size_t next = wrapped.find('\n', end);
    if (next == std::string::npos) return wrapped;
    end = next + 1;
  }
  // More lines than the bubble shows: the last one shown gives its end to "…".
  wrapped.resize(end - 1);
  const std::size_t last = wrapped.rfind('\n') == std::string::npos ? 0 : wrapped.rfind('\n') + 1;
  // Cuts to 39 characters to leave room for the mark. The cut view only supplies a length, so
  // resizing the string it looks into is harmless.
  wrapped.resize(last + core::cut_to_chars(std::string_view(wrapped).substr(last), kSpeechChars - 1).size());
  wrapped += ui::kCutMark;
  return wrapped;
}

std::vector<SpeechLine> speech_lines(std::string_view header, std::span<const std::string> messages, float anchor_y,
                                     const std::function<float(std::string_view)>& text_height) {
  std::vector<SpeechLine> lines;
  if (messages.empty()) return lines;
  lines.push_back({speech_text(messages.back()), anchor_y, true});
  float y = anchor_y;
  // Counts down from the second newest; with one message the test fails at once, before the
  // unsigned index could wrap.
  for (std::size_t i = messages.size() - 1; i-- > 0;) {
    std::string text = speech_text(messages[i]);
    const float height = text_height(text);
    lines.push_back({std::move(text), y, false});
    // Moves up only after the line is stored, since y is its bottom. From anchor 100 with heights
    // 20 and 30, the bottoms are 100 and 80, and the header's is 50.
    y -= height;
  }
  lines.push_back({std::string(header), y, false});
  return lines;
}

std::array<float, 2> creature_anchor_world(std::array<float, 2> position, std::array<float, 2> displacement,
                                           float elevation) {
  // Position 100, displacement 8 and elevation 4 on both axes give (103, 85).
  return {position[0] + 16.0f - displacement[0] - elevation - 1.0f, position[1] - displacement[1] - elevation - 3.0f};
}

}  // namespace kavra::app::windows
