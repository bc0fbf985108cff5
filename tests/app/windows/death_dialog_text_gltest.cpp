// The death dialog's sentence in whole frames of an application state in the game at 1280 × 720, the
// dialog opened by the server's "You are dead.": the sentence, wider than the dialog, wraps inside it,
// each line centred, every glyph of the dialog inside its window, read back from what it drew (where a
// gap between words is too narrow to read as a blank, the words are compared without their blanks).

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr std::string_view k_sentence = "Your character has been taken back to the temple.";

class DeathDialogText : public testing::SessionAppGlTest {};

TEST_F(DeathDialogText, the_sentence_wraps_whole_inside_the_dialog_each_line_centred) {
  ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  session_->events.send(net::ev::TextMessage{"You are dead.", 19});
  driver().frame(3);
  ASSERT_TRUE(app().death_dialog_open);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImGuiWindow* dialog = shown_window(ImHashStr("death_modal"));
  ASSERT_NE(dialog, nullptr) << "the dialog is not shown";

  const std::vector<test::DrawnLine> lines = test::drawn_line_boxes(*dialog->DrawList, *ImGui::GetIO().Fonts);
  ASSERT_FALSE(lines.empty());
  const ImRect shown = dialog->Rect();
  std::string text;
  for (const test::DrawnLine& line : lines) {
    SCOPED_TRACE(line.text);
    text += line.text;
    EXPECT_TRUE(shown.Contains(ImRect(line.min, line.max))) << testing::describe_rect(ImRect(line.min, line.max))
                                                            << " outside the dialog " << testing::describe_rect(shown);
    // Centred on the dialog, give or take the glyphs' side bearings.
    EXPECT_NEAR((line.min.x + line.max.x) / 2.0f, shown.GetCenter().x, 2.0f);
  }
  EXPECT_NE(test::without_blanks(text).find(test::without_blanks(std::string(k_sentence))), std::string::npos) << text;
}

}  // namespace
}  // namespace kavra::app
