// What a place shows of a text from outside: whole when it fits, else its start and "…" within the
// count, cut between characters; and the last resort that leaves an overflowing draw list out of a
// frame rather than let the toolkit end the program.
#include "ui/shown_text.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/text.hpp"
#include "tests/support/bare_toolkit.hpp"

namespace kavra::ui {
namespace {

TEST(ShownText, KeepsATextThatFitsAndEndsACutOneInAnEllipsisWithinTheCount) {
  struct Case {
    std::string_view text;
    std::size_t max;
    std::string_view shown;
  };
  const Case cases[] = {
      {"", 5, ""},
      {"hello", 5, "hello"},
      {"hello!", 5, "hell\u2026"},
      {"\u2014\u2014\u2014\u2014", 3, "\u2014\u2014\u2026"},
      {"\u4E2D\u4E2D", 1, "\u2026"},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_text(c.text, c.max), c.shown) << c.text << " at " << c.max;
  // The same kept in one string, whose memory serves the next text too.
  std::string out;
  assign_shown_text(out, std::string(70000, 'a'), 1000);
  EXPECT_EQ(core::char_count(out), 1000u);
  EXPECT_TRUE(out.ends_with(kCutMark));
  EXPECT_EQ(drawable_text(std::string(70000, 'a')).size(), kMaxDrawnChars);
  EXPECT_EQ(shown_name(std::string(100, 'b')), std::string(kNameChars, 'b'));
}

// A box that shows a few rows of a wrapped text: the start kept is drawn as the toolkit draws those
// rows of the whole text, glyph for glyph, and the whole text's next glyph lies below them.
TEST(ShownText, TheStartOfAWrappedTextKeepsTheRowsTheToolkitDrawsOfTheWhole) {
  test::BareToolkit toolkit;
  ImGui::NewFrame();
  const ImFont& font = *ImGui::GetFont();
  constexpr float k_size = 13.0f;
  constexpr float k_width = 120.0f;
  std::string words;
  while (words.size() < 65535) words += "Bright lantern words. ";
  std::string dashes;
  while (dashes.size() < 3000) dashes += "\u2014";
  struct Case {
    std::string text;
    std::size_t rows;
  };
  const Case cases[] = {
      {words, 7},        {words, 1},
      {"short", 3},      {"one\n\ntwo three four five six seven eight nine ten", 3},
      {"a\nb\nc\nd", 2}, {std::string(500, 'x'), 4},  // no blank: the toolkit cuts the word anywhere
      {dashes, 5},       {"  lead blanks and a row of words after them, more words", 2},
  };
  const auto drawn = [&](std::string_view text) {
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.PushClipRectFullScreen();
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.AddText(&font, k_size, ImVec2(0, 0), IM_COL32_WHITE, text.data(), text.data() + text.size(), k_width);
    std::vector<ImVec2> corners;
    for (const ImDrawVert& v : list.VtxBuffer) corners.push_back(v.pos);
    return corners;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " in " + std::to_string(c.rows) + " rows");
    const std::string_view kept = wrapped_rows_text(font, k_size, c.text, k_width, c.rows);
    EXPECT_TRUE(c.text.starts_with(kept));
    const std::vector<ImVec2> part = drawn(kept);
    const std::vector<ImVec2> whole = drawn(c.text);
    ASSERT_LE(part.size(), whole.size());
    for (std::size_t i = 0; i < part.size(); ++i) {
      ASSERT_EQ(part[i].x, whole[i].x) << "vertex " << i;
      ASSERT_EQ(part[i].y, whole[i].y) << "vertex " << i;
    }
    // A glyph's quad starts at its top-left corner: every kept glyph's top lies in the rows.
    for (std::size_t i = 0; i < part.size(); i += 4) EXPECT_LT(part[i].y, k_size * static_cast<float>(c.rows));
    if (part.size() < whole.size()) EXPECT_GE(whole[part.size()].y, k_size * static_cast<float>(c.rows));
  }
  EXPECT_EQ(wrapped_rows_text(font, k_size, words, k_width, 0), "");
  ImGui::EndFrame();
}

TEST(ShownText, ADrawListPastTheVertexRangeIsLeftOutOfTheFrameAndTheOthersStay) {
  test::BareToolkit toolkit;
  const std::string text(20000, 'x');
  // The second frame: a window's first one only measures it.
  for (int frame = 0; frame < 2; ++frame) {
    if (frame > 0) {
      ImGui::EndFrame();
      drop_overflowing_draw_lists();
      ImGui::Render();
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("fits");
    ImGui::TextUnformatted("a few words");
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(0, 200));
    ImGui::SetNextWindowSize(ImVec2(780, 390));
    ImGui::Begin("overflows");
    // 20,000 glyphs in one call, wrapped into rows that all lie above the window: the toolkit draws
    // every row above the visible ones of a wrapped text.
    ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(0, -100000), IM_COL32_WHITE,
                                        text.data(), text.data() + text.size(), 700.0f);
    ImGui::End();
  }
  ImGui::EndFrame();
  EXPECT_EQ(drop_overflowing_draw_lists(), 1);
  EXPECT_EQ(drop_overflowing_draw_lists(), 0);
  ImGui::Render();
  const ImDrawData* drawn = ImGui::GetDrawData();
  ASSERT_NE(drawn, nullptr);
  bool fits = false;
  for (int i = 0; i < drawn->CmdListsCount; ++i) fits = fits || drawn->CmdLists[i]->VtxBuffer.Size > 0;
  EXPECT_TRUE(fits) << "the window that fits is drawn";
  EXPECT_EQ(ImGui::FindWindowByName("overflows")->DrawList->VtxBuffer.Size, 0);
}

}  // namespace
}  // namespace kavra::ui
