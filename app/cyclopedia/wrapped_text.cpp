#include "app/cyclopedia/wrapped_text.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

#include "core/text.hpp"
#include "ui/glyph_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"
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

// The bytes of the character of valid UTF-8 that starts at `at`, or 0 where none does.
std::size_t valid_char_bytes(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) return 1;
  // The second byte's range depends on the lead byte: no overlong forms, surrogates or values past
  // U+10FFFF.
  std::size_t size = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (at + size > text.size()) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(text[at + i]);
    if (byte < (i == 1 ? low : 0x80) || byte > (i == 1 ? high : 0xBF)) return 0;
  }
  return size;
}

// The bytes from `at` that one U+FFFD stands for where no character starts: the lead byte and the
// continuation bytes after it that a character it starts could still have (a maximal invalid part).
std::size_t invalid_part_bytes(std::string_view text, std::size_t at) {
  std::size_t size = 1;
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t most = lead >= 0xF0 && lead <= 0xF4   ? 3
                           : lead >= 0xE0 && lead <= 0xEF ? 2
                           : lead >= 0xC2 && lead <= 0xDF ? 1
                                                          : 0;
  while (size <= most && at + size < text.size()) {
    // A continuation byte that the lead byte's character could have next belongs to the part.
    const auto byte = static_cast<unsigned char>(text[at + size]);
    if ((byte & 0xC0) != 0x80) break;
    if (size == 1 && ((lead == 0xE0 && byte < 0xA0) || (lead == 0xED && byte > 0x9F) || (lead == 0xF0 && byte < 0x90) ||
                      (lead == 0xF4 && byte > 0x8F))) {
      break;
    }
    ++size;
  }
  return size;
}

// A letter's text as its box draws it, and which character of that shows each of the text's bytes.
struct ShownLetter {
  // The drawn form (ui/glyph_text.hpp) of the text, each line break (a line feed, CR LF, a lone CR) a
  // line feed and each byte that starts no character U+FFFD, as in a box that edits a text.
  std::string drawn;
  // For each byte of the text, the byte of `drawn` where the character that shows it starts.
  std::vector<std::uint32_t> owner;
};

ShownLetter shown_letter(std::string_view text) {
  constexpr std::string_view k_replacement = "\uFFFD";
  // The text with U+FFFD for each part that is not UTF-8, and for each byte of the text where the
  // character that holds it starts in that.
  std::string valid;
  valid.reserve(text.size());
  std::vector<std::uint32_t> in_valid(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t bytes = valid_char_bytes(text, at);
    const auto start = static_cast<std::uint32_t>(valid.size());
    if (bytes > 0) {
      valid.append(text.substr(at, bytes));
    } else {
      bytes = invalid_part_bytes(text, at);
      valid += k_replacement;
    }
    std::fill_n(in_valid.begin() + static_cast<std::ptrdiff_t>(at), bytes, start);
    at += bytes;
  }

  // The characters of the drawn form: where each starts in it and in `valid`, and what it draws.
  struct Drawn {
    std::uint32_t at = 0;
    std::uint32_t from = 0;
    std::uint32_t size = 0;
    bool on_letter = false;  // a mark drawn on the letter before it
  };
  ShownLetter shown;
  std::vector<Drawn> chars;
  shown.drawn.reserve(valid.size());
  ui::DrawnChars drawn_chars(valid);
  bool after_return = false;
  while (drawn_chars.next()) {
    std::string_view c = drawn_chars.utf8();
    if (after_return && c == "\n") {
      after_return = false;  // CR LF is one break
      continue;
    }
    after_return = c == "\r";
    if (after_return) c = "\n";
    chars.push_back(Drawn{static_cast<std::uint32_t>(shown.drawn.size()),
                          static_cast<std::uint32_t>(drawn_chars.from()), static_cast<std::uint32_t>(c.size()),
                          !chars.empty() && ui::starts_on_letter_before(c)});
    shown.drawn += c;
  }

  // Each character shows the bytes from its start to the next one's. A letter drawn with marks of
  // its own (those no precomposed letter took in) shows the letter and the marks it took in; each
  // of its marks shows its own bytes, wherever in the letter's bytes they stand.
  std::vector<std::uint32_t> owner(valid.size(), 0);
  for (std::size_t i = 0; i < chars.size();) {
    std::size_t next = i + 1;
    while (next < chars.size() && chars[next].on_letter) ++next;
    const std::size_t span_end = next < chars.size() ? chars[next].from : valid.size();
    std::fill(owner.begin() + static_cast<std::ptrdiff_t>(chars[i].from),
              owner.begin() + static_cast<std::ptrdiff_t>(span_end), chars[i].at);
    if (next == i + 1) {
      i = next;
      continue;
    }
    std::vector<bool> taken(span_end - chars[i].from, false);
    for (std::size_t m = i + 1; m < next; ++m) {
      const std::string_view mark(shown.drawn.data() + chars[m].at, chars[m].size);
      // The first of the letter's characters after its first that is this mark and not yet taken.
      std::size_t at = chars[i].from;
      at += std::max(valid_char_bytes(valid, at), std::size_t{1});
      while (at < span_end && (taken[at - chars[i].from] || valid.compare(at, mark.size(), mark) != 0)) {
        at += std::max(valid_char_bytes(valid, at), std::size_t{1});
      }
      if (at >= span_end) continue;
      std::fill_n(owner.begin() + static_cast<std::ptrdiff_t>(at), mark.size(), chars[m].at);
      std::fill_n(taken.begin() + static_cast<std::ptrdiff_t>(at - chars[i].from), mark.size(), true);
    }
    i = next;
  }

  shown.owner.resize(text.size());
  for (std::size_t b = 0; b < text.size(); ++b) shown.owner[b] = owner[in_valid[b]];
  return shown;
}

}  // namespace

