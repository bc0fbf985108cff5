#include "app/cyclopedia/wrapped_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "core/text.hpp"
#include "ui/glyph_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

// A row holds at most this many characters, however narrow: the box shows about a dozen rows, and
// their glyphs stay well within what one call of the toolkit may draw even where a text is made of
// characters that take no room.
constexpr std::size_t k_wrapped_row_chars = 512;

// Calls `line` with each wrapped line's first and past-the-end bytes and its index; a line feed
// always ends a line (the toolkit's wrapping does not stop at one).
template <class Line>
int for_each_line(std::string_view text, float width, float size, Line&& line) {
  ImFont& font = ui::proportional_font();
  const float scale = size / font.FontSize;
  int count = 0;
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t feed = text.find('\n', from);
    const std::size_t until = feed == std::string_view::npos ? text.size() : feed;
    const char* begin = text.data() + from;
    const char* const end = text.data() + until;
    if (begin == end) {
      ++count;  // an empty paragraph still takes its line
    }
    while (begin < end) {
      const char* next = font.CalcWordWrapPositionA(scale, begin, end, std::max(width, 1.0f));
      if (next == begin) {
        // A glyph wider than the width still takes a line of its own.
        unsigned int c = 0;
        next += std::max(ImTextCharFromUtf8(&c, begin, end), 1);
      }
      const char* const most = begin + core::cut_to_chars(std::string_view(begin, end), k_wrapped_row_chars).size();
      if (next > most) next = most;
      const char* stop = next;
      while (stop > begin && stop[-1] == ' ') --stop;
      line(begin, stop, count);
      ++count;
      begin = next;
      while (begin < end && *begin == ' ') ++begin;
    }
    if (feed == std::string_view::npos) break;
    from = feed + 1;
  }
  return std::max(count, 1);
}

}  // namespace

float wrapped_height(std::string_view text, float width, float size) {
  return static_cast<float>(for_each_line(text, width, size, [](const char*, const char*, int) {})) * size;
}

float paint_wrapped(ImDrawList& painter, ImVec2 top_left, float width, std::string_view text, float size, ImU32 colour,
                    bool centred) {
  ImFont& font = ui::proportional_font();
  const int lines = for_each_line(text, width, size, [&](const char* from, const char* to, int index) {
    float x = top_left.x;
    if (centred) {
      const float line_width = font.CalcTextSizeA(size, FLT_MAX, 0.0f, from, to).x;
      x += (width - line_width) / 2;
    }
    painter.AddText(&font, size, ImVec2(x, top_left.y + static_cast<float>(index) * size), colour, from, to);
  });
  const float height = static_cast<float>(lines) * size;
  ui::note_rect(text, top_left, ImVec2(top_left.x + width, top_left.y + height));
  return height;
}

std::string wrapped_lines(std::string_view text, float width, float size) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 16);
  int at = 0;  // the line being written
  const int count = for_each_line(text, width, size, [&](const char* from, const char* to, int index) {
    lines.append(static_cast<std::size_t>(index - at), '\n');
    at = index;
    lines.append(from, to);
  });
  lines.append(static_cast<std::size_t>(count - 1 - at), '\n');
  return lines;
}

BoxRows box_rows(std::string_view text, float width, float size) {
  // The drawn form with its line breaks as line feeds, and for each of its bytes the start in the
  // text of the character it belongs to (one more after its end).
  std::string drawn;
  std::vector<std::uint32_t> drawn_from;
  drawn.reserve(text.size());
  drawn_from.reserve(text.size() + 1);
  ui::DrawnChars chars(text);
  bool after_return = false;
  while (chars.next()) {
    std::string_view c = chars.utf8();
    if (after_return && c == "\n") {
      after_return = false;  // CR LF is one break
      continue;
    }
    after_return = c == "\r";
    if (after_return) c = "\n";
    drawn_from.insert(drawn_from.end(), c.size(), static_cast<std::uint32_t>(chars.from()));
    drawn += c;
  }
  drawn_from.push_back(static_cast<std::uint32_t>(text.size()));

  BoxRows rows;
  rows.lines.reserve(drawn.size() + drawn.size() / 16);
  rows.starts.reserve(drawn.size() + drawn.size() / 16 + 1);
  int at = 0;             // the line being written
  std::size_t after = 0;  // the byte of the drawn form after the rows written
  const auto break_rows = [&](int until) {
    for (; at < until; ++at) {
      rows.lines += '\n';
      rows.starts.push_back(drawn_from[after]);
    }
  };
  const int count = for_each_line(drawn, width, size, [&](const char* from, const char* to, int index) {
    break_rows(index);
    const char* const end = drawn.data() + drawn.size();
    for (const char* c = from; c < to;) {
      rows.starts.push_back(drawn_from[static_cast<std::size_t>(c - drawn.data())]);
      unsigned int value = 0;
      c += std::max(ImTextCharFromUtf8(&value, c, end), 1);
    }
    rows.lines.append(from, to);
    after = static_cast<std::size_t>(to - drawn.data());
  });
  break_rows(count - 1);
  rows.starts.push_back(static_cast<std::uint32_t>(text.size()));
  return rows;
}

std::string_view box_rows_source(const BoxRows& rows, std::string_view text, std::size_t first, std::size_t last) {
  if (rows.starts.empty()) return text.substr(0, 0);
  const std::size_t end = rows.starts.size() - 1;
  first = std::min(first, end);
  last = std::clamp(last, first, end);
  const std::size_t from = std::min<std::size_t>(rows.starts[first], text.size());
  const std::size_t to = std::clamp<std::size_t>(rows.starts[last], from, text.size());
  return text.substr(from, to - from);
}

}  // namespace kavra::app
