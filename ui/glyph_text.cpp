#include "ui/glyph_text.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "ui/font_atlas_builder.hpp"
#include "ui/glyph_tables.hpp"

namespace kavra::ui {

namespace {

constexpr char32_t k_drawn_replacement = 0xFFFD;
// No combining mark comes before U+0300.
constexpr char32_t k_first_combining_mark = 0x300;

struct DecodedChar {
  char32_t value = 0;
  std::size_t bytes = 1;
};

// One character as the toolkit reads it (a character past 16 bits reads as U+FFFD).
DecodedChar decode_char_at(std::string_view text, std::size_t at) {
  unsigned int c = 0;
  const int n = ImTextCharFromUtf8(&c, text.data() + at, text.data() + text.size());
  return {static_cast<char32_t>(c), n > 0 ? static_cast<std::size_t>(n) : std::size_t{1}};
}

bool is_combining_mark(char32_t c) {
  if (c < k_first_combining_mark || c > 0xFFFF) return false;
  const glyphs::CharRange* end = glyphs::k_marks + glyphs::k_marks_size;
  const glyphs::CharRange* range =
      std::lower_bound(glyphs::k_marks, end, c, [](const glyphs::CharRange& r, char32_t v) { return r.last < v; });
  return range != end && range->first <= c;
}

// Left out of the drawn form, or drawn otherwise than it reads: the drawn form differs from the text.
bool changes_when_drawn(char32_t c) { return c == 0 || is_unseen_mark(c) || is_combining_mark(c); }

int canonical_class(char32_t c) {
  if (c < k_first_combining_mark || c > 0xFFFF) return 0;
  const glyphs::ClassRange* end = glyphs::k_classes + glyphs::k_classes_size;
  const glyphs::ClassRange* range =
      std::lower_bound(glyphs::k_classes, end, c, [](const glyphs::ClassRange& r, char32_t v) { return r.last < v; });
  return range != end && range->first <= c ? range->combining_class : 0;
}

// The character Unicode composes of `base` and `mark`, where the built-in fonts draw it; 0 if none.
char32_t composed_letter(char32_t base, char32_t mark) {
  if (base > 0xFFFF || mark > 0xFFFF) return 0;
  const auto key = [](char32_t b, char32_t m) { return (std::uint32_t{b} << 16) | m; };
  const glyphs::Composition* end = glyphs::k_compositions + glyphs::k_compositions_size;
  const glyphs::Composition* found = std::lower_bound(
      glyphs::k_compositions, end, key(base, mark),
      [&](const glyphs::Composition& entry, std::uint32_t v) { return key(entry.base, entry.mark) < v; });
  return found != end && found->base == base && found->mark == mark ? found->composed : 0;
}

struct LetterPart {
  char32_t value = 0;
  std::size_t from = 0;
  std::size_t bytes = 0;   // its length in the text
  bool rewritten = false;  // drawn as `value`, not as the text's bytes
};

}  // namespace

bool drawn_as_is(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (byte == 0) return false;
      ++at;
      continue;
    }
    // A lead byte from 0xC2 to 0xCB and the continuation byte after it are a character below U+0300:
    // none of them changes when drawn. Any other byte (a stray continuation byte, a lead byte without
    // its continuation) is read as the toolkit reads it, so that the steps stay on its characters.
    if (byte >= 0xC2 && byte < 0xCC && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      at += 2;
      continue;
    }
    const DecodedChar c = decode_char_at(text, at);
    if (changes_when_drawn(c.value)) return false;
    at += c.bytes;
  }
  return true;
}

bool starts_on_letter_before(std::string_view text) {
  return !text.empty() && changes_when_drawn(decode_char_at(text, 0).value);
}

bool DrawnChars::read_letter() {
  // A letter, or marks at the text's start or after a character left out, and the marks after it.
  std::array<LetterPart, 1 + kMarksPerLetter> parts{};
  std::size_t count = 0;
  std::size_t marks = 0;
  bool has_letter = false;
  while (at_ < text_.size()) {
    const DecodedChar c = decode_char_at(text_, at_);
    const std::size_t from = at_;
    if (is_unseen_mark(c.value)) {
      at_ += c.bytes;
      continue;
    }
    if (is_combining_mark(c.value)) {
      at_ += c.bytes;
      if (marks < kMarksPerLetter) {
        parts[count++] = LetterPart{c.value, from, c.bytes, false};
        ++marks;
      }
      continue;
    }
    if (count > 0) break;  // the next letter
    at_ += c.bytes;
    parts[count++] =
        c.value == 0 ? LetterPart{k_drawn_replacement, from, c.bytes, true} : LetterPart{c.value, from, c.bytes, false};
    has_letter = true;
  }
  if (count == 0) return false;

  // Canonical order: marks of lower class first, each run of marks with a class above 0 sorted as
  // one (the order of marks of one class is kept).
  const std::size_t first_mark = has_letter ? 1 : 0;
  for (std::size_t i = first_mark + 1; i < count; ++i) {
    for (std::size_t j = i; j > first_mark; --j) {
      const int before = canonical_class(parts[j - 1].value);
      const int here = canonical_class(parts[j].value);
      if (before == 0 || here == 0 || before <= here) break;
      std::swap(parts[j - 1], parts[j]);
    }
  }

  // Canonical composition: a mark joins the letter unless a mark left standing between them is of
  // class 0 or of a class not below its own.
  std::size_t kept = count;
  if (has_letter && canonical_class(parts[0].value) == 0) {
    kept = 1;
    int last_class = -1;  // of the last mark left standing; none yet
    for (std::size_t i = 1; i < count; ++i) {
      const int mark_class = canonical_class(parts[i].value);
      const char32_t joined = last_class == -1 || (last_class != 0 && last_class < mark_class)
                                  ? composed_letter(parts[0].value, parts[i].value)
                                  : 0;
      if (joined != 0) {
        parts[0].value = joined;
        parts[0].rewritten = true;
        continue;
      }
      parts[kept++] = parts[i];
      last_class = mark_class;
    }
  }

  // Each drawn character starts where the next of the text's kept characters did, so that the starts
  // increase however the marks were ordered and joined.
  std::array<std::size_t, 1 + kMarksPerLetter> starts{};
  for (std::size_t i = 0; i < count; ++i) starts[i] = parts[i].from;
  std::sort(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(count));
  for (std::size_t i = 0; i < kept; ++i) {
    Shown& shown = shown_[i];
    shown.from = starts[i];
    if (parts[i].rewritten) {
      char utf8[5] = {};
      ImTextCharToUtf8(utf8, static_cast<unsigned int>(parts[i].value));
      shown.size = std::char_traits<char>::length(utf8);
      std::copy_n(utf8, shown.size, shown.bytes.data());
    } else {
      std::copy_n(text_.data() + parts[i].from, parts[i].bytes, shown.bytes.data());
      shown.size = parts[i].bytes;
    }
  }
  count_ = kept;
  index_ = 0;
  return true;
}

bool DrawnChars::next() {
  if (started_ && index_ + 1 < count_) {
    ++index_;
    return true;
  }
  started_ = true;
  count_ = 0;
  return read_letter();
}

bool append_drawn_text(std::string& out, std::string_view text, std::size_t max_chars) {
  DrawnChars chars(text);
  for (std::size_t n = 0; n < max_chars; ++n) {
    if (!chars.next()) return false;
    out += chars.utf8();
  }
  return chars.next();
}

}  // namespace kavra::ui
