/*
 * Converts outfit palette colours to HSV and recolours a base picture on the CPU, pixel by pixel,
 * as its mask directs. recolour_outfit_rgba unpacks the colour word once, then takes each mask
 * pixel from hue to body part, from part to target colour, and from that colour back to RGB. The
 * palette conversion and the mask hue share hue_sixths but treat greys differently: the first
 * gives hue 0, the second −1. The functions keep no state between calls. The thresholds and tie
 * order are repeated in the fragment shader in outfit_pipeline.cpp, so a change here must be made
 * there too, or icons and world outfits will differ.
 */
#include "render/outfit_icon.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/fatal.hpp"

namespace kavra::render {

// Used exactly as listed: indices 21 and 40 are both BFAF8F.
const std::array<std::uint32_t, k_outfit_palette_size> k_outfit_palette = {
    // row 0: pastel
    0xFFFFFF,
    0xFFD4BF,
    0xFFE9BF,
    0xFFFFBF,
    0xE9FFBF,
    0xD4FFBF,
    0xBFFFBF,
    0xBFFFD4,
    0xBFFFE9,
    0xBFFFFF,
    0xBFE9FF,
    0xBFD4FF,
    0xBFBFFF,
    0xD4BFFF,
    0xE9BFFF,
    0xFFBFFF,
    0xFFBFE9,
    0xFFBFD4,
    0xFFBFBF,
    // row 1
    0xDADADA,
    0xBF9F8F,
    0xBFAF8F,
    0xBFBF8F,
    0xAFBF8F,
    0x9FBF8F,
    0x8FBF8F,
    0x8FBF9F,
    0x8FBFAF,
    0x8FBFBF,
    0x8FAFBF,
    0x8F9FBF,
    0x8F8FBF,
    0x9F8FBF,
    0xAF8FBF,
    0xBF8FBF,
    0xBF8FAF,
    0xBF8F9F,
    0xBF8F8F,
    // row 2
    0xB6B6B6,
    0xBF7F5F,
    0xBFAF8F,
    0xBFBF5F,
    0x9FBF5F,
    0x7FBF5F,
    0x5FBF5F,
    0x5FBF7F,
    0x5FBF9F,
    0x5FBFBF,
    0x5F9FBF,
    0x5F7FBF,
    0x5F5FBF,
    0x7F5FBF,
    0x9F5FBF,
    0xBF5FBF,
    0xBF5F9F,
    0xBF5F7F,
    0xBF5F5F,
    // row 3
    0x919191,
    0xBF6A3F,
    0xBF943F,
    0xBFBF3F,
    0x94BF3F,
    0x6ABF3F,
    0x3FBF3F,
    0x3FBF6A,
    0x3FBF94,
    0x3FBFBF,
    0x3F94BF,
    0x3F6ABF,
    0x3F3FBF,
    0x6A3FBF,
    0x943FBF,
    0xBF3FBF,
    0xBF3F94,
    0xBF3F6A,
    0xBF3F3F,
    // row 4: saturated, value 1
    0x6D6D6D,
    0xFF5500,
    0xFFAA00,
    0xFFFF00,
    0xAAFF00,
    0x54FF00,
    0x00FF00,
    0x00FF54,
    0x00FFAA,
    0x00FFFF,
    0x00A9FF,
    0x0055FF,
    0x0000FF,
    0x5500FF,
    0xA900FF,
    0xFE00FF,
    0xFF00AA,
    0xFF0055,
    0xFF0000,
    // row 5: saturated, value 0.75
    0x484848,
    0xBF3F00,
    0xBF7F00,
    0xBFBF00,
    0x7FBF00,
    0x3FBF00,
    0x00BF00,
    0x00BF3F,
    0x00BF7F,
    0x00BFBF,
    0x007FBF,
    0x003FBF,
    0x0000BF,
    0x3F00BF,
    0x7F00BF,
    0xBF00BF,
    0xBF007F,
    0xBF003F,
    0xBF0000,
    // row 6: saturated, value 0.5
    0x242424,
    0x7F2A00,
    0x7F5500,
    0x7F7F00,
    0x557F00,
    0x2A7F00,
    0x007F00,
    0x007F2A,
    0x007F55,
    0x007F7F,
    0x00547F,
    0x002A7F,
    0x00007F,
    0x2A007F,
    0x54007F,
    0x7F007F,
    0x7F0055,
    0x7F002A,
    0x7F0000,
};

namespace {

// x − 6 · trunc(x / 6): the remainder that keeps the dividend's sign.
float truncated_remainder(float x, float m) { return std::fmod(x, m); }

// The hue in sixths of a turn, red first, then green, then blue; negative results wrap once.
float hue_sixths(float r, float g, float b, float maxc, float delta) {
  // delta must not be zero; both callers handle near-grey colours before they get here.
  float h = 0.0f;
  // maxc is a copy of one of the channels, so exact comparison is sound. On a tie the earlier
  // branch wins without changing the hue: yellow (1, 1, 0) gives 1 here, and the green branch
  // would give −1 + 2 = 1 as well.
  if (maxc == r) {
    h = truncated_remainder((g - b) / delta, 6.0f);
  } else if (maxc == g) {
    h = (b - r) / delta + 2.0f;
  } else {
    h = (r - g) / delta + 4.0f;
  }
  // Only reds that lean towards blue come out negative. FF0055 gives (0 − 1/3) / 1 = −1/3, which
  // becomes 5 2/3 sixths, or 340 degrees.
  if (h < 0.0f) h += 6.0f;
  return h;
}

}  // namespace

Hsv outfit_palette_hsv(std::uint8_t index) {
  // The index is a raw byte of the colour word and can reach 255, well past the end of the table.
  const std::size_t i = std::min<std::size_t>(index, k_outfit_palette_size - 1);
  const std::uint32_t rgb = k_outfit_palette[i];
  const float r = static_cast<float>((rgb >> 16) & 0xFF) / 255.0f;
  const float g = static_cast<float>((rgb >> 8) & 0xFF) / 255.0f;
  const float b = static_cast<float>(rgb & 0xFF) / 255.0f;
  const float maxc = std::max({r, g, b});
  const float minc = std::min({r, g, b});
  const float delta = maxc - minc;
  // A grey has no hue and would divide by zero in hue_sixths; 0 serves because its saturation is
  // practically 0 too. Index 77 (FF5500) has delta 1 and gives 1/3 of a sixth, so a hue of 0.0556
  // turns (20 degrees) with saturation 1 and value 1.
  const float hue = delta < 0.0001f ? 0.0f : hue_sixths(r, g, b, maxc, delta) * 60.0f / 360.0f;
  const float saturation = maxc > 0.0f ? delta / maxc : 0.0f;
  return {hue, saturation, maxc};
}

// The four results fill OutfitHsv by position, so its fields must stay in the order head, body,
// legs, feet; reordering them would swap parts without a compile error.
OutfitHsv outfit_colours_hsv(std::uint32_t colour_word) {
  return {
      outfit_palette_hsv(static_cast<std::uint8_t>(colour_word & 0xFF)),
      outfit_palette_hsv(static_cast<std::uint8_t>((colour_word >> 8) & 0xFF)),
      outfit_palette_hsv(static_cast<std::uint8_t>((colour_word >> 16) & 0xFF)),
      outfit_palette_hsv(static_cast<std::uint8_t>((colour_word >> 24) & 0xFF)),
  };
}

float outfit_hue_turns(float r, float g, float b) {
  const float maxc = std::max({r, g, b});
  const float minc = std::min({r, g, b});
  const float delta = maxc - minc;
  // The threshold sits just above one byte step (1/255 ≈ 0.0039), so channels that differ by a
  // single step still count as grey, while two steps (≈ 0.0078) already give a hue. −1 cannot be
  // mistaken for a real hue, which is never negative.
  if (delta < 0.004f) return -1.0f;
  return hue_sixths(r, g, b, maxc, delta) / 6.0f;
}

std::array<float, 3> outfit_hsv_to_rgb(float h, float s, float v) {
  const float c = v * s;
  const float hp = h * 6.0f;
  // x is the middle channel, rising and falling between 0 and c across each pair of sixths. At 30
  // degrees hp is 0.5 and x is 0.5c, so full saturation and value give (1, 0.5, 0). A hue of
  // exactly 1 turn reaches the last branch with x = 0 and gives the same red as hue 0.
  const float x = c * (1.0f - std::fabs(truncated_remainder(hp, 2.0f) - 1.0f));
  std::array<float, 3> rgb;
  if (hp < 1.0f) {
    rgb = {c, x, 0.0f};
  } else if (hp < 2.0f) {
    rgb = {x, c, 0.0f};
  } else if (hp < 3.0f) {
    rgb = {0.0f, c, x};
  } else if (hp < 4.0f) {
    rgb = {0.0f, x, c};
  } else if (hp < 5.0f) {
    rgb = {x, 0.0f, c};
  } else {
    rgb = {c, 0.0f, x};
  }
  // Adding the same amount to all three channels lowers the saturation and brings the largest
  // channel to exactly v.
  const float m = v - c;
  return {rgb[0] + m, rgb[1] + m, rgb[2] + m};
}

OutfitPart outfit_mask_part(float hue) {
  // Red lies at both ends of the hue circle, so its distance is measured both ways: hue 350 is 10
  // from body, not 350. For the achromatic −360 this distance is 0, which makes such pixels body.
  const float d_body = std::min(std::fabs(hue), 360.0f - std::fabs(hue));
  const float d_head = std::fabs(hue - 60.0f);
  const float d_legs = std::fabs(hue - 120.0f);
  const float d_feet = std::fabs(hue - 240.0f);
  const float nearest = std::min(std::min(d_head, d_feet), std::min(d_body, d_legs));
  // nearest is a copy of one of the four distances, so equality is exact and the order of these
  // tests settles ties. Hue 30 is 30 away from both body and head and becomes head; hue 180 is 60
  // away from legs and feet and becomes feet.
  if (nearest == d_head) return OutfitPart::Head;
  if (nearest == d_feet) return OutfitPart::Feet;
  if (nearest == d_body) return OutfitPart::Body;
  return OutfitPart::Legs;
}

std::vector<std::uint8_t> recolour_outfit_rgba(std::span<const std::uint8_t> base,
                                               std::optional<std::span<const std::uint8_t>> mask,
                                               std::uint32_t colour_word) {
  // Starting from a copy means that every pixel the loop skips keeps its base bytes, alpha
  // included.
  std::vector<std::uint8_t> out(base.begin(), base.end());
  if (!mask) return out;
  // The loop reads the mask at the base's offsets, so a longer mask is fine but a shorter one
  // would be read past its end.
  if (mask->size() < base.size()) {
    core::fatal(fmt::format("recolour_outfit_rgba: the mask holds {} bytes, fewer than the base picture's {}",
                            mask->size(), base.size()));
  }
  const OutfitHsv colours = outfit_colours_hsv(colour_word);
  const auto part_colour = [&](OutfitPart part) -> const Hsv& {
    switch (part) {
      case OutfitPart::Head:
        return colours.head;
      case OutfitPart::Feet:
        return colours.feet;
      case OutfitPart::Body:
        return colours.body;
      case OutfitPart::Legs:
        return colours.legs;
    }
    return colours.body;
  };
  const std::span<const std::uint8_t> m = *mask;
  // The bound admits only whole pixels; one to three trailing bytes stay as copied.
  for (std::size_t i = 0; i + 4 <= base.size(); i += 4) {
    const float ma = static_cast<float>(m[i + 3]) / 255.0f;
    // In bytes, mask alphas 0 to 2 are skipped and 3 (≈ 0.0118) is the first that recolours.
    if (ma < 0.01f) continue;
    const float hue_turns = outfit_hue_turns(static_cast<float>(m[i]) / 255.0f, static_cast<float>(m[i + 1]) / 255.0f,
                                             static_cast<float>(m[i + 2]) / 255.0f);
    // An achromatic mask pixel (hue −1 turn) lands on −360 degrees, which counts as body.
    const Hsv& target = part_colour(outfit_mask_part(hue_turns * 360.0f));
    const float base_value = static_cast<float>(std::max({base[i], base[i + 1], base[i + 2]})) / 255.0f;
    // A base grey of 128 with target FF5500 has value 0.502, so the channels are 0.502, 0.167 and
    // 0. Under an opaque mask the pixel becomes (128, 43, 0).
    const std::array<float, 3> recoloured = outfit_hsv_to_rgb(target[0], target[1], base_value * target[2]);
    for (std::size_t c = 0; c < 3; ++c) {
      const float b = static_cast<float>(base[i + c]) / 255.0f;
      // The mask's alpha sets how far the pixel moves from the base colour to the new one, so soft
      // mask edges fade into the base.
      const float mixed = std::clamp(b + (recoloured[c] - b) * ma, 0.0f, 1.0f);
      out[i + c] = static_cast<std::uint8_t>(std::clamp(std::round(mixed * 255.0f), 0.0f, 255.0f));
    }
    // An opaque mask pixel over a transparent base pixel becomes visible, as in the shader.
    out[i + 3] = std::max(base[i + 3], m[i + 3]);
  }
  return out;
}

}  // namespace kavra::render
