#pragma once
// How the toolkit's font atlas is built for the program: the toolkit's own rasteriser, with two
// changes every build keeps, whoever asks for it (the start, a new interface size, the renderer's
// upload):
// - A face that several families draw at the same size (Lato: the proportional, body and display
//   families) is rasterised once; the later families take their glyphs from the first one's. They
//   draw the same pixels as glyphs of their own would, and the texture holds one copy.
// - Characters that only steer a text's direction, joining or breaking have, in every family, a
//   glyph that draws nothing and takes no width: every text call and every width the toolkit
//   measures passes over them, while the texts themselves keep them.
// - U+FFFD, which stands for what a text could not hold (a NUL, a byte that starts no character), has
//   a sign of its own in every family, a diamond with a question mark cut out of it, never drawn like
//   a typed "?". A character a family lacks still draws the family's fallback.

#include <imgui.h>

#include <array>
#include <utility>

namespace kavra::ui {

// The characters that draw nothing, as inclusive ranges: the zero-width space and joiners and the
// marks of direction (U+200B–U+200F), the embeddings and overrides (U+202A–U+202E), the word joiner
// and the invisible operators (U+2060–U+2064), the isolates (U+2066–U+2069) and the zero-width
// no-break space, also the byte order mark (U+FEFF).
inline constexpr std::array<std::pair<char32_t, char32_t>, 5> k_unseen_marks = {{
    {U'\u200B', U'\u200F'},
    {U'\u202A', U'\u202E'},
    {U'\u2060', U'\u2064'},
    {U'\u2066', U'\u2069'},
    {U'\uFEFF', U'\uFEFF'},
}};

bool is_unseen_mark(char32_t c);

// Makes every later build of `atlas` the program's (above). Families sharing a face must be added
// with the same settings and the same glyph-range table for their glyphs to be shared.
void use_program_font_builder(ImFontAtlas& atlas);

}  // namespace kavra::ui
