#include "app/shell/crash_text.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/log_text.hpp"
#include "core/text.hpp"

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

// Where the character after the first `count` characters of `text` starts (its end when it has fewer).
std::size_t byte_of_character(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  for (; at < text.size() && count > 0; --count) at = character_end(text, at);
  return at;
}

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

// The quoted line and its marker line cut to `columns`, or none when they fit, or when the columns
// leave no room for the part around the marked character.
std::optional<std::pair<std::string, std::string>> fitted_quote(const QuotedLine& quote, std::size_t columns) {
  const std::size_t gutter = quote.number.size() + 3;
  const std::size_t length = core::char_count(quote.source);
  if (gutter + std::max(length, quote.marked + 1) <= columns) return std::nullopt;
  const std::size_t mark = k_cut_mark.size();
  if (columns < gutter + 2 * mark + 1) return std::nullopt;
  // The characters shown: the line's start when the marked one is among the first that fit beside one
  // cut mark, its end when it is among the last, else the part with the marked one in its middle.
  const std::size_t reach = std::max(length, quote.marked + 1);
  const std::size_t one_cut = columns - gutter - mark;
  std::size_t first = 0;
  std::size_t shown = one_cut;
  if (quote.marked >= one_cut) {
    if (reach - quote.marked <= one_cut) {
      first = reach - one_cut;
    } else {
      shown = one_cut - mark;
      first = quote.marked - shown / 2;
    }
  }
  const std::size_t last = std::min(first + shown, length);
  const std::size_t from = byte_of_character(quote.source, first);
  const std::size_t to = byte_of_character(quote.source, last);

  std::string line(quote.number);
  line += " | ";
  if (first > 0) line += k_cut_mark;
  line += quote.source.substr(from, to - from);
  if (last < length) line += k_cut_mark;

  std::string marker(quote.number.size() + 1, ' ');
  marker += "| ";
  marker.append((first > 0 ? mark : 0) + quote.marked - first, ' ');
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

// `text` with each quoted source line too wide for `columns` cut around its marked character.
std::string with_quotes_fitted(std::string_view text, std::size_t columns) {
  const std::vector<std::string_view> lines = lines_of(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    const std::optional<QuotedLine> quote =
        i + 1 < lines.size() ? quoted_line(lines[i], lines[i + 1]) : std::optional<QuotedLine>();
    const auto fitted = quote ? fitted_quote(*quote, columns) : std::nullopt;
    if (!fitted) {
      out.append(lines[i]);
      continue;
    }
    out += fitted->first;
    out.push_back('\n');
    out += fitted->second;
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
