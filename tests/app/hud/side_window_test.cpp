// The side-window recipe through the whole HUD pass, on the headless toolkit driver.
#include "app/hud/side_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <limits>
#include <vector>

#include "app/hud/game_hud.hpp"
#include "tests/app/hud/points.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

TEST(HudWindowFrame, scales_every_premultiplied_channel_by_the_opacity_saturating) {
  struct Case {
    std::uint8_t channel;
    float opacity;
    std::uint8_t scaled;
  };
  const Case cases[] = {
      {200, 0.5f, 100},
      {255, 1.0f, 255},
      {1, 0.5f, 1},  // 0.5 + 0.5 truncates to 1
      {200, 2.0f, 255},
      {200, -1.0f, 0},
      {200, std::numeric_limits<float>::quiet_NaN(), 0},
      {200, std::numeric_limits<float>::infinity(), 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(scale_channel(c.channel, c.opacity), c.scaled) << int(c.channel) << " at " << c.opacity;
  }
  ImGuiStyle style;
  style.Colors[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(IM_COL32(200, 100, 50, 200));
  style.Colors[ImGuiCol_Border] = ImGui::ColorConvertU32ToFloat4(IM_COL32(200, 200, 200, 200));
  EXPECT_EQ(hud_window_frame(style, 0.5f), (WindowFrame{IM_COL32(100, 50, 25, 100), IM_COL32(100, 100, 100, 100)}));
}

TEST(ContentOpacity, is_clamped_to_0_to_1_with_nan_as_0) {
  EXPECT_EQ(content_opacity(0.4f), 0.4f);
  EXPECT_EQ(content_opacity(3.0f), 1.0f);
  EXPECT_EQ(content_opacity(-1.0f), 0.0f);
  EXPECT_EQ(content_opacity(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// The whole HUD drawn every frame of a driver.
class HudPass : public ::testing::Test {
 protected:
  HudPass() {
    ui::set_windows_locked(false);
    driver.set_body([this] { draw_game_hud(hud, data, intents, false); });
  }
  ~HudPass() override { ui::set_windows_locked(false); }

  static ImGuiWindow* window(std::string_view id) { return ImGui::FindWindowByID(ui::window_id(id)); }

  test::UiDriver driver;
  ui::GameHud hud;
  HudFrameData data;
  std::vector<UiIntent> intents;
};

TEST_F(HudPass, a_pending_position_waits_for_its_window_to_open_and_is_cleared_once_laid_out) {
  hud.options.pos = ui::Vec2f{300.0f, 200.0f};
  driver.frame(3);
  EXPECT_EQ(window(ui::kOptionsWindow), nullptr);
  EXPECT_EQ(hud.options.pos, (ui::Vec2f{300.0f, 200.0f}));

  hud.options.open = true;
  driver.frame();
  ASSERT_NE(window(ui::kOptionsWindow), nullptr);
  EXPECT_EQ(test::pt(window(ui::kOptionsWindow)->Pos), test::pt(ImVec2(300.0f, 200.0f)));
  // Not laid out before this frame: applied again in the next one.
  EXPECT_EQ(hud.options.pos, (ui::Vec2f{300.0f, 200.0f}));
  driver.frame();
  EXPECT_EQ(test::pt(window(ui::kOptionsWindow)->Pos), test::pt(ImVec2(300.0f, 200.0f)));
  EXPECT_FALSE(hud.options.pos);
}

TEST_F(HudPass, a_small_applied_chat_size_is_raised_and_fixed_on_the_apply_frame_only) {
  driver.frame();
  hud.chat_size = ui::Vec2f{100.0f, 100.0f};
  hud.apply_chat_size = true;
  driver.frame();
  ImGuiWindow* chat = window(ui::kChatWindow);
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(test::pt(chat->Size), test::pt(ImVec2(220.0f, 130.0f)));
  EXPECT_TRUE(chat->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_FALSE(hud.apply_chat_size);
  driver.frame();
  EXPECT_FALSE(window(ui::kChatWindow)->Flags & ImGuiWindowFlags_NoResize);
  EXPECT_EQ(test::pt(window(ui::kChatWindow)->Size), test::pt(ImVec2(220.0f, 130.0f)));
}

TEST_F(HudPass, the_close_button_of_a_side_window_clears_its_open_flag) {
  // The options window alone, so its close button is the only one.
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
  hud.options.open = true;
  driver.frame(2);
  driver.click("custom_title_bar_close");
  EXPECT_FALSE(hud.options.open);
}

TEST_F(HudPass, with_the_lock_on_side_windows_cannot_be_dragged) {
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.options.open = false;
  hud.inventory.pos = ui::Vec2f{600.0f, 100.0f};
  for (const bool locked : {true, false}) {
    hud.ui.lock_windows = locked;
    driver.frame(2);
    const ImVec2 before = window(ui::kInventoryWindow)->Pos;
    // The frame's padding at the window's top-left corner is background the toolkit drags by.
    driver.move_pointer(before.x + 3.0f, before.y + 3.0f);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.move_pointer(before.x + 53.0f, before.y + 43.0f);
    driver.frame(2);
    driver.pointer_up();
    driver.frame();
    const ImVec2 after = window(ui::kInventoryWindow)->Pos;
    if (locked) {
      EXPECT_EQ(test::pt(after), test::pt(before));
    } else {
      EXPECT_EQ(test::pt(after), test::pt(ImVec2(before.x + 50.0f, before.y + 40.0f)));
    }
  }
}

}  // namespace
}  // namespace kavra::app::hud
