#include "app/shell/crash_text.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/log_text.hpp"

namespace kavra::app {

namespace {

constexpr int k_cell_width = 9;
constexpr int k_side_margins = 2 * 20;
// A box narrower than this would hold no readable line.
constexpr std::size_t k_fewest_columns = 20;

// The toolkit's box's line height, fixed overhead and a title bar, at most (crash_box_rows).
constexpr int k_line_height = 20;
constexpr int k_box_overhead = 100;
constexpr int k_title_bar = 40;
// The first line, a line of the error and the lines that send the reader to the log.
constexpr std::size_t k_fewest_rows = 4;

// What marks the cut end of a quoted source line. Plain ASCII: the X server's fonts in a locale other
// than UTF-8 draw nothing of a line after its first other character.
constexpr std::string_view k_cut_mark = "...";

// The blank under a wide character of a quoted line in its marker line: U+3000 IDEOGRAPHIC SPACE,
// itself a wide character.
constexpr std::string_view k_wide_blank = "\xE3\x80\x80";

//-------------------------------------------------------------------------------------------------
// [SECTION] Characters and their columns
//-------------------------------------------------------------------------------------------------

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The end of the character that starts at `at`: its continuation bytes go with it.
std::size_t character_end(std::string_view line, std::size_t at) {
  std::size_t end = at + 1;
  while (end < line.size() && is_continuation(line[end])) ++end;
  return end;
}

// The code point of a well-formed character; 0 for anything else.
char32_t code_point(std::string_view character) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(character[i]); };
  switch (character.size()) {
    case 1:
      return byte(0) < 0x80 ? byte(0) : 0;
    case 2:
      return (byte(0) & 0xE0) == 0xC0 ? ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu) : 0;
    case 3:
      return (byte(0) & 0xF0) == 0xE0 ? ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu) : 0;
    case 4:
      return (byte(0) & 0xF8) == 0xF0
                 ? ((byte(0) & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) | (byte(3) & 0x3Fu)
                 : 0;
    default:
      return 0;
  }
}

