#include "ui/font_characters.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ui/builtin_fonts.hpp"

namespace kavra::ui {
namespace {

bool maps(const std::vector<char32_t>& characters, char32_t c) {
  return std::ranges::find(characters, c) != characters.end();
}

TEST(FontCharacters, reads_the_letters_each_builtin_font_maps) {
  const auto lato = font_characters(lato_font().ttf);
  const auto oldenburg = font_characters(oldenburg_font().ttf);
  ASSERT_TRUE(lato.has_value()) << lato.error();
  ASSERT_TRUE(oldenburg.has_value()) << oldenburg.error();
  // Lato: Latin with its extensions (Polish, Turkish, Esperanto, Romanian, Vietnamese), Greek and
  // Cyrillic; neither Armenian nor Han.
  for (const char32_t c : {U'A', U'\u00E9', U'\u017C', U'\u0130', U'\u0131', U'\u015D', U'\u021B', U'\u1EC7', U'\u03A9',
                           U'\u03AC', U'\u0416', U'\u0490', U'\u2026', U'\u2212'}) {
    EXPECT_TRUE(maps(*lato, c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  for (const char32_t c : {U'\u0540', U'\u6F22', U'\u23F4'}) {
    EXPECT_FALSE(maps(*lato, c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  // Oldenburg: Latin-1 and a few signs, none of the letters of the extensions.
  for (const char32_t c : {U'A', U'\u00E9', U'\u00FF', U'\u2014'}) {
    EXPECT_TRUE(maps(*oldenburg, c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  for (const char32_t c : {U'\u017C', U'\u0416', U'\u03A9'}) {
    EXPECT_FALSE(maps(*oldenburg, c)) << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_TRUE(std::ranges::is_sorted(*lato));
  EXPECT_GT(lato->size(), 2000u);
}

// A file cut short anywhere is an error naming where, never a read past its end (the copy is as
// long as the cut, so the address sanitizer sees any such read).
TEST(FontCharacters, a_font_cut_short_is_an_error_and_never_read_past_its_end) {
  const std::span<const std::uint8_t> whole = lato_font().ttf;
  // The table directory, the character map's records, and every few bytes of its Unicode subtable.
  std::vector<std::size_t> cuts = {0, 5, 11, 12, 40, 200};
  const auto cmap_at = [&] {
    for (std::size_t at = 12; at + 16 <= whole.size(); at += 16) {
      if (whole[at] == 'c' && whole[at + 1] == 'm' && whole[at + 2] == 'a' && whole[at + 3] == 'p') {
        return std::size_t{whole[at + 8]} << 24 | std::size_t{whole[at + 9]} << 16 | std::size_t{whole[at + 10]} << 8 |
               whole[at + 11];
      }
    }
    return std::size_t{0};
  }();
  ASSERT_GT(cmap_at, 0u);
  for (std::size_t cut = cmap_at; cut < cmap_at + 4000 && cut < whole.size(); cut += 7) cuts.push_back(cut);
  std::size_t errors = 0;
  for (const std::size_t cut : cuts) {
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    const auto characters = font_characters(part);
    if (!characters) {
      ++errors;
      EXPECT_TRUE(characters.error().starts_with("Invalid TrueType font")) << characters.error();
    }
  }
  // Every cut before the end of the subtable's glyph ids loses something the reader needs.
  EXPECT_GT(errors, cuts.size() / 2);
}

TEST(FontCharacters, a_file_without_a_unicode_map_is_an_error) {
  // A table directory of one table, "head", and nothing else.
  const std::vector<std::uint8_t> no_map = {
      0,   1,   0,   0,   0, 1, 0, 16, 0, 0, 0, 0,  // version, 1 table, search fields
      'h', 'e', 'a', 'd', 0, 0, 0, 0,  0, 0, 0, 28, 0, 0, 0, 0};
  const auto characters = font_characters(no_map);
  ASSERT_FALSE(characters.has_value());
  EXPECT_EQ(characters.error(), "Invalid TrueType font: it has no character map");
}

}  // namespace
}  // namespace kavra::ui
