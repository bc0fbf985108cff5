#include "ui/window_fields.hpp"

#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "tests/ui/test_window.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {
namespace {

constexpr std::uint32_t kNoteRule = 0xff333333;
constexpr std::uint32_t kNoteText = 0xffa8a8a8;

TEST(NoteBlock, AnEmptyTextShowsADashBetweenTwoRules) {
  TestWindow window;
  window.show([] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    draw_note_block("");
  });
  window.driver.frame(2);
  const test::WidgetRect dash = window.driver.widget("-");
  EXPECT_EQ(dash.min.y, 104.0f);
  const auto [rule_min, rule_max] = window.bounds_of(kNoteRule);
  // Line quads reach a point and a half either side of a 1-point line's centre.
  EXPECT_NEAR(rule_min.y, 99.0f + 0.5f - 1.5f, 0.6f);
  EXPECT_NEAR(rule_max.y, dash.max.y + 5.0f + 0.5f + 1.5f, 0.6f);
  EXPECT_NEAR(rule_min.x, 20.0f, 0.6f);
  EXPECT_FALSE(window.points_in(kNoteText).empty());
}

TEST(NoteBlock, ALongTextWrapsInsideTheAvailableWidth) {
  TestWindow window;
  const std::string words = "The offer ends when its time runs out; unsold items go back to the depot of its town.";
  window.show([&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    ImGui::BeginChild("narrow", ImVec2(160, 300));
    draw_note_block(words);
    ImGui::EndChild();
  });
  window.driver.frame(2);
  const auto [min, max] = window.bounds_of(kNoteText);
  EXPECT_LE(max.x, 20.0f + 160.0f);
  EXPECT_GT(max.y - min.y, 24.0f);  // more than one row
}

TEST(HorizontalFmt, KeyAtTheLeftValueAgainstTheRightEdge) {
  TestWindow window;
  window.show([] {
    ImGui::SetCursorScreenPos(ImVec2(20, 100));
    ImGui::BeginChild("row", ImVec2(200, 60));
    horizontal_fmt("Balance", "1,250", 0xffe0b848);
    ImGui::EndChild();
  });
  window.driver.frame(2);
  EXPECT_EQ(window.driver.widget("Balance").min.x, 20.0f);
  EXPECT_FLOAT_EQ(window.driver.widget("1,250").max.x, 220.0f);
  EXPECT_NEAR(window.driver.widget("1,250").max.x - window.driver.widget("1,250").min.x, text_width("1,250", 12.0f),
              0.01f);
}

class BoxedTextField : public ::testing::Test {
 protected:
  void SetUp() override {
    window.show([this] { boxed_text_field(WidgetRect{20, 40, 260, 68}, "search", text, "Search", limit); });
    window.driver.frame(2);
    window.driver.click("Search");
  }

  TestWindow window;
  std::string text;
  std::size_t limit = kNameFieldBytes;
};

TEST_F(BoxedTextField, TheFieldSitsTenPointsInsideTheBox) {
  const test::WidgetRect field = window.driver.widget("Search");
  EXPECT_EQ(field.min.x, 30.0f);
  EXPECT_EQ(field.max.x, 250.0f);
  EXPECT_NEAR((field.min.y + field.max.y) / 2, 54.0f, 0.5f);
}

TEST_F(BoxedTextField, TypedTextIsKeptAndNeverGrowsPastTheByteLimit) {
  window.driver.type_text("Dragon");
  window.driver.frame();
  EXPECT_EQ(text, "Dragon");

  window.driver.type_text(std::string(300, 'a'));
  window.driver.frame();
  EXPECT_EQ(text.size(), kNameFieldBytes);
  EXPECT_TRUE(text.starts_with("Dragon"));
}

TEST_F(BoxedTextField, ACutNeverSplitsACharacter) {
  window.driver.type_text("a");
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  window.driver.type_text(accented);
  window.driver.frame();
  EXPECT_EQ(text.size(), 255u);
  EXPECT_TRUE(core::is_valid_utf8(text));
}

