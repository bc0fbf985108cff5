#pragma once
// The crash box's text fitted to the screen. The toolkit's box draws every line of its text as one
// line, however long, and grows as wide as its longest line and as tall as its lines: a long error
// would run off the screen on every side. So the box shows its text with the long lines broken, and
// only as many lines as the screen holds; the log keeps the text whole.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kavra::app {

// The smallest screen the client runs on, in pixels: the size assumed when the screen's is unknown.
inline constexpr int k_smallest_screen_width = 800;
inline constexpr int k_smallest_screen_height = 600;

struct ScreenSize {
  int width = k_smallest_screen_width;
  int height = k_smallest_screen_height;
};

// `text` with every line wider than `columns` broken into lines of at most `columns` columns. A line
// breaks before the first word that does not fit, and the blanks before that word give way to the
// line feed. A word is split, where the columns run out, only when it is wider than a line; it then
// starts a line of its own. Blanks at the start of a line that leave no room for its first word are
// dropped, as are blanks at the end of a line past its columns. Blanks are spaces and tabs. A
// character takes one column, an East Asian wide one two; a multibyte character is never split, and
// a character wider than `columns` stands alone on its line. Every character but the dropped blanks
// is kept, in order.
std::string wrap_text(std::string_view text, std::size_t columns);

// The columns a line of the box may take on a screen `screen_width` pixels wide. The toolkit's box on
// X11 draws with the X server's 12-point fonts, whose character cells are at most 9 pixels wide (twice
// that for an East Asian wide character), and leaves a margin of one line's height (at most 20
// pixels) on either side of the text.
std::size_t crash_box_columns(int screen_width);

// The lines of text the box may hold on a screen `screen_height` pixels high, with its OK button on
// the screen. A line of the toolkit's box is at most 20 pixels high (15 with the X server's misc
// fonts, 18 where a line holds an East Asian character), and the box adds at most 100 pixels of
// margins and button row to its lines (82 and 88 for those line heights); a window manager's title
// bar takes up to 40 more. A screen too small for that still gets a few lines.
std::size_t crash_box_rows(int screen_height);

// The text the crash box shows for the fatal error `text` on a screen of `screen`'s size, whose log
// goes to `log_file` (none: to standard error). It is the log's text of the error
// (log::printable_log_text: NUL and the other control characters as U+FFFD), with tabs as blanks.
// A source line quoted with a marker under one of its characters ("4 | key = ..." over "  |     ^")
// has its marker put under that character in the columns the wrap counts, an East Asian wide
// character two (with an ideographic space under it, which the box's fonts draw as wide as it);
// one wider than the box shows the part around the marked character, each cut end
// marked "...", so that it stays one line of the box with the marker under its character. Then
// every line is wrapped to the box (wrap_text, crash_box_columns); a text of more lines than the
// box holds (crash_box_rows) shows its start and ends with a line saying that the whole error is in
// the log, and where.
std::string crash_box_text(std::string_view text, ScreenSize screen,
                           const std::optional<std::filesystem::path>& log_file);

}  // namespace kavra::app
