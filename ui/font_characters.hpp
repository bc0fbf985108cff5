#pragma once
// The characters a TrueType font draws, read from its character map ('cmap' table): the font atlas
// is asked for exactly these, so that it holds every letter a built-in font carries and nothing more.

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <vector>

namespace kavra::ui {

// Every character of the Basic Multilingual Plane that `ttf` maps to a glyph other than the
// missing-glyph box, in the order of the map's segments (increasing in a well-formed font), read from the font's
// Unicode map of format 4 (platform 3 encoding 1, else a platform 0 one). The toolkit's characters are 16 bits wide, so
// a map of the planes above is not needed. An error names what did not read and at which offset of the file.
std::expected<std::vector<char32_t>, std::string> font_characters(std::span<const std::uint8_t> ttf);

}  // namespace kavra::ui