// The two boxed fields that edit a text of the program: the one-line field, and the field of several
// lines at the height of one row and of four.
struct FieldKind {
  const char* name;
  std::function<void(std::string&, std::string_view, std::size_t)> draw;
};
std::vector<FieldKind> field_kinds() {
  return {
      {"one_line",
       [](std::string& text, std::string_view hint, std::size_t limit) {
         boxed_text_field(WidgetRect{20, 40, 260, 68}, "motd", text, hint, limit);
       }},
      {"lines_in_one_row",
       [](std::string& text, std::string_view hint, std::size_t limit) {
         boxed_lines_field(WidgetRect{20, 40, 260, 70}, "motd", text, hint, limit);
       }},
      {"lines_in_four_rows",
       [](std::string& text, std::string_view hint, std::size_t limit) {
         boxed_lines_field(WidgetRect{20, 40, 260, 40 + boxed_lines_height("1\n2\n3\n4", 4, 30)}, "motd", text, hint,
                           limit);
       }},
  };
}

// A text the program puts into the field while it holds the keyboard (a server's new value) shows at
// once, whatever its length up to the field's limit, and typing, undo and redo go on from it. The
// toolkit's copy of the text was sized for the short text the field took the keyboard with.
TEST(BoxedTextFieldReplaced, ATextPutInWhileTheFieldHoldsTheKeyboardShowsAtAnyLength) {
  constexpr std::size_t k_limit = 4096;
  const auto repeated = [](std::string_view unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
  };
  struct Put {
    std::string text;
    // What the field then holds: the toolkit edits characters up to U+FFFF and keeps any other as
    // U+FFFD, as it does for typed ones.
    std::string kept;
  };
  const auto same = [](std::string text) { return Put{text, text}; };
  struct Case {
    const char* name;
    std::vector<Put> puts;  // one after the other
  };
  const std::vector<Case> cases = {
      {"a_longer_text", {same(std::string(200, 'm'))}},
      {"a_text_at_the_limit", {same(std::string(k_limit, 'm'))}},
      {"growing_step_by_step", {same(std::string(40, 'm')), same(std::string(300, 'n')), same(std::string(3000, 'o'))}},
      {"two_byte_characters", {same(repeated("\xC3\xA9", k_limit / 2))}},
      {"three_byte_characters_then_as_many_bytes_of_letters",
       {same(repeated("\xE2\x82\xAC", 1000)), same(std::string(3000, 'a')), same(std::string(k_limit - 1, 'b'))}},
      {"four_byte_characters", {Put{repeated("\xF0\x9F\x90\x89", k_limit / 4), repeated("\xEF\xBF\xBD", k_limit / 4)}}},
      {"a_shorter_text", {same(std::string(300, 'm')), same("ok")}},
      {"lines", {same(repeated("raid\n", 5)), same(repeated("\xE2\x82\xAC\n", k_limit / 4))}},
  };
  for (const FieldKind& kind : field_kinds()) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + " " + c.name);
      TestWindow window;
      std::string text;
      window.show([&] { kind.draw(text, "Message", k_limit); });
      window.driver.frame(2);
      window.driver.click("Message");
      window.driver.type_text("hi");
      window.driver.frame();
      ASSERT_EQ(text, "hi");
      for (const Put& put : c.puts) {
        text = put.text;
        window.driver.frame(2);
        EXPECT_EQ(text, put.kept);
        ASSERT_TRUE(window.driver.is_active("Message")) << "the field still holds the keyboard";
        const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(std::string_view(state->TextA.Data, static_cast<std::size_t>(state->CurLenA)), put.kept)
            << "the field edits the text put in";
      }
      // Typing, undo and redo go on from the last text put in; a letter past the limit is refused.
      const std::string last = c.puts.back().kept;
      const std::string typed = last.size() < k_limit ? last + "Z" : last;
      const std::vector<std::pair<int, const std::string*>> strokes = {
          {SDL_SCANCODE_END, &last}, {SDL_SCANCODE_UNKNOWN, &typed}, {SDL_SCANCODE_Z, &last}, {SDL_SCANCODE_Y, &typed}};
      for (const auto& [scancode, expected] : strokes) {
        if (scancode == SDL_SCANCODE_UNKNOWN) {
          window.driver.type_text("Z");
        } else {
          window.driver.press_key(scancode, KeyModifiers{.ctrl = scancode != SDL_SCANCODE_END});
        }
        window.driver.frame();
        EXPECT_EQ(text, *expected);
        EXPECT_TRUE(window.driver.is_active("Message"));
      }
    }
  }
}