// The blocks of East Asian wide and fullwidth characters, which a fixed font draws two cells wide.
std::size_t columns_of(std::string_view character) {
  const char32_t c = code_point(character);
  const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0xA4CF) ||
                    (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                    (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
                    (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
  return wide ? 2 : 1;
}

bool is_blank(char byte) { return byte == ' ' || byte == '\t'; }

//-------------------------------------------------------------------------------------------------
// [SECTION] Wrapping
//-------------------------------------------------------------------------------------------------

// Appends `word` to the line that has `used` columns taken, breaking it where the columns run out; a
// line's first character goes in, however wide.
void append_split_word(std::string& out, std::size_t& used, std::string_view word, std::size_t columns) {
  std::size_t at = 0;
  while (at < word.size()) {
    const std::size_t next = character_end(word, at);
    const std::size_t width = columns_of(word.substr(at, next - at));
    if (used > 0 && used + width > columns) {
      out.push_back('\n');
      used = 0;
    }
    out.append(word.substr(at, next - at));
    used += width;
    at = next;
  }
}

void append_wrapped_line(std::string& out, std::string_view line, std::size_t columns) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < line.size()) {
    // The run of blanks at `at`, and the word after it.
    std::size_t word_start = at;
    while (word_start < line.size() && is_blank(line[word_start])) ++word_start;
    const std::size_t blanks = word_start - at;
    std::size_t word_end = word_start;
    std::size_t word_width = 0;
    while (word_end < line.size() && !is_blank(line[word_end])) {
      const std::size_t next = character_end(line, word_end);
      word_width += columns_of(line.substr(word_end, next - word_end));
      word_end = next;
    }
    if (word_end == word_start) {
      // Blanks that end the line: those past the columns go.
      out.append(line.substr(at, std::min(blanks, columns - std::min(used, columns))));
      return;
    }
    if (used + blanks + word_width <= columns) {
      out.append(line.substr(at, word_end - at));
      used += blanks + word_width;
    } else {
      // The blanks give way to the line feed; the word starts the next line, split when it is wider.
      if (used > 0) {
        out.push_back('\n');
        used = 0;
      }
      append_split_word(out, used, line.substr(word_start, word_end - word_start), columns);
    }
    at = word_end;
  }
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Quoted source lines
//-------------------------------------------------------------------------------------------------

// A source line as the error quotes it, "12 | the line", with the marker line under it,
// "   |    ^": blanks up to the bar, then as many blanks as the marked character has characters
// before it.
struct QuotedLine {
  std::string_view number;
  std::string_view source;
  std::size_t marked = 0;
};

std::optional<QuotedLine> quoted_line(std::string_view line, std::string_view marker) {
  const std::size_t digits = line.find_first_not_of("0123456789");
  if (digits == 0 || digits == std::string_view::npos || line.substr(digits, 3) != " | ") return std::nullopt;
  if (marker.size() < digits + 4 || marker.find_first_not_of(' ') != digits + 1 || marker.substr(digits, 3) != " | " ||
      marker.back() != '^') {
    return std::nullopt;
  }
  const std::string_view blanks = marker.substr(digits + 3, marker.size() - digits - 4);
  if (blanks.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
  return QuotedLine{line.substr(0, digits), line.substr(digits + 3), blanks.size()};
}

// A line's characters laid out in the box's columns, as the wrap counts them: where the n-th
// character starts, in bytes and in columns. The entry past the last character holds the line's
// size and width.
struct LaidOutLine {
  std::vector<std::size_t> byte;
  std::vector<std::size_t> column;

  explicit LaidOutLine(std::string_view line) {
    std::size_t at = 0;
    std::size_t used = 0;
    while (at < line.size()) {
      const std::size_t next = character_end(line, at);
      byte.push_back(at);
      column.push_back(used);
      used += columns_of(line.substr(at, next - at));
      at = next;
    }
    byte.push_back(line.size());
    column.push_back(used);
  }

  std::size_t characters() const { return byte.size() - 1; }
  std::size_t width() const { return column.back(); }
  // The column where the character after the first `count` starts; a marker past the line's end
  // stands on blanks, one column each.
  std::size_t column_of(std::size_t count) const {
    return count <= characters() ? column[count] : width() + (count - characters());
  }
  std::size_t width_of(std::size_t character) const {
    return character < characters() ? column[character + 1] - column[character] : 1;
  }
  // The first character that starts at `least` or further right; the line's end when none does.
  std::size_t first_from(std::size_t least) const {
    return static_cast<std::size_t>(std::lower_bound(column.begin(), column.end(), least) - column.begin());
  }
  // The end of the characters from `first` that fit in `room` columns.
  std::size_t end_within(std::size_t first, std::size_t room) const {
    const auto past =
        std::upper_bound(column.begin() + static_cast<std::ptrdiff_t>(first), column.end(), column[first] + room);
    return static_cast<std::size_t>(past - column.begin()) - 1;
  }
};

// The quoted line and its marker line as the box shows them: the marker under its character in the
// columns the wrap counts (an East Asian wide character takes two, and has a wide blank under it),
// and a line wider than `columns` cut to the part around the marked character, each cut end marked,
// so that it stays one line.
std::pair<std::string, std::string> fitted_quote(const QuotedLine& quote, std::size_t columns) {
  const LaidOutLine laid(quote.source);
  const std::size_t gutter = quote.number.size() + 3;
  const std::size_t mark = k_cut_mark.size();
  const std::size_t marked_column = laid.column_of(quote.marked);
  const std::size_t marked_width = laid.width_of(quote.marked);
  const std::size_t reach = std::max(laid.width(), marked_column + marked_width);
  // The characters shown: all of them when they fit, or when the columns leave no room for a cut
  // part that holds the marked one. Else the line's start when the marked one is among the first
  // that fit beside one cut mark, its end when it is among the last, or the part with the marked one
  // in its middle.
  std::size_t first = 0;
  std::size_t last = laid.characters();
  if (gutter + reach > columns && columns >= gutter + 2 * mark + 1) {
    const std::size_t one_cut = columns - gutter - mark;
    const std::size_t shown = one_cut - mark;
    if (marked_column + marked_width <= one_cut) {
      last = laid.end_within(0, one_cut);
    } else if (reach - marked_column <= one_cut) {
      first = laid.first_from(reach - one_cut);
    } else if (marked_width <= shown - shown / 2) {
      first = laid.first_from(marked_column - shown / 2);
      last = laid.end_within(first, shown);
    }
  }
  const std::size_t from = laid.byte[first];
  const std::size_t to = laid.byte[last];

  std::string line(quote.number);
  line += " | ";
  if (first > 0) line += k_cut_mark;
  line += quote.source.substr(from, to - from);
  if (last < laid.characters()) line += k_cut_mark;

  // Under each character a blank as wide as it: the box's fonts draw a wide character wider than
  // two narrow cells, but as wide as the ideographic space.
  std::string marker(quote.number.size() + 1, ' ');
  marker += "| ";
  marker.append(first > 0 ? mark : 0, ' ');
  for (std::size_t n = first; n < quote.marked; ++n) marker += laid.width_of(n) == 2 ? k_wide_blank : " ";
  marker += '^';
  return std::pair{std::move(line), std::move(marker)};
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      lines.push_back(text.substr(start));
      return lines;
    }
    lines.push_back(text.substr(start, feed - start));
    start = feed + 1;
  }
}

