#pragma once
// Colour arithmetic of the item slots. Colours are 32-bit values with red in the
// lowest byte and premultiplied alpha, as the toolkit's draw lists take them.

#include <array>
#include <cstdint>
#include <optional>

namespace kavra::app::hud {

// value × 255 turned into a byte: clamped to 0..255, truncated; NaN gives 0.
std::uint8_t saturating_byte(float value);

constexpr std::uint32_t rgba32(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
  return std::uint32_t{r} | (std::uint32_t{g} << 8) | (std::uint32_t{b} << 16) | (std::uint32_t{a} << 24);
}

// A rarity tier's colour as red, green, blue fractions; none for tier 0 or above 5.
std::optional<std::array<float, 3>> rarity_color(std::uint8_t tier);
// The same as an opaque 32-bit colour.
std::optional<std::uint32_t> rarity_color32(std::uint8_t tier);
// The frame's fill: the rarity colour at 18 % (each byte × 0.18, rounded; alpha 46).
std::optional<std::uint32_t> rarity_fill32(std::uint8_t tier);

}  // namespace kavra::app::hud
