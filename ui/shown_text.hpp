#pragma once
// How much of a text from outside (the server's speech, messages, names and letters, the player's
// typing) a place on the screen shows.
//
// The toolkit indexes a draw list's vertices with 16 bits and reserves room for one text call at a
// time: a single call that draws more than about 16,000 glyphs runs past 65,536 vertices and the
// toolkit aborts the program when the frame ends. The server may send texts of 65,535 bytes, so no
// such text reaches the toolkit whole: each place cuts it to its lines or to what it can show, and the
// chat, the log and every record keep the whole text.
//
// Every cut here is a cut of the text's drawn form (ui/glyph_text.hpp): accents joined to their
// letters where the fonts carry the precomposed letter, a few marks at most on one letter, the marks
// that only steer the text left out. So the cuts count glyphs, not only width: an accent takes no
// width, and a text cut by width alone could still hand the toolkit thousands of glyphs in one call.
// What is kept, copied and sent stays the text itself.
//
//   kMaxDrawnChars      no text call draws more characters than this (a quarter of the index range)
//   kNameChars          a name (a creature's, a player's, a channel's) as any place shows it
//   shown_text          a text cut to a number of characters, ending in "…" when cut
//   drawn_chars         the start of a text, a number of characters of its drawn form
//   drawable_text       the start of a text that one text call may draw
//   wrapped_rows_text   the start of a text that fills a number of wrapped rows
//   drawn_window_name   a window's name with its title in its drawn form, for the toolkit's Begin
//   drop_overflowing_draw_lists   the last resort before the toolkit's frame ends
//
// The functions that return a view return one into the caller's text where its drawn form is the
// text itself (no allocation), and otherwise one into the drawn forms of the toolkit's frame: it
// stays valid until the toolkit's next frame starts (outside a toolkit context, for the thread's
// life). A place draws it in its frame and keeps nothing of it.

#include <cstddef>
#include <string>
#include <string_view>

struct ImFont;

namespace kavra::ui {

// Each glyph takes four vertices and each character of a drawn form draws at most one glyph: 4,096
// characters use a quarter of what one call may, in every script, blanks and line breaks included.
inline constexpr std::size_t kMaxDrawnChars = 4096;

// Names are a few words; a longer one is a server's mistake or mischief and shows its start.
inline constexpr std::size_t kNameChars = 64;

// A window's title holds a name and a few words around it ("Edit " and a VIP's name).
inline constexpr std::size_t kTitleChars = kNameChars + 32;

// What ends a text that was cut.
inline constexpr std::string_view kCutMark = "\u2026";

// The drawn form of `text` whole when it holds at most `max_chars` characters; otherwise its first
// `max_chars` − 1 characters and "…", so that what is shown never holds more than `max_chars`. Cut
// between characters, never inside one.
std::string shown_text(std::string_view text, std::size_t max_chars);

// The same, written over `out` (its memory is kept, so a frame that does it again allocates nothing).
void assign_shown_text(std::string& out, std::string_view text, std::size_t max_chars);

// The first `max_chars` characters of `text`'s drawn form, for a place that cuts by characters.
std::string_view drawn_chars(std::string_view text, std::size_t max_chars);

// The start of `text`'s drawn form that one text call may draw: at most kMaxDrawnChars characters.
// For places whose own cut is narrower this changes nothing; for the rest it keeps the toolkit whole.
std::string_view drawable_text(std::string_view text);

// The start of `text`'s drawn form, at most kMaxDrawnChars characters of it, that the toolkit,
// wrapping it at `wrap_width` in `font` at `size`, lays out in
// at most `rows` rows: a box that shows that many rows of a wrapped text shows the same rows of this
// start, and the toolkit draws no glyph of the rows below (it draws every row of a wrapped text,
// clipped or not). The rows end where the toolkit's own wrap ends them, or at a line feed; the
// blanks after the last row are left out. Reads only the part that is kept.
std::string_view wrapped_rows_text(const ImFont& font, float size, std::string_view text, float wrap_width,
                                   std::size_t rows);

// A name as it is shown: the first kNameChars characters of its drawn form.
std::string_view shown_name(std::string_view name);

// A window's name as the toolkit's Begin takes it, "<title>###<id>": the title (what the toolkit shows,
// up to the first "##") as shown_text shows it at kTitleChars, and the id part from "###" on as it
// is, so that the window keeps its id. A name without "###" is returned as it is: its id is the whole
// name, and such names are the program's own words. The name itself where its title is its drawn
// form, else a NUL-terminated copy kept as the views above are.
const char* drawn_window_name(const char* name);

// The last resort, between the end of the toolkit's frame and its render: a draw list whose vertex
// count has run past the 16-bit range (a text that no place cut) would make the toolkit abort. Such
// a list is emptied instead, so that its window shows nothing in this one frame, and a warning names
// it. Returns the number of lists emptied. Every list that fits is left as it is.
int drop_overflowing_draw_lists();

}  // namespace kavra::ui
