#include "ui/font_characters.hpp"

#include <fmt/format.h>

#include <optional>
#include <string_view>

namespace kavra::ui {

namespace {

// The font file's bytes, read big-endian at offsets whose room was checked first.
class FontBytes {
 public:
  explicit FontBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Whether `count` bytes from `at` lie in the file.
  bool holds(std::size_t at, std::size_t count) const { return at <= bytes_.size() && count <= bytes_.size() - at; }

  std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]); }
  std::uint32_t u32(std::size_t at) const { return std::uint32_t{u16(at)} << 16 | u16(at + 2); }

  std::unexpected<std::string> short_read(std::string_view what, std::size_t at) const {
    return std::unexpected(fmt::format("Invalid TrueType font: the {} at offset {} runs past the end of its {} bytes",
                                       what, at, bytes_.size()));
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

constexpr std::uint32_t k_cmap_tag = 0x636D6170;  // "cmap"

// The offset of the font's character map.
std::expected<std::size_t, std::string> cmap_offset(const FontBytes& font) {
  if (!font.holds(0, 12)) return font.short_read("table directory", 0);
  const std::uint16_t tables = font.u16(4);
  if (!font.holds(12, std::size_t{tables} * 16)) return font.short_read("table directory", 12);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t record = 12 + i * 16;
    if (font.u32(record) == k_cmap_tag) return font.u32(record + 8);
  }
  return std::unexpected("Invalid TrueType font: it has no character map");
}

// The offset of the map's Unicode subtable of format 4: Windows' Unicode (3, 1) first, else one
// of the Unicode platform.
std::expected<std::size_t, std::string> unicode_subtable(const FontBytes& font, std::size_t cmap) {
  if (!font.holds(cmap, 4)) return font.short_read("character map", cmap);
  const std::uint16_t subtables = font.u16(cmap + 2);
  if (!font.holds(cmap + 4, std::size_t{subtables} * 8)) return font.short_read("character map's records", cmap + 4);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < subtables; ++i) {
    const std::size_t record = cmap + 4 + i * 8;
    const std::uint16_t platform = font.u16(record);
    const std::uint16_t encoding = font.u16(record + 2);
    const std::size_t at = cmap + font.u32(record + 4);
    if (platform != 0 && !(platform == 3 && encoding == 1)) continue;
    if (!font.holds(at, 2)) return font.short_read("character map's subtable", at);
    if (font.u16(at) != 4) continue;
    if (platform == 3) return at;
    if (!found) found = at;
  }
  if (found) return *found;
  return std::unexpected("Invalid TrueType font: its character map has no Unicode subtable of format 4");
}

}  // namespace

std::expected<std::vector<char32_t>, std::string> font_characters(std::span<const std::uint8_t> ttf) {
  const FontBytes font(ttf);
  const auto cmap = cmap_offset(font);
  if (!cmap) return std::unexpected(cmap.error());
  const auto table = unicode_subtable(font, *cmap);
  if (!table) return std::unexpected(table.error());

  // Format 4: segments of consecutive characters, as four arrays (ends, starts, deltas, offsets
  // into the glyph ids that follow them) after a header of 14 bytes; a pad separates ends and starts.
  const std::size_t at = *table;
  if (!font.holds(at, 14)) return font.short_read("subtable header", at);
  const std::size_t segments = font.u16(at + 6) / 2;
  const std::size_t ends = at + 14;
  const std::size_t starts = ends + segments * 2 + 2;
  const std::size_t deltas = starts + segments * 2;
  const std::size_t range_offsets = deltas + segments * 2;
  if (!font.holds(ends, segments * 8 + 2)) return font.short_read("subtable's segments", ends);

  std::vector<char32_t> characters;
  for (std::size_t s = 0; s < segments; ++s) {
    const std::uint32_t first = font.u16(starts + s * 2);
    const std::uint32_t last = font.u16(ends + s * 2);
    const std::uint16_t delta = font.u16(deltas + s * 2);
    const std::size_t range_offset_at = range_offsets + s * 2;
    const std::uint16_t range_offset = font.u16(range_offset_at);
    for (std::uint32_t c = first; c <= last && c < 0xFFFF; ++c) {
      std::uint16_t glyph = 0;
      if (range_offset == 0) {
        glyph = static_cast<std::uint16_t>(c + delta);
      } else {
        const std::size_t id_at = range_offset_at + range_offset + (c - first) * 2;
        if (!font.holds(id_at, 2)) return font.short_read("glyph id", id_at);
        glyph = font.u16(id_at);
        if (glyph != 0) glyph = static_cast<std::uint16_t>(glyph + delta);
      }
      // Glyph 0 is the box a font draws for what it lacks.
      if (glyph != 0) characters.push_back(c);
    }
  }
  return characters;
}

}  // namespace kavra::ui
