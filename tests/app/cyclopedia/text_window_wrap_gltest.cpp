// A book's text in the text window, in whole frames of an application state in the game at
// 1280 × 720: the server sends a read-only text of one 80-character line, and the window's box
// shows it broken between words at the box's width, every letter drawn inside the box.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "app/cyclopedia/text_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr std::string_view k_book_line =
    "Dear reader, the old mill by the river grinds wheat for all bakers in the vales.";
static_assert(k_book_line.size() == 80);

// The glyphs a draw list holds: quads in the text colour that take their picture from the font
// atlas, each as its screen rectangle.
std::vector<ImRect> drawn_glyphs(const ImDrawList& list, ImU32 text_colour, ImVec2 white_uv) {
  std::vector<ImRect> found;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size; ++i) {
    const ImDrawVert& a = v[i];
    const ImDrawVert& c = v[i + 2];
    const bool quad = v[i + 1].pos.y == a.pos.y && v[i + 1].pos.x == c.pos.x && v[i + 3].pos.x == a.pos.x &&
                      v[i + 3].pos.y == c.pos.y && a.uv.x != c.uv.x;
    const bool letter = a.col == text_colour && (a.uv.x != white_uv.x || a.uv.y != white_uv.y);
    if (quad && letter) {
      found.emplace_back(a.pos, c.pos);
      i += 3;
    }
  }
  return found;
}

class TextWindowWrap : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }
};

TEST_F(TextWindowWrap, a_read_only_line_longer_than_the_box_shows_every_word_inside_it) {
  net::ev::TextWindow book;
  book.text = k_book_line;
  book.window_id = 7;
  book.writable = false;
  session_->events.send(std::move(book));
  driver().frame(3);
  ASSERT_TRUE(app().extra_windows.text_window.has_value());

  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImGuiWindow* window = ImGui::FindWindowByName(k_show_text_window_name);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->Active);
  // The box is a child window of the text window's.
  const ImGuiWindow* box = nullptr;
  for (const ImGuiWindow* child : window->DC.ChildWindows) {
    if (std::string_view(child->Name).find("##text_window_text") != std::string_view::npos) box = child;
  }
  ASSERT_NE(box, nullptr);

  const std::vector<ImRect> letters =
      drawn_glyphs(*box->DrawList, ImGui::GetColorU32(ImGuiCol_Text), ImGui::GetIO().Fonts->TexUvWhitePixel);
  ASSERT_FALSE(letters.empty()) << "the box drew no letters";
  const auto shown = static_cast<std::size_t>(std::count_if(
      letters.begin(), letters.end(), [&](const ImRect& letter) { return box->InnerClipRect.Contains(letter); }));
  const auto wanted = static_cast<std::size_t>(std::ranges::count_if(k_book_line, [](char c) { return c != ' '; }));
  EXPECT_EQ(shown, wanted) << letters.size() << " letters drawn, " << shown << " of them inside the box";
  const auto [top, bottom] = std::ranges::minmax(letters, {}, [](const ImRect& letter) { return letter.Min.y; });
  EXPECT_GE(bottom.Min.y - top.Min.y, ImGui::GetTextLineHeight()) << "the line was not broken";
}

}  // namespace
}  // namespace kavra::app
