#pragma once
// The crash box's text fitted to the screen. The toolkit's box draws every line of its text as one
// line, however long, and grows as wide as its longest line: a long error would run off both sides
// of the screen. So the box shows its text with the long lines broken; the log keeps them whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace kavra::app {

// The narrowest screen the client runs on, in pixels: the width assumed when the screen's is unknown.
inline constexpr int k_smallest_screen_width = 800;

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

}  // namespace kavra::app
