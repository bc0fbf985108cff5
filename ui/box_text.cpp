#include "ui/box_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "core/text.hpp"
#include "ui/font_atlas_builder.hpp"
#include "ui/glyph_text.hpp"

namespace kavra::ui {

namespace {

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Each line break of `text` (CR LF, a lone CR, LF) as `brk`.
std::string with_line_breaks_as(std::string_view text, char brk) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += brk;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

template <class Piece>
void unseen_marks_in(std::string_view text, Piece& piece) {
  for (std::size_t at = 0; at < text.size();) {
    unsigned int c = 0;
    const auto step =
        static_cast<std::size_t>(std::max(ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size()), 1));
    if (is_unseen_mark(c)) piece(text.substr(at, step));
    at += step;
  }
}

// The box's form of `text`, a piece at a time: each drawn character followed by the marks that only
// steer the text among the characters it stands for. The drawn form leaves those out; a box keeps
// them, since they draw nothing and take no width there either, and sends them.
template <class Piece>
void box_pieces(std::string_view text, Piece&& piece) {
  DrawnChars chars(text);
  bool more = chars.next();
  // Those before the first drawn character stand for none.
  unseen_marks_in(text.substr(0, more ? chars.from() : text.size()), piece);
  while (more) {
    piece(chars.utf8());
    const std::size_t from = chars.from();
    more = chars.next();
    unseen_marks_in(text.substr(from, (more ? chars.from() : text.size()) - from), piece);
  }
}

}  // namespace

std::string box_text(std::string_view text) {
  if (drawn_as_is(text)) return std::string(text);
  std::string out;
  out.reserve(text.size());
  box_pieces(text, [&](std::string_view piece) { out += piece; });
  return out;
}

bool is_box_text(std::string_view text) {
  if (drawn_as_is(text)) return true;
  std::size_t at = 0;
  bool same = true;
  box_pieces(text, [&](std::string_view piece) {
    same = same && text.substr(at, piece.size()) == piece;
    at += piece.size();
  });
  return same && at == text.size();
}

std::string pasted_line(std::string_view text) { return with_line_breaks_as(text, ' '); }

std::string pasted_lines(std::string_view text) { return with_line_breaks_as(text, '\n'); }

std::size_t last_letter_start(std::string_view text) {
  std::size_t start = text.size();
  while (start > 0) {
    --start;
    while (start > 0 && is_continuation_byte(text[start])) --start;
    // A mark stands on what comes before it; the letter it stands on ends the run.
    if (!starts_on_letter_before(text.substr(start))) break;
  }
  return start;
}

DrawnInsertion drawn_insertion(std::string_view before, std::string_view inserted) {
  if (!starts_on_letter_before(inserted)) return {0, box_text(inserted)};
  const std::string_view letter = before.substr(last_letter_start(before));
  std::string joined(letter);
  joined += inserted;
  std::string drawn = box_text(joined);
  if (drawn.starts_with(letter)) {
    drawn.erase(0, letter.size());
    return {0, std::move(drawn)};
  }
  return {core::char_count(letter), std::move(drawn)};
}

}  // namespace kavra::ui
