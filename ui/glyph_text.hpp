#pragma once
// The drawn form of a text from outside: the characters the toolkit is given to draw for it. What is
// kept, copied and sent is the text itself; only what is drawn changes.
//
// - A letter followed by combining accents is drawn as its precomposed letter where the built-in
//   fonts carry one (Unicode's canonical composition: "A" + U+0301 draws as "Á", "e" + U+0302 +
//   U+0301 as "ế"). The font draws a separate accent where it stands for a small letter, so over a
//   capital it would be drawn inside the letter.
// - At most kMarksPerLetter combining marks stand on one letter; the marks after them are not drawn.
//   A mark takes no width, so a letter with thousands of them fills no more of a row than the letter
//   does, and a cut by width alone would hand the toolkit all of them in one call.
// - Characters that only steer direction, joining or breaking draw nothing and are left out.
// - A NUL, which would end the text where the toolkit reads it, is drawn as U+FFFD.
//
//   drawn_as_is        the drawn form is the text itself (the common case, read without allocating)
//   DrawnChars         the drawn form character by character, with where each comes from
//   append_drawn_text  the drawn form, or its start, written into a string

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kavra::ui {

// The combining marks drawn on one letter at most. Writing that stacks marks uses two on a letter
// (Vietnamese: a vowel's mark and its tone; pinyin's ǖ) and phonetic notation three; a fourth mark
// no font places apart from the others, so more add glyphs and nothing to read.
inline constexpr std::size_t kMarksPerLetter = 3;

// The drawn form of `text` is `text` itself: it holds no combining mark, no character that only
// steers the text and no NUL. Reads the text once and allocates nothing.
bool drawn_as_is(std::string_view text);

// The first character of `text` would stand on the character before it, or is left out of the drawn
// form: a text cut before it leaves out what the drawn form of the whole would draw with it.
bool starts_on_letter_before(std::string_view text);

// The drawn form of a text, read a character at a time:
//
//   DrawnChars chars(text);
//   while (chars.next()) use(chars.utf8(), chars.from());
class DrawnChars {
 public:
  explicit DrawnChars(std::string_view text) : text_(text) {}

  // Moves to the next character of the drawn form; false past its last.
  bool next();
  // The character as UTF-8: the text's own bytes, or the precomposed letter's.
  std::string_view utf8() const { return {shown_[index_].bytes.data(), shown_[index_].size}; }
  // Where in the text the character starts. The characters' starts increase through the text: the
  // bytes from one start to the next are what the character stands for, the marks left out after it
  // included.
  std::size_t from() const { return shown_[index_].from; }

 private:
  struct Shown {
    std::array<char, 4> bytes{};
    std::size_t size = 0;
    std::size_t from = 0;
  };
  // Reads the next letter with its marks into shown_; false at the text's end.
  bool read_letter();

  std::string_view text_;
  std::size_t at_ = 0;  // the first byte not read yet
  std::array<Shown, 1 + kMarksPerLetter> shown_{};
  std::size_t count_ = 0;
  std::size_t index_ = 0;
  bool started_ = false;
};

// Appends to `out` the first `max_chars` characters of the drawn form of `text` (all of them when it
// has no more). Returns whether the drawn form has more characters than were appended.
bool append_drawn_text(std::string& out, std::string_view text, std::size_t max_chars);

}  // namespace kavra::ui
