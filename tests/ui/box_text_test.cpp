// The form a box holds its text in: accents joined to their letters, a few marks at most on one, the
// marks that only steer a text kept; and what goes in where a text is typed or pasted after a letter.
#include "ui/box_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kavra::ui {
namespace {

std::string marks(const char* mark, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += mark;
  return out;
}

TEST(BoxText, holds_letters_composed_with_a_few_marks_at_most_and_the_steering_marks) {
  struct Row {
    const char* name;
    std::string text;
    std::string held;
  };
  const Row rows[] = {
      {"plain", "Raid at nine", "Raid at nine"},
      {"separate_accents", "Zo\u0301\u0142w A\u0301nna E\u0302\u0301ch", "Z\u00F3\u0142w \u00C1nna \u1EBEch"},
      // The first accent joins the letter, two more stand on it.
      {"stacked_accents", "a" + marks("\u0301", 30000) + " lit", "\u00E1\u0301\u0301 lit"},
      {"marks_that_join_nothing", "x" + marks("\u0331", 5), "x" + marks("\u0331", 3)},
      {"marks_at_the_start", marks("\u0331", 5) + "x", marks("\u0331", 3) + "x"},
      {"a_steering_mark_kept", "a\u200Db\u200E", "a\u200Db\u200E"},
      {"a_steering_mark_among_accents", "A\u200D\u0301", "\u00C1\u200D"},
      {"a_steering_mark_first", "\u200FA\u0301", "\u200F\u00C1"},
      {"line_breaks_kept", "a\nb", "a\nb"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(box_text(row.text), row.held);
    EXPECT_TRUE(is_box_text(row.held));
    EXPECT_EQ(is_box_text(row.text), row.text == row.held);
  }
}

TEST(BoxText, a_pasted_line_break_is_one_blank_in_one_line_and_one_lf_in_several) {
  EXPECT_EQ(pasted_line("a\r\nb\nc\rd\r\n\r\ne"), "a b c d  e");
  EXPECT_EQ(pasted_lines("a\r\nb\nc\rd\r\n\r\ne"), "a\nb\nc\nd\n\ne");
}

TEST(BoxText, what_goes_in_after_a_letter_joins_it) {
  struct Row {
    const char* name;
    std::string before;
    std::string inserted;
    std::size_t replaced;
    std::string text;
  };
  const Row rows[] = {
      {"a_letter", "Zo", "l", 0, "l"},
      {"a_mark_on_the_letter", "Zo", "\u0301", 1, "\u00F3"},
      {"a_mark_on_a_composed_letter", "\u00CA", "\u0301w", 1, "\u1EBEw"},
      {"a_mark_that_joins_nothing", "x", "\u0331", 0, "\u0331"},
      {"a_mark_past_three", "x\u0331\u0331\u0331", "\u0331y", 0, "y"},
      {"a_mark_at_the_start", "", "\u0301a", 0, "\u0301a"},
      {"accents_of_their_own", "", "A\u0301", 0, "\u00C1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const DrawnInsertion insertion = drawn_insertion(row.before, row.inserted);
    EXPECT_EQ(insertion.replaced, row.replaced);
    EXPECT_EQ(insertion.text, row.text);
  }
}

}  // namespace
}  // namespace kavra::ui