// A field that takes the keyboard while its text holds characters the toolkit cannot edit as they
// stand (beyond U+FFFF) edits them as U+FFFD, and typing, undo and redo go on.
TEST(BoxedTextFieldReplaced, ATextOfFourByteCharactersTakesTheKeyboard) {
  for (const FieldKind& kind : field_kinds()) {
    SCOPED_TRACE(kind.name);
    TestWindow window;
    std::string text = "\xF0\x9F\x90\x89 at dusk \xF0\x9F\x90\x89";
    window.show([&] { kind.draw(text, "Message", 4096); });
    window.driver.frame(2);
    window.driver.click("Message");
    window.driver.frame();
    const std::string kept = "\xEF\xBF\xBD at dusk \xEF\xBF\xBD";
    window.driver.press_key(SDL_SCANCODE_END);
    window.driver.frame();
    window.driver.type_text("Z");
    window.driver.frame();
    EXPECT_EQ(text, kept + "Z");
    window.driver.press_key(SDL_SCANCODE_Z, KeyModifiers{.ctrl = true});
    window.driver.frame();
    EXPECT_EQ(text, kept);
    window.driver.press_key(SDL_SCANCODE_Y, KeyModifiers{.ctrl = true});
    window.driver.frame();
    EXPECT_EQ(text, kept + "Z");
    EXPECT_TRUE(window.driver.is_active("Message"));
  }
}

// The field of several lines keeps a one-line box's keys: Enter leaves it, no line break is typed in
// and one pasted in is a blank; the line breaks its text came with stay until the player deletes them.
TEST(BoxedLinesField, EnterLeavesTheFieldAndNoLineBreakComesIn) {
  TestWindow window;
  std::string text = "Raid at nine\nBring potions";
  window.show([&] {
    boxed_lines_field(WidgetRect{20, 40, 260, 40 + boxed_lines_height(text, 4, 30)}, "motd", text, "Message", 4096);
  });
  window.driver.frame(2);
  window.driver.click("Message");
  window.driver.frame();
  window.driver.press_key(SDL_SCANCODE_END, KeyModifiers{.ctrl = true});
  window.driver.frame();
  window.driver.press_key(SDL_SCANCODE_RETURN, KeyModifiers{.ctrl = true});
  window.driver.frame();
  window.driver.clipboard = "a\nb";
  window.driver.press_key(SDL_SCANCODE_V, KeyModifiers{.ctrl = true});
  window.driver.frame();
  // A pasted line break is a blank, as in a box of one line.
  EXPECT_EQ(text, "Raid at nine\nBring potionsa b");
  EXPECT_TRUE(window.driver.is_active("Message"));
  window.driver.press_key(SDL_SCANCODE_RETURN);
  window.driver.frame();
  EXPECT_FALSE(window.driver.is_active("Message")) << "Enter leaves the field";
  EXPECT_EQ(text, "Raid at nine\nBring potionsa b");
}

