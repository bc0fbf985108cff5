#pragma once
// A text wrapped to a width and painted line by line into a draw list, left-aligned or centred
// on each line, in the proportional UI font; the height such a text takes; and the text with line
// feeds where it breaks. Each works on the text's drawn form cut to what one text call may draw
// (ui/shown_text.hpp): accents joined to their letters, a few marks at most on one letter. The
// cyclopedia's cards and quest pages lay out their wrapped texts with it, the text window's
// read-only box shows its text broken so. UI thread, inside the toolkit's frame.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::app {

// The height of `text` wrapped to `width` at `size`: one line's height for an empty text.
float wrapped_height(std::string_view text, float width, float size);

// Paints `text` wrapped to `width` from `top_left`; each line is centred in the width when
// `centred`. `colour` has red in the lowest byte. Notes the text for the test driver; returns the
// height taken, as wrapped_height.
float paint_wrapped(ImDrawList& painter, ImVec2 top_left, float width, std::string_view text, float size, ImU32 colour,
                    bool centred);

// `text` broken between words at `width` as paint_wrapped breaks it: a line feed ends each line,
// the blanks at a break are left out, and the line feeds of the text stay.
std::string wrapped_lines(std::string_view text, float width, float size);

// A text as a read-only box shows it: its drawn form (ui/glyph_text.hpp) broken between words at a
// width as wrapped_lines breaks it, each of its line breaks (a line feed, CR LF, a lone CR) a line
// feed and each byte that starts no character U+FFFD, as a box that edits a text shows them; and
// which of its characters shows each byte of the text.
struct BoxRows {
  std::string lines;  // what the box holds
  // For each character of `lines` as the toolkit counts them, the byte of the drawn form where the
  // part it shows starts; after the last, the drawn form's size. A line feed shows the blanks a wrap
  // leaves out at its row's end, or the line break and the blanks before it.
  std::vector<std::uint32_t> drawn_at;
  // For each byte of the text, the byte of the drawn form where the character that shows it starts.
  std::vector<std::uint32_t> owner;
};
BoxRows box_rows(std::string_view text, float width, float size);

// What a player who selects the characters from `first` to before `last` of the box rows of `text`
// copies: the text's own bytes that those characters show, in the text's order.
std::string box_rows_source(const BoxRows& rows, std::string_view text, std::size_t first, std::size_t last);

}  // namespace kavra::app
