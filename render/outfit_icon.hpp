#pragma once
// Outfit colours and the CPU recolouring of outfit pictures.
//
// An outfit is drawn from two pictures of the same frame: the base picture, which carries the
// shading, and a mask whose pixel hues tag the body parts (red body, yellow head, green legs,
// blue feet; grey and black also count as body). Each part takes one of the 133 palette
// colours: its hue and saturation come from the palette colour, its brightness is the base
// pixel's brightness times the palette colour's value, so the shading survives.
//
// The world pipeline (render/world_pipeline) recolours the same way on the GPU while it draws;
// recolour_outfit_rgba is its CPU twin for the small pictures the UI shows. Plain functions,
// cheap to include.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavra::render {

// 24-bit RGB colours (0xRRGGBB), 7 rows of 19: column 0 a grey ramp, columns 1 to 18 the colour
// circle in steps of 20 degrees; rows from light pastel down to dark saturated colours.
inline constexpr std::size_t k_outfit_palette_size = 133;
extern const std::array<std::uint32_t, k_outfit_palette_size> k_outfit_palette;

// A colour as (hue in turns 0..1, saturation, value).
using Hsv = std::array<float, 3>;

struct OutfitHsv {
  Hsv head = {0.0f, 0.0f, 0.0f};
  Hsv body = {0.0f, 0.0f, 0.0f};
  Hsv legs = {0.0f, 0.0f, 0.0f};
  Hsv feet = {0.0f, 0.0f, 0.0f};
  friend bool operator==(const OutfitHsv&, const OutfitHsv&) = default;
};

// The outfit colour word: four palette indices, byte 0 (least significant) head, then body,
// legs and feet. An index above 132 reads as 132.
constexpr std::uint32_t outfit_colour_word(std::uint8_t head, std::uint8_t body, std::uint8_t legs, std::uint8_t feet) {
  return std::uint32_t{head} | (std::uint32_t{body} << 8) | (std::uint32_t{legs} << 16) | (std::uint32_t{feet} << 24);
}

// The palette colour of an index (clamped to 132) as HSV.
Hsv outfit_palette_hsv(std::uint8_t index);

// The four part colours of a colour word.
OutfitHsv outfit_colours_hsv(std::uint32_t colour_word);

// The hue of an RGB colour (components 0..1) in turns, or −1 for an achromatic colour (max − min
// below 0.004). The same formula as the outfit shader's.
float outfit_hue_turns(float r, float g, float b);

// HSV (hue in turns) to RGB, as the outfit shader computes it.
std::array<float, 3> outfit_hsv_to_rgb(float h, float s, float v);

enum class OutfitPart : std::uint8_t { Head, Body, Legs, Feet };

// The part a mask pixel of the given hue in degrees (−360 for an achromatic pixel) marks: the
// nearest of body (0), head (60), legs (120) and feet (240); ties go to head, feet, body, legs.
OutfitPart outfit_mask_part(float hue_degrees);

// Recolours a straight-alpha RGBA picture with its mask (straight-alpha RGBA of at least the
// base's length). Without a mask the base comes back unchanged. Mask pixels with alpha below
// 0.01 leave their base pixel as it is. A mask shorter than the base is a broken invariant.
std::vector<std::uint8_t> recolour_outfit_rgba(std::span<const std::uint8_t> base,
                                               std::optional<std::span<const std::uint8_t>> mask,
                                               std::uint32_t colour_word);

}  // namespace kavra::render