// The form in which the field of several lines edits a text hides no part of it: every line break
// is a line feed, and what the toolkit would not show or hold is U+FFFD.
TEST(BoxedLinesField, TheEditedFormOfATextHidesNothing) {
  struct Case {
    std::string text;
    std::string edited;
  };
  const std::vector<Case> cases = {
      {"Alpha\r\nBeta\r\nGamma", "Alpha\nBeta\nGamma"},
      {"Alpha\rBeta", "Alpha\nBeta"},
      {"\r", "\n"},
      {"A\r\r\nB\n\r", "A\n\nB\n\n"},
      {std::string("Raid") + '\0' + "Secret", "Raid\uFFFDSecret"},
      {std::string(2, '\0'), "\uFFFD\uFFFD"},
      {"\xF0\x9F\x90\x89 at dusk", "\uFFFD at dusk"},
      {"bad \xFF byte", "bad \uFFFD byte"},
      {"plain \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\tend", "plain \xC3\xA9t\xC3\xA9 \xE2\x82\xAC\tend"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(edited_lines_text(c.text), c.edited) << c.edited;
    EXPECT_EQ(edited_lines_text(c.edited), c.edited) << "a text in the form stays as it is";
  }
}

// The field of several lines takes its text whole, in its edited form, longer than its limit too:
// such a text takes no letter and only shrinks, and undo and redo act on what it shows.
TEST(BoxedLinesField, ATextLongerThanTheLimitIsTakenWholeAndOnlyShrinks) {
  TestWindow window;
  std::string text = std::string(5000, 'm') + "\r\nend";
  const std::string edited = std::string(5000, 'm') + "\nend";
  window.show([&] {
    boxed_lines_field(WidgetRect{20, 40, 260, 40 + boxed_lines_height(text, 4, 30)}, "motd", text, "Message", 4096);
  });
  window.driver.frame(2);
  EXPECT_EQ(text, edited) << "the field shows the text whole";
  window.driver.click("Message");
  window.driver.frame();
  const std::vector<std::pair<std::function<void()>, std::string>> steps = {
      {[&] { window.driver.press_key(SDL_SCANCODE_END, KeyModifiers{.ctrl = true}); }, edited},
      {[&] { window.driver.type_text("Z"); }, edited},
      {[&] { window.driver.press_key(SDL_SCANCODE_BACKSPACE); }, edited.substr(0, edited.size() - 1)},
      {[&] { window.driver.type_text("Z"); }, edited.substr(0, edited.size() - 1)},
      {[&] { window.driver.press_key(SDL_SCANCODE_Z, KeyModifiers{.ctrl = true}); }, edited},
      {[&] { window.driver.press_key(SDL_SCANCODE_Y, KeyModifiers{.ctrl = true}); },
       edited.substr(0, edited.size() - 1)},
  };
  int step = 0;
  for (const auto& [act, expected] : steps) {
    SCOPED_TRACE(step++);
    act();
    window.driver.frame();
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(window.driver.is_active("Message"));
    const ImGuiInputTextState* state = ImGui::GetInputTextState(ImGui::GetActiveID());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(std::string_view(state->TextA.Data, static_cast<std::size_t>(state->CurLenA)), text)
        << "the toolkit edits the text the field holds";
  }
}

// The box grows by a row of the text for each further line, up to the rows asked for; its field sits
// ten points inside it on the left and right and shows one row where the one-line field does.
TEST(BoxedLinesField, TheBoxHasARowForEachLine) {
  EXPECT_EQ(boxed_lines_height("", 4, 30), 30.0f);
  EXPECT_EQ(boxed_lines_height("Raid at nine", 4, 30), 30.0f);
  EXPECT_EQ(boxed_lines_height("Raid at nine\nBring potions", 4, 30), 43.0f);
  EXPECT_EQ(boxed_lines_height("1\n2\n3\n4\n5\n6", 4, 30), 69.0f);

  TestWindow window;
  std::string one_line;
  std::string lines;
  window.show([&] {
    boxed_text_field(WidgetRect{20, 40, 260, 70}, "one", one_line, "One line", 4096);
    boxed_lines_field(WidgetRect{20, 100, 260, 130}, "lines", lines, "Lines", 4096);
  });
  window.driver.frame(2);
  const test::WidgetRect one = window.driver.widget("One line");
  const test::WidgetRect row = window.driver.widget("Lines");
  EXPECT_EQ(row.min.x, 30.0f);
  EXPECT_EQ(row.max.x, 250.0f);
  EXPECT_NEAR(row.min.y - 60.0f, one.min.y, 0.5f);
  EXPECT_NEAR(row.max.y - 60.0f, one.max.y, 0.5f);
  // Both show their hint while empty, in the hint's grey, the field of lines in its first row.
  const auto [hint_min, hint_max] = window.bounds_of(0xff777777);
  EXPECT_LT(hint_min.y, one.max.y);
  EXPECT_GT(hint_max.y, row.min.y);
  EXPECT_LT(hint_max.y, row.max.y);
}

TEST(CoinBadge, ADiscInTheMiddleOfTheTile) {
  TestWindow window;
  window.show([] { draw_coin_badge(*ImGui::GetWindowDrawList(), WidgetRect{100, 100, 150, 140}); });
  window.driver.frame();
  const auto [min, max] = window.bounds_of(0xffe0b848);
  EXPECT_NEAR((min.x + max.x) / 2, 125.0f, 0.5f);
  EXPECT_NEAR((min.y + max.y) / 2, 120.0f, 0.5f);
  EXPECT_NEAR(max.x - min.x, 2 * 0.36f * 40.0f, 1.5f);
}

}  // namespace
}  // namespace kavra::ui
