#pragma once
// Unicode facts for the drawn form of a text (ui/glyph_text.hpp), generated from Unicode's data and
// the built-in Lato's character map by tools/gen_glyph_tables.py. Characters of the Basic
// Multilingual Plane only: the toolkit's characters are 16 bits wide.

#include <cstddef>
#include <cstdint>

namespace kavra::ui::glyphs {

struct CharRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
};

struct ClassRange {
  std::uint16_t first = 0;
  std::uint16_t last = 0;
  std::uint8_t combining_class = 0;
};

// A letter and a mark that Unicode's canonical composition makes one character of.
struct Composition {
  std::uint16_t base = 0;
  std::uint16_t mark = 0;
  std::uint16_t composed = 0;
};

// The combining marks: characters that stand on the one before them and take no room of their own
// (general category Mn or Me, or a combining class other than 0).
extern const CharRange k_marks[];
extern const std::size_t k_marks_size;

// The canonical combining class of every character whose class is not 0.
extern const ClassRange k_classes[];
extern const std::size_t k_classes_size;

// The canonical compositions whose result the built-in Lato draws, sorted by base and mark.
extern const Composition k_compositions[];
extern const std::size_t k_compositions_size;

}  // namespace kavra::ui::glyphs
