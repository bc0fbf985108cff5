/*
 * Derives the item slots' colours in steps: a tier gives fractions, these give an opaque packed
 * colour, and that gives the faded fill. A tier without a colour is an empty result at each step,
 * so the switch alone decides which tiers have one.
 */
#include "app/hud/slot_colours.hpp"

#include <cmath>

namespace kavra::app::hud {

namespace {

// A float turned into a byte with saturation: NaN and anything below 0 give 0.
std::uint8_t clamp_to_byte(float value) {
  // Comparisons with NaN are false, so the negated test catches it too. Casting NaN or a value out
  // of range to an integer would be undefined.
  if (!(value > 0.0f)) return 0;
  if (value >= 255.0f) return 255;
  return static_cast<std::uint8_t>(value);
}

std::uint8_t channel(std::uint32_t colour, int index) {
  return static_cast<std::uint8_t>((colour >> (8 * index)) & 0xFFu);
}

}  // namespace

// The fraction is cut off, not rounded: 0.33 gives 84.15 and so 84.
std::uint8_t saturating_byte(float value) { return clamp_to_byte(value * 255.0f); }

std::optional<std::array<float, 3>> rarity_color(std::uint8_t tier) {
  switch (tier) {
    case 1:
      return std::array<float, 3>{0.33f, 0.80f, 0.36f};
    case 2:
      return std::array<float, 3>{0.30f, 0.56f, 0.95f};
    case 3:
      return std::array<float, 3>{0.64f, 0.38f, 0.92f};
    case 4:
      return std::array<float, 3>{0.95f, 0.55f, 0.20f};
    case 5:
      return std::array<float, 3>{1.0f, 0.82f, 0.25f};
    default:
      return std::nullopt;
  }
}

std::optional<std::uint32_t> rarity_color32(std::uint8_t tier) {
  const std::optional<std::array<float, 3>> rgb = rarity_color(tier);
  if (!rgb) return std::nullopt;
  return rgba32(saturating_byte((*rgb)[0]), saturating_byte((*rgb)[1]), saturating_byte((*rgb)[2]));
}

std::optional<std::uint32_t> rarity_fill32(std::uint8_t tier) {
  const std::optional<std::uint32_t> full = rarity_color32(tier);
  if (!full) return std::nullopt;
  // Premultiplied colours need their colour bytes faded along with the alpha: a red of 84 becomes
  // 15.12, so 15, and 255 × 0.18 is 45.9, hence the alpha of 46.
  const auto fade = [&](int index) {
    return static_cast<std::uint8_t>(std::lround(static_cast<float>(channel(*full, index)) * 0.18f));
  };
  return rgba32(fade(0), fade(1), fade(2), 46);
}

}  // namespace kavra::app::hud
