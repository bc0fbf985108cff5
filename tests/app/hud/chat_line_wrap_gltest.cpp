// A chat line longer than the chat window is wide, in whole frames of an application state in the
// game at 1280 × 720: the line arrives from the server, and its label breaks between words at the
// window's width, so that every word shows inside the window, above the lines that follow it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <string>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class ChatLineWrap : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  void say(std::string speaker, std::string text) {
    session_->events.send(net::ev::CreatureSpeech{std::move(speaker), std::move(text), {5, 5, 7}, net::SpeakType::Say});
  }
  // The label of the Local tab's line `index` as drawn in the last frame, with its time.
  test::WidgetRect label(std::size_t index) {
    const ui::ChatLine& line = hud().chat_state.local_lines.at(index);
    return driver().widget(line.time + " " + line.display);
  }
};

TEST_F(ChatLineWrap, a_line_wider_than_the_window_shows_on_two_rows_inside_it) {
  say("Ana", "this is a rather long sentence that goes on past the edge");
  say("Bo", "hi");
  driver().frame(3);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImGuiWindow* chat = ImGui::FindWindowByID(ui::window_id(ui::kChatWindow));
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(chat->Active);
  const float row = ImGui::GetTextLineHeight();

  const test::WidgetRect long_line = label(0);
  const float height = long_line.max.y - long_line.min.y;
  EXPECT_GT(height, 1.5f * row) << "one row";
  EXPECT_LT(height, 2.5f * row) << "more than two rows";
  EXPECT_GE(long_line.min.x, chat->Rect().Min.x);
  EXPECT_LE(long_line.max.x, chat->InnerClipRect.Max.x) << "past the window's right edge";

  // The next line starts below both rows.
  const test::WidgetRect next_line = label(1);
  EXPECT_GE(next_line.min.y, long_line.max.y);
  EXPECT_LE(next_line.max.y, chat->Rect().Max.y);
}

TEST_F(ChatLineWrap, a_line_that_fits_keeps_one_row) {
  say("Bo", "hi");
  driver().frame(3);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const test::WidgetRect line = label(0);
  EXPECT_LT(line.max.y - line.min.y, 1.5f * ImGui::GetTextLineHeight());
}

}  // namespace
}  // namespace kavra::app
