/*
 * Decides when animated texts, speech bubbles and missiles leave their lists, and how high a new
 * animated text stacks. Each prune compares age_of an entry with a lifetime that is constant or
 * computed from the entry itself, so entries store only their start time.
 */
#include "app/frame/list_lifetimes.hpp"

#include <cmath>

#include "core/text.hpp"

namespace kavra::app {

FrameClock::duration age_of(FrameClock::time_point created, FrameClock::time_point now) {
  return created >= now ? FrameClock::duration::zero() : now - created;
}

Millis speech_bubble_lifetime(const SpeechBubble& bubble) {
  std::int64_t characters = 0;
  for (char c : bubble.text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so an accented letter stored as C3 A9
    // counts once.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  // The 4 second floor holds up to 66 characters (3960 ms); 67 give 4020 ms.
  return std::max(Millis{4000}, Millis{60 * characters});
}

Millis projectile_flight_time(const core::Position& source, const core::Position& target) {
  // The differences are taken in 64 bits so that far-apart positions cannot wrap.
  const auto dx = static_cast<float>(static_cast<std::int64_t>(target.x) - source.x);
  const auto dy = static_cast<float>(static_cast<std::int64_t>(target.y) - source.y);
  // The outer root makes long shots faster per tile: 3 by 4 tiles is distance 5, so 335 ms.
  const float ms = 150.0f * std::sqrt(std::sqrt(dx * dx + dy * dy));
  return Millis{core::saturating_cast<std::uint32_t>(static_cast<double>(ms))};
}

Millis effect_lifetime(std::uint8_t frames) { return kEffectFrameTime * std::max<int>(1, frames); }

void retain_young_texts(std::vector<AnimatedTextEntry>& texts, FrameClock::time_point now) {
  std::erase_if(texts, [&](const AnimatedTextEntry& t) { return age_of(t.created, now) >= kAnimatedTextLifetime; });
}

void retain_live_speech_texts(std::vector<SpeechBubble>& bubbles, FrameClock::time_point now) {
  std::erase_if(bubbles, [&](const SpeechBubble& b) { return age_of(b.created, now) >= speech_bubble_lifetime(b); });
}

void retain_flying_missiles(std::vector<Projectile>& projectiles, FrameClock::time_point now) {
  std::erase_if(projectiles, [&](const Projectile& p) {
    const auto floor = static_cast<std::int8_t>(p.floor);
    return age_of(p.start, now) >= projectile_flight_time({p.from_x, p.from_y, floor}, {p.to_x, p.to_y, floor});
  });
}

std::uint8_t recent_height_at_position(std::span<const AnimatedTextEntry> texts, const core::Position& position,
                                       std::uint8_t level, FrameClock::time_point now) {
  for (const AnimatedTextEntry& text : texts) {
    // The window is shorter than the text lifetime, so a text aged 700 ms is still listed but no
    // longer pushes new ones up.
    if (text.position != position || age_of(text.created, now) >= kTextStackWindow) continue;
    // Added as int and capped, so level 255 cannot wrap to 0.
    const int above = std::min(text.level + 1, int{std::numeric_limits<std::uint8_t>::max()});
    level = std::max(level, static_cast<std::uint8_t>(above));
  }
  return level;
}

std::uint8_t new_text_level(std::span<const AnimatedTextEntry> texts, const core::Position& position,
                            FrameClock::time_point now) {
  // Call this before appending the new text, or it would count itself. Above a level 6 text the
  // result is 7, cut to 6.
  return std::min(recent_height_at_position(texts, position, 0, now), kMaxTextLevel);
}

std::int32_t chebyshev_distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by) {
  // Widened first, since two 32-bit coordinates can differ by more than 32 bits hold.
  const std::int64_t dx = std::llabs(static_cast<std::int64_t>(ax) - bx);
  const std::int64_t dy = std::llabs(static_cast<std::int64_t>(ay) - by);
  return static_cast<std::int32_t>(std::min<std::int64_t>(std::max(dx, dy), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace kavra::app
