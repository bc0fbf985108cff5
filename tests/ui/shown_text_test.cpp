// What a place shows of a text from outside: whole when it fits, else its start and "…" within the
// count, cut between characters; and the last resort that leaves an overflowing draw list out of a
// frame rather than let the toolkit end the program.
#include "ui/shown_text.hpp"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <string_view>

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
