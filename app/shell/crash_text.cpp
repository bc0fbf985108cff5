#include "app/shell/crash_text.hpp"

#include <algorithm>
#include <cstdint>

namespace kavra::app {

namespace {

constexpr int k_cell_width = 9;
constexpr int k_side_margins = 2 * 20;
// A box narrower than this would hold no readable line.
constexpr std::size_t k_fewest_columns = 20;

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

}  // namespace kavra::app