// `text` with each quoted source line's marker under its character in the box's columns, and each
// quoted line too wide for `columns` cut around its marked character.
std::string with_quotes_fitted(std::string_view text, std::size_t columns) {
  const std::vector<std::string_view> lines = lines_of(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    const std::optional<QuotedLine> quote =
        i + 1 < lines.size() ? quoted_line(lines[i], lines[i + 1]) : std::optional<QuotedLine>();
    if (!quote) {
      out.append(lines[i]);
      continue;
    }
    const auto [line, marker] = fitted_quote(*quote, columns);
    out += line;
    out.push_back('\n');
    out += marker;
    ++i;
  }
  return out;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] The box's lines
//-------------------------------------------------------------------------------------------------

// The lines that end a text cut short. The log file's path gets a line of its own, so that it breaks
// only where it is wider than the box.
std::string log_note(const std::optional<std::filesystem::path>& log_file) {
  if (!log_file) return "... The whole error is in the log, on standard error.";
  return "... The whole error is in the log:\n" + log::printable_log_text(log_file->string());
}

// The wrapped `text` cut to its first lines where it has more than `rows`, followed by the note naming
// the log.
std::string cut_to_rows(std::string wrapped, std::size_t rows, std::size_t columns,
                        const std::optional<std::filesystem::path>& log_file) {
  const auto line_count = [](std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  };
  if (line_count(wrapped) <= rows) return wrapped;
  const std::string note = wrap_text(log_note(log_file), columns);
  const std::size_t note_rows = line_count(note);
  const std::size_t kept = rows > note_rows ? rows - note_rows : 1;
  std::size_t end = 0;
  for (std::size_t n = 0; n < kept; ++n) end = wrapped.find('\n', end) + 1;
  wrapped.resize(end);
  return wrapped + note;
}

}  // namespace

std::string wrap_text(std::string_view text, std::size_t columns) {
  columns = std::max<std::size_t>(columns, 1);
  std::string out;
  out.reserve(text.size() + text.size() / columns + 1);
  std::size_t start = 0;
  while (true) {
    const std::size_t feed = text.find('\n', start);
    append_wrapped_line(out, text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed - start),
                        columns);
    if (feed == std::string_view::npos) return out;
    out.push_back('\n');
    start = feed + 1;
  }
}

std::size_t crash_box_columns(int screen_width) {
  const int room = std::max(screen_width - k_side_margins, 0);
  return std::max(static_cast<std::size_t>(room / k_cell_width), k_fewest_columns);
}

std::size_t crash_box_rows(int screen_height) {
  const int room = std::max(screen_height - k_box_overhead - k_title_bar, 0);
  return std::max(static_cast<std::size_t>(room / k_line_height), k_fewest_rows);
}

std::string crash_box_text(std::string_view text, ScreenSize screen,
                           const std::optional<std::filesystem::path>& log_file) {
  const std::size_t columns = crash_box_columns(screen.width);
  std::string shown = log::printable_log_text(text);
  // The log keeps tabs; the box's fonts draw one as a stray glyph.
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return cut_to_rows(wrap_text(with_quotes_fitted(shown, columns), columns), crash_box_rows(screen.height), columns,
                     log_file);
}

}  // namespace kavra::app
