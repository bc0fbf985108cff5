#pragma once
// The text a box holds. A text box draws its own buffer, so it holds its text in the drawn form of
// ui/glyph_text.hpp: a letter with combining accents as its precomposed letter where the fonts carry
// one, at most kMarksPerLetter marks on a letter, no character that only steers the text. What the
// box shows is then what it sends, and no letter with thousands of marks runs its draw list past the
// toolkit's vertex range. What comes into a box from outside (a server's text, a paste, typed text) is
// put in that form as it comes in.
//
//   box_text           the drawn form of a text put into a box
//   is_box_text        a text is in that form (asked in every frame, without allocating)
//   pasted_line        a paste into a box of one line: each line break one blank
//   drawn_insertion    what goes into a box at a point, with the letter before it
//
// Plain text functions; no toolkit state is read.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavra::ui {

// The drawn form of `text`, as a box holds it.
std::string box_text(std::string_view text);

// `text` is its own drawn form: box_text would give it back unchanged.
bool is_box_text(std::string_view text);

// `text` with each line break (CR LF, a lone CR, LF) one blank: a paste into a box of one line, which
// would otherwise glue the lines together.
std::string pasted_line(std::string_view text);

// `text` with each line break (CR LF, a lone CR, LF) one LF, the break a box of several lines holds.
std::string pasted_lines(std::string_view text);

// What goes into a box where `inserted` is typed or pasted: `replaced` characters before that point
// (its last letter and the marks on it) give way to `text`. A mark that comes in after a letter joins
// it: "A" in the box and U+0301 typed puts "Á" in the letter's place, and a mark past the few a letter
// takes is left out.
struct DrawnInsertion {
  std::size_t replaced = 0;
  std::string text;
};

// `before` is the box's text before the point (only its last letter and the marks after it count).
DrawnInsertion drawn_insertion(std::string_view before, std::string_view inserted);

// Where the last letter of `text` starts, with the marks that stand on it: the part of a box's text
// before a point that an insertion there may join.
std::size_t last_letter_start(std::string_view text);

}  // namespace kavra::ui
