// Letters of every script the built-in fonts carry, said by a creature beside the player: whole
// frames of the program in the game at 1280 × 720, the server's speech read by the program's own
// dispatcher into the session. The Guard says a line and then the same line with "?" in place of
// each letter beyond Latin-1; the chat and the speech over the world each draw both, and the pixels
// of the first differ from the second's: its letters are drawn, not the fallback mark. A line whose
// accents are characters of their own after their letters draws as its precomposed letters do.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/app/frame/said_lines_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/script_lines.hpp"

namespace kavra::app {
namespace {

using testing::Frame;
using testing::guard_says;
using testing::ShownLine;

class SaidLines : public testing::SaidLinesFixture {
 protected:
  // The lines each window drew in the last frame holding `text` (blanks aside).
  std::vector<std::pair<std::string, ShownLine>> lines_holding(std::string_view text) {
    const std::string wanted = test::without_blanks(std::string(text));
    std::vector<std::pair<std::string, ShownLine>> found;
    for (auto& [window, line] : lines_by_colour()) {
      if (test::without_blanks(line.text).contains(wanted)) found.push_back({window, std::move(line)});
    }
    return found;
  }
};

class ScriptLetters : public SaidLines, public ::testing::WithParamInterface<test::ScriptLine> {};

TEST_P(ScriptLetters, a_line_said_in_each_script_is_drawn_in_the_chat_and_over_the_world_with_its_letters) {
  const test::ScriptLine& script = GetParam();
  const std::string marked = test::with_fallback_marks(script.text);
  ASSERT_NE(marked, script.text);
  deliver(guard_says(script.text));
  deliver(guard_says(marked));
  const Frame frame = draw_frames();

  // The line reads back as said, in the chat and over the world.
  const auto said = lines_holding(script.text);
  EXPECT_GE(said.size(), 2u) << "the line is read in the chat and over the world";

  // Both lines side by side in each window that drew them: the shape of the said line's glyphs is
  // not the shape of the marked line's (a font without the letters draws the two alike).
  const auto marked_lines = lines_holding(marked);
  std::set<std::string> compared;
  for (const auto& [window, line] : marked_lines) {
    // The said line of the same window; before its letters were drawn, it read as the marked one.
    std::optional<ShownLine> twin;
    for (const auto& [other_window, other] : said) {
      if (other_window == window) twin = other;
    }
    for (const auto& [other_window, other] : marked_lines) {
      if (!twin && other_window == window && (other.min.x != line.min.x || other.min.y != line.min.y)) twin = other;
    }
    if (!twin) continue;
    compared.insert(window);
    EXPECT_NE(frame.shape(*twin), frame.shape(line)) << window << ": the line is drawn as its marked twin:\n"
                                                     << frame.shape(line);
  }
  EXPECT_GE(compared.size(), 2u) << "both lines are drawn in the chat and over the world";
}

INSTANTIATE_TEST_SUITE_P(ScriptLetters, ScriptLetters, ::testing::ValuesIn(test::k_script_lines),
                         [](const ::testing::TestParamInfo<test::ScriptLine>& info) {
                           return std::string(info.param.language);
                         });

// The Guard says a line whose accents come as characters of their own after their letters, as some
// keyboards (the Vietnamese ones among them) and copied texts give them, over capitals and small
// letters, and then the same line with its letters precomposed. The chat and the speech over the
// world each draw the two lines alike: both read as the precomposed letters, pixel for pixel.
TEST_F(SaidLines, a_line_with_separate_accents_is_drawn_as_its_precomposed_letters) {
  const std::string precomposed = "Z\u00F3\u0142w \u00C1nna \u1EBEch \u00D6l \u1EADt";
  const std::string separate = "Zo\u0301\u0142w A\u0301nna E\u0302\u0301ch O\u0308l a\u0302\u0323t";
  deliver(guard_says(separate));
  deliver(guard_says(precomposed));
  const Frame frame = draw_frames();

  std::map<std::string, std::vector<ShownLine>> by_window;
  for (const auto& [window, line] : lines_holding(precomposed)) by_window[window].push_back(line);
  EXPECT_GE(by_window.size(), 2u) << "the lines are read in the chat and over the world";
  for (const auto& [window, lines] : by_window) {
    ASSERT_EQ(lines.size(), 2u) << window << ": both lines read as the precomposed letters";
    EXPECT_EQ(test::without_blanks(lines[0].text), test::without_blanks(lines[1].text)) << window;
    EXPECT_EQ(frame.shape(lines[0]), frame.shape(lines[1])) << window << ": the first line draws\n"
                                                            << frame.shape(lines[0]) << "the second\n"
                                                            << frame.shape(lines[1]);
  }
}

}  // namespace
}  // namespace kavra::app
