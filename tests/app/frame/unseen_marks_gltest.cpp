// Characters that only steer a text's direction, joining or breaking, as they come with text copied
// from web pages and with right-to-left writing: whole frames of the program in the game at
// 1280 × 720. The Guard says a line and then the same line with each such mark between its letters,
// read by the program's own dispatcher; the chat and the speech over the world draw the two with the
// same pixels. The player pastes both into the chat line: the box draws them alike, and keeps and
// sends the marks.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/app/field_strokes.hpp"
#include "tests/app/frame/said_lines_fixture.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/support/drawn_text.hpp"
#include "ui/font_atlas_builder.hpp"

namespace kavra::app::unseen_marks_test {
namespace {

using testing::Frame;
using testing::guard_says;
using testing::ShownLine;

constexpr std::string_view k_plain = "abcdefghijklmnopqrstuvwxyz";

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (code & 0x3F));
}

// The plain line with one mark after each of its first letters, every mark once.
std::string with_marks() {
  std::vector<char32_t> marks;
  for (const auto& [first, last] : ui::k_unseen_marks) {
    for (char32_t c = first; c <= last; ++c) marks.push_back(c);
  }
  std::string line;
  for (std::size_t i = 0; i < std::max(k_plain.size(), marks.size()); ++i) {
    if (i < k_plain.size()) line += k_plain[i];
    if (i < marks.size()) append_utf8(line, marks[i]);
  }
  return line;
}

class UnseenMarks : public testing::SaidLinesFixture {
 protected:
  // Where each window drew, in the last frame, a line reading `text` (blanks aside): the boxes of its
  // glyphs of one colour at a time, so that the black outlines of texts over the world and a name
  // drawn level with the line are not read into it.
  std::map<std::string, std::vector<ShownLine>> lines_reading(std::string_view text) {
    const std::string wanted = test::without_blanks(std::string(text));
    std::map<std::string, std::vector<ShownLine>> found;
    for (auto& [window, line] : lines_by_colour()) {
      if (test::without_blanks(line.text).ends_with(wanted)) found[window].push_back(std::move(line));
    }
    return found;
  }

  // The chat line turned on, holding `text` pasted into it after what it held was cleared.
  void paste_into_chat_line(const std::string& text) {
    if (!hud().chat_state.chat_on) {
      driver().press_key(SDL_SCANCODE_RETURN);
      driver().frame(2);
      ASSERT_TRUE(hud().chat_state.chat_on);
    }
    testing::play_stroke(driver(), testing::ctrl(SDL_SCANCODE_A), 2);
    testing::play_stroke(driver(), testing::key(SDL_SCANCODE_DELETE), 2);
    testing::play_stroke(driver(), testing::pasted(text), 3);
    ASSERT_EQ(hud().chat_state.draft, text) << "the box keeps the text as pasted";
  }
};

TEST_F(UnseenMarks, a_line_said_with_marks_between_its_letters_draws_the_pixels_of_the_line_without_them) {
  const std::string marked = with_marks();
  deliver(guard_says(k_plain));
  deliver(guard_says(marked));
  const Frame frame = draw_frames();

  // Each window that shows speech draws two lines that read as the plain one: the marks draw no
  // glyph of their own.
  const auto lines = lines_reading(k_plain);
  ASSERT_GE(lines.size(), 2u) << "the lines are read in the chat and over the world";
  for (const auto& [window, drawn] : lines) {
    ASSERT_EQ(drawn.size(), 2u) << window << ": both lines read as the one without marks";
    const ShownLine& first = drawn[0];
    const ShownLine& second = drawn[1];
    EXPECT_EQ(first.max.x - first.min.x, second.max.x - second.min.x) << window << ": the marks take no width";
    // The same pixels: the shape of the two lines' glyphs.
    EXPECT_EQ(frame.shape(first, first.min), frame.shape(first, second.min)) << window;
  }
  // What the chat keeps (and copies) is what was said.
  const std::vector<ui::ChatLine>& kept = hud().chat_state.local_lines;
  EXPECT_TRUE(std::ranges::any_of(kept, [&](const ui::ChatLine& line) { return line.text == marked; }));
}

TEST_F(UnseenMarks, a_line_pasted_with_marks_into_the_chat_line_is_drawn_as_without_them_and_sent_with_them) {
  const std::string marked = with_marks();
  ASSERT_NO_FATAL_FAILURE(paste_into_chat_line(std::string(k_plain)));
  const test::WidgetRect box = driver().widget("chat_draft");
  const std::vector<std::uint8_t> plain_pixels = draw_frames().box(box.min, box.max);
  ASSERT_NO_FATAL_FAILURE(paste_into_chat_line(marked));
  EXPECT_TRUE(draw_frames().box(box.min, box.max) == plain_pixels) << "the box draws the line as without the marks";

  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  std::vector<std::string> said;
  for (const net::ClientCommand& command : sent()) said.push_back(testing::sent_text(command));
  EXPECT_EQ(said, std::vector<std::string>{"say " + marked});
}

}  // namespace
}  // namespace kavra::app::unseen_marks_test
