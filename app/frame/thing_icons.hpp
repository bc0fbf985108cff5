#pragma once
// Pictures of sprites and thing types for the UI's icons, as RGBA bytes of edge × edge pixels.

#include <cstdint>
#include <optional>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"

namespace kavra::app {

// Draws one straight-alpha RGBA pixel over another.
void blend_over(std::uint8_t* dst, const std::uint8_t* src);

// The sprite's high-resolution picture when its edge is the one asked for, else at edge 32 the
// decoded sprite; none otherwise or when it does not decode.
std::optional<std::vector<std::uint8_t>> sprite_rgba(const assets::SpriteSheet& sheet, std::uint16_t sprite_id,
                                                     std::uint32_t edge);

// The layers of the thing type's first cell in an animation frame (pattern 0), composed in layer
// order; none when no layer gave a picture.
std::optional<std::vector<std::uint8_t>> thing_icon_rgba(const assets::SpriteSheet& sheet,
                                                         const assets::ThingType& type, std::uint8_t frame,
                                                         std::uint32_t edge);

}  // namespace kavra::app
