// The quick test of the drawn form on texts with broken bytes: it says a text is drawn as it is
// exactly when the drawn form, read character by character, is the text itself, and a text whose
// drawn form differs never reaches the toolkit raw.
#include "ui/glyph_text.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "core/text.hpp"
#include "ui/shown_text.hpp"

namespace kavra::ui {
namespace {

constexpr std::string_view k_acute = "\u0301";

std::string marks(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += k_acute;
  return out;
}

std::string drawn_form(std::string_view text) {
  std::string out;
  append_drawn_text(out, text, text.size() + 1);
  return out;
}

TEST(DrawnAsIs, AgreesWithTheDrawnFormOnBrokenBytes) {
  struct Case {
    std::string name;
    std::string text;
    bool as_is;
  };
  const Case cases[] = {
      {"plain", "abc", true},
      {"two_byte_letters", "\xC3\xA9t\xC3\xA9", true},
      {"a_mark", "a" + marks(1), false},
      {"stray_continuation_then_marks", "\x80" + marks(3000), false},
      {"stray_continuation_then_a_letter_and_marks",
       "\x80"
       "a" +
           marks(5),
       false},
      {"two_stray_continuations_then_marks", "\xBF\x80" + marks(4), false},
      {"lead_byte_without_its_continuation_then_marks", "x\xC3" + std::string("y") + marks(4), false},
      {"overlong_lead_then_marks", "\xC1\x81" + marks(4), false},
      {"stray_continuation_alone",
       "ab\x80"
       "cd",
       true},
      {"lead_byte_at_the_end", "ab\xC3", true},
      {"nul", std::string("a\0b", 3), false},
      {"stray_continuation_then_an_unseen_mark",
       "\x80"
       "a\u200Bb",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(drawn_as_is(c.text), c.as_is);
    EXPECT_EQ(drawn_as_is(c.text), drawn_form(c.text) == c.text);
  }
}

// A text of a stray byte and thousands of marks reaches the toolkit with three marks at most on its
// letter, however a place cuts it.
TEST(DrawnAsIs, AStrayByteBeforeThousandsOfMarksLeavesThreeOfThemToDraw) {
  const std::string text = "\x80" + marks(3000);
  for (const std::string_view drawn : {drawable_text(text), shown_name(text), drawn_chars(text, 100)}) {
    EXPECT_LE(core::char_count(drawn), 1 + kMarksPerLetter);
  }
  EXPECT_EQ(shown_text(text, 10), "\x80" + marks(kMarksPerLetter));
}

}  // namespace
}  // namespace kavra::ui