float wrapped_height(std::string_view text, float width, float size) {
  text = ui::drawable_text(text);
  return static_cast<float>(for_each_line(text, width, size, [](const char*, const char*, int) {})) * size;
}

float paint_wrapped(ImDrawList& painter, ImVec2 top_left, float width, std::string_view text, float size, ImU32 colour,
                    bool centred) {
  ImFont& font = ui::proportional_font();
  const std::string_view drawn = ui::drawable_text(text);
  const int lines = for_each_line(drawn, width, size, [&](const char* from, const char* to, int index) {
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
  text = ui::drawable_text(text);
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
  ShownLetter shown = shown_letter(text);
  const std::string& drawn = shown.drawn;

  BoxRows rows;
  rows.lines.reserve(drawn.size() + drawn.size() / 16);
  rows.drawn_at.reserve(drawn.size() + drawn.size() / 16 + 1);
  int at = 0;           // the row being written
  std::size_t gap = 0;  // the byte of the drawn form after the last row written
  // The line feeds that end the rows before row `until`, each standing for the part of the drawn
  // form from the end of its row to the start of the next: the blanks a wrap leaves out, or a line
  // break with the blanks before it.
  const auto break_rows = [&](int until, std::size_t next_row) {
    std::size_t from = gap;
    for (; at < until; ++at) {
      rows.lines += '\n';
      rows.drawn_at.push_back(static_cast<std::uint32_t>(from));
      const std::size_t feed = drawn.find('\n', from);
      from = feed < next_row ? feed + 1 : next_row;
    }
  };
  const int count = for_each_line(drawn, width, size, [&](const char* from, const char* to, int index) {
    break_rows(index, static_cast<std::size_t>(from - drawn.data()));
    const char* const end = drawn.data() + drawn.size();
    for (const char* c = from; c < to;) {
      rows.drawn_at.push_back(static_cast<std::uint32_t>(c - drawn.data()));
      unsigned int value = 0;
      c += std::max(ImTextCharFromUtf8(&value, c, end), 1);
    }
    rows.lines.append(from, to);
    gap = static_cast<std::size_t>(to - drawn.data());
  });
  break_rows(count - 1, drawn.size());
  rows.drawn_at.push_back(static_cast<std::uint32_t>(drawn.size()));
  rows.owner = std::move(shown.owner);
  return rows;
}

std::string box_rows_source(const BoxRows& rows, std::string_view text, std::size_t first, std::size_t last) {
  std::string part;
  if (rows.drawn_at.empty()) return part;
  const std::size_t end = rows.drawn_at.size() - 1;
  first = std::min(first, end);
  last = std::clamp(last, first, end);
  const std::uint32_t from = rows.drawn_at[first];
  const std::uint32_t to = rows.drawn_at[last];
  const std::size_t bytes = std::min(text.size(), rows.owner.size());
  for (std::size_t i = 0; i < bytes; ++i) {
    if (rows.owner[i] >= from && rows.owner[i] < to) part += text[i];
  }
  return part;
}

}  // namespace kavra::app
