// The right-click menu body drawn by the program's toolkit renderer, read back from the GPU.
#include "app/windows/context_menu_body.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include "tests/support/toolkit_gl.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t kWidth = 200;
constexpr std::uint32_t kHeight = 120;

int channel(const std::vector<std::uint8_t>& pixels, int x, int y, int c) {
  return pixels.at((static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4 +
                   static_cast<std::size_t>(c));
}

class ContextMenuBodyGl : public test::ToolkitGlTest {};

TEST_F(ContextMenuBodyGl, draws_its_buttons_inside_the_menu_area) {
  ASSERT_NO_FATAL_FAILURE(start(kWidth, kHeight));

  const ContextMenu menu{{{"Look", context_action::SetOutfit{}},
                          {std::nullopt, context_action::SetOutfit{}},
                          {"Copy Name", context_action::CopyName{1}}},
                         20.0f,
                         20.0f};
  std::optional<ContextAction> chosen;
  bool entry_chosen = false;
  // A window that fits itself to its contents shows from its second frame.
  for (int frame = 0; frame < 2; ++frame) {
    ImGui::NewFrame();
    show_context_menu(menu, chosen, entry_chosen);
    ImGui::Render();
  }
  const std::vector<std::uint8_t> pixels = render_frame();

  const ImGuiStyle& style = ImGui::GetStyle();
  const int left = 20 + static_cast<int>(style.WindowPadding.x);
  const int top = 20 + static_cast<int>(style.WindowPadding.y);
  // The first button's left edge (before its centred label) in the button colour, bluer and brighter
  // than the menu's own background in its padding; nothing outside the menu.
  const int button_blue = channel(pixels, left + 1, top + 3, 2);
  const int background_blue = channel(pixels, 21, 21, 2);
  EXPECT_GT(button_blue, background_blue + 30);
  EXPECT_GT(button_blue, channel(pixels, left + 1, top + 3, 0));
  EXPECT_GT(background_blue, 0);
  EXPECT_EQ(channel(pixels, 5, 5, 2), 0);
  EXPECT_EQ(channel(pixels, 5, 5, 3) == 0 || channel(pixels, 5, 5, 0) == 0, true);
  // The label's pixels are brighter than the button around them somewhere along its middle row.
  int brightest = 0;
  const int text_row = top + static_cast<int>(style.FramePadding.y) + 6;
  for (int x = left; x < left + 60; ++x) brightest = std::max(brightest, channel(pixels, x, text_row, 0));
  EXPECT_GT(brightest, 150);
}

}  // namespace
}  // namespace kavra::app
