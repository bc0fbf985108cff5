#include "app/cyclopedia/wrapped_text.hpp"

#include <algorithm>
#include <cfloat>

#include "ui/item_rects.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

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
      if (next == begin) ++next;  // a glyph wider than the width still takes a line of its own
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

}  // namespace kavra::app
