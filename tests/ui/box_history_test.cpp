// A box's own history of edits: what the toolkit's record tells of a frame's edits, and what it does
// not (an edit too large for it), become edits that undo back to the start and redo forward again;
// memory stays within its bounds, the oldest edits dropped first.

#include "ui/box_history.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavra::ui {
namespace {

std::vector<ImWchar> wide(std::string_view text) { return {text.begin(), text.end()}; }

std::string narrow(const std::vector<ImWchar>& text) {
  std::string out;
  for (const ImWchar c : text) out += static_cast<char>(c);
  return out;
}

// A toolkit record as it stands after a frame's edits: steps of (where, characters put in, characters
// taken out). The toolkit records each step as its undo: the characters to take out again, and those
// to put back, which it stores.
struct Step {
  int where;
  int inserted;
  std::string removed;
};

ImStb::StbUndoState toolkit_record(const std::vector<Step>& steps) {
  ImStb::StbUndoState record{};
  record.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  record.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
  for (const Step& step : steps) {
    ImStb::StbUndoRecord& r = record.undo_rec[record.undo_point++];
    r.where = step.where;
    r.delete_length = step.inserted;
    r.insert_length = static_cast<int>(step.removed.size());
    r.char_storage = step.removed.empty() ? -1 : record.undo_char_point;
    for (const char c : step.removed) record.undo_char[record.undo_char_point++] = static_cast<ImWchar>(c);
  }
  return record;
}

struct Case {
  const char* name;
  std::string start;
  std::vector<Step> steps;
  std::string now;
  // The texts undo steps back through, newest first, to the start.
  std::vector<std::string> undone;
};

class Recorded : public ::testing::TestWithParam<Case> {};

TEST_P(Recorded, undo_steps_back_to_the_start_and_redo_forward_again) {
  const Case& c = GetParam();
  BoxHistory history;
  history.restart(wide(c.start));
  history.record(toolkit_record(c.steps), wide(c.now));
  ASSERT_EQ(narrow(history.text()), c.now);
  ASSERT_EQ(history.edits().size(), c.undone.size());
  for (const std::string& text : c.undone) {
    ASSERT_NE(history.undo(), nullptr);
    EXPECT_EQ(narrow(history.text()), text);
  }
  EXPECT_EQ(history.undo(), nullptr) << "nothing before the start";
  EXPECT_EQ(narrow(history.text()), c.start);
  for (auto text = c.undone.rbegin() + 1; text != c.undone.rend(); ++text) {
    ASSERT_NE(history.redo(), nullptr);
    EXPECT_EQ(narrow(history.text()), *text);
  }
  ASSERT_NE(history.redo(), nullptr);
  EXPECT_EQ(narrow(history.text()), c.now);
  EXPECT_EQ(history.redo(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Records, Recorded,
    ::testing::Values(Case{"typed_letters", "", {{0, 1, ""}, {1, 1, ""}}, "ab", {"a", ""}},
                      Case{"a_selection_typed_over", "hello", {{1, 0, "ell"}, {1, 1, ""}}, "hxo", {"ho", "hello"}},
                      // The toolkit did not record taking out the text (too large for it), only the
                      // letter typed after.
                      Case{"an_edit_the_record_lacks", "abcdef", {{0, 1, ""}}, "x", {"", "abcdef"}},
                      Case{"a_change_without_steps", "hello world", {}, "hello there world", {"hello world"}},
                      // A step that does not fit the text (the record began on another) ends the
                      // steps read from the record.
                      Case{"a_step_past_the_text", "ab", {{40, 2, ""}, {2, 1, ""}}, "abc", {"ab"}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(BoxHistory, a_new_edit_ends_what_could_be_redone) {
  BoxHistory history;
  history.restart(wide("ab"));
  history.record(toolkit_record({{2, 1, ""}}), wide("abc"));
  ASSERT_NE(history.undo(), nullptr);
  history.record(toolkit_record({{2, 1, ""}}), wide("abd"));
  EXPECT_EQ(history.redo(), nullptr);
  ASSERT_NE(history.undo(), nullptr);
  EXPECT_EQ(narrow(history.text()), "ab");
}

TEST(BoxHistory, past_its_stored_characters_the_oldest_edits_go_and_the_newest_stays) {
  const std::size_t half = BoxHistory::k_max_chars / 2 + 1;
  BoxHistory history;
  history.restart({});
  history.record(toolkit_record({}), std::vector<ImWchar>(half, 'a'));
  history.record(toolkit_record({}), std::vector<ImWchar>(2 * half, 'a'));
  ASSERT_EQ(history.edits().size(), 1u) << "the older edit went";
  ASSERT_NE(history.undo(), nullptr);
  EXPECT_EQ(history.text().size(), half);
  EXPECT_EQ(history.undo(), nullptr);
  // One edit larger than the bound alone is kept.
  history.record(toolkit_record({}), std::vector<ImWchar>(BoxHistory::k_max_chars + 10, 'b'));
  ASSERT_EQ(history.edits().size(), 1u);
  ASSERT_NE(history.undo(), nullptr);
  EXPECT_EQ(history.text().size(), half);
}

TEST(BoxHistory, past_its_edits_the_oldest_go) {
  BoxHistory history;
  history.restart({});
  std::vector<ImWchar> text;
  const std::size_t over = 150;
  while (history.edits().size() < BoxHistory::k_max_edits || text.size() < BoxHistory::k_max_edits + over) {
    std::vector<Step> steps;
    for (int i = 0; i < 90; ++i) {
      steps.push_back({static_cast<int>(text.size()), 1, ""});
      text.push_back('a');
    }
    history.record(toolkit_record(steps), text);
  }
  ASSERT_EQ(history.edits().size(), BoxHistory::k_max_edits);
  while (history.undo() != nullptr) {
  }
  EXPECT_EQ(history.text().size(), text.size() - BoxHistory::k_max_edits);
}

}  // namespace
}  // namespace kavra::ui
