// The side-window recipe through the whole HUD pass, on the headless toolkit driver.
#include "app/hud/side_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "app/hud/game_hud.hpp"
#include "tests/app/hud/points.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

// Checks the opacity arithmetic of the window frames first, then draws the whole HUD in headless
// frames to see how its windows are placed, sized, closed, locked and dragged. The HUD tests write
// their wishes into the hud object, run frames and compare the toolkit's own windows with the
// result. Pending positions and sizes are consumed by the drawing, so the number of frames between
// two checks matters. The window lock lives outside the fixture, which therefore clears it before
// and after a test.
TEST(HudWindowFrame, scales_every_premultiplied_channel_by_the_opacity_saturating) {
  struct Case {
    std::uint8_t channel;
    float opacity;
    std::uint8_t scaled;
  };
  // Converting a float that is NaN or out of range to an integer is undefined in C++, so the
  // result has to be settled before the conversion: 200 × 2 = 400 saturates at 255, a negative
  // product and NaN give 0.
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
  // Alpha is halved along with the colours, 200 to 100 just as 100 to 50. With premultiplied
  // colours, scaling alpha alone would leave the frame too bright.
  EXPECT_EQ(hud_window_frame(style, 0.5f), (WindowFrame{IM_COL32(100, 50, 25, 100), IM_COL32(100, 100, 100, 100)}));
}

TEST(ContentOpacity, is_clamped_to_0_to_1_with_nan_as_0) {
  EXPECT_EQ(content_opacity(0.4f), 0.4f);
  EXPECT_EQ(content_opacity(3.0f), 1.0f);
  EXPECT_EQ(content_opacity(-1.0f), 0.0f);
  // NaN fails every comparison, so an ordinary clamp would let it through; it needs a case of its
  // own.
  EXPECT_EQ(content_opacity(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

// The whole HUD drawn every frame of a driver.
class HudPass : public ::testing::Test {
 protected:
  HudPass() {
    ui::set_windows_locked(false);
    driver.set_body([this] { draw_game_hud(hud, data, intents, false); });
  }
  // A test that ends with the lock on must not hand it to the next one.
  ~HudPass() override { ui::set_windows_locked(false); }

  // Gives null until the window has been drawn for the first time. The lookup uses ImGui's current
  // context, and the window belongs to that context.
  static ImGuiWindow* window(std::string_view id) { return ImGui::FindWindowByID(ui::window_id(id)); }

  test::UiDriver driver;
  ui::GameHud hud;
  HudFrameData data;
  std::vector<UiIntent> intents;
};

TEST_F(HudPass, a_pending_position_waits_for_its_window_to_open_and_is_cleared_once_laid_out) {
  hud.options.pos = ui::Vec2f{300.0f, 200.0f};
  // Frames with the window closed must not use up the position.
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
  // Once cleared, the position no longer holds the window in place, so the user can drag it away.
  EXPECT_FALSE(hud.options.pos);
}

TEST_F(HudPass, a_small_applied_chat_size_is_raised_and_fixed_on_the_apply_frame_only) {
  driver.frame();
  // Below the smallest chat size in both directions, so it is raised to 220 × 130.
  hud.chat_size = ui::Vec2f{100.0f, 100.0f};
  hud.apply_chat_size = true;
  driver.frame();
  ImGuiWindow* chat = window(ui::kChatWindow);
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(test::pt(chat->Size), test::pt(ImVec2(220.0f, 130.0f)));
  // Resizing is off in the applying frame only; the next frame allows it again and keeps the size.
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
  // The locked round comes first and the same drag is then repeated unlocked. That the second one
  // moves the window shows that the first was held by the lock and did not just miss its grip.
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
      // From +3 to +53 across and from +3 to +43 down: the window follows by 50 and 40.
      EXPECT_EQ(test::pt(after), test::pt(ImVec2(before.x + 50.0f, before.y + 40.0f)));
    }
  }
}

TEST_F(HudPass, each_side_window_moves_when_dragged_by_its_title_bar_and_the_layout_keeps_the_place) {
  // The HUD windows with the custom title bar; the Keyboard Shortcuts window is not stored.
  using H = ui::GameHud;
  // The explicit bool& return type matters: without it the lambda would return a copy, and setting
  // it would open nothing. Lambdas are used because a plain member pointer cannot reach a flag
  // nested in another member.
  const std::vector<std::pair<std::string_view, std::function<bool&(H&)>>> windows_of = {
      {ui::kStatsWindow, [](H& h) -> bool& { return h.stats.open; }},
      {ui::kHotkeysWindow, [](H& h) -> bool& { return h.hotkeys.open; }},
      {ui::kOptionsWindow, [](H& h) -> bool& { return h.options.open; }},
      {ui::kSkillsWindow, [](H& h) -> bool& { return h.skills.open; }},
      {ui::kChatWindow, [](H& h) -> bool& { return h.chat.open; }},
      {ui::kInventoryWindow, [](H& h) -> bool& { return h.inventory.open; }},
      {"keybindings_window", [](H& h) -> bool& { return h.open_key_bindings; }},
  };
  // Maps a window to its field in the saved layout. An id without an entry, as the Keyboard
  // Shortcuts window has here, skips the layout check below.
  const std::map<std::string_view, ui::WindowGeometry ui::WindowLayout::*> saved = {
      {ui::kStatsWindow, &ui::WindowLayout::stats},     {ui::kHotkeysWindow, &ui::WindowLayout::hotkeys},
      {ui::kOptionsWindow, &ui::WindowLayout::options}, {ui::kSkillsWindow, &ui::WindowLayout::skills},
      {ui::kChatWindow, &ui::WindowLayout::chat},       {ui::kInventoryWindow, &ui::WindowLayout::inventory},
  };
  // The sizes a layout gives: without one the toolkit fits a window to lists it has not filled yet.
  hud.skills_size = ui::Vec2f{220.0f, 300.0f};
  hud.hotkeys_size = ui::Vec2f{300.0f, 400.0f};
  for (const auto& [id, open] : windows_of) {
    SCOPED_TRACE(id);
    // With the other windows closed, the title bar looked up by label below can only be that of
    // the window under test.
    hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.options.open = hud.inventory.open =
        hud.skills.open = hud.open_key_bindings = false;
    open(hud) = true;
    driver.frame(3);
    ASSERT_NE(window(id), nullptr);
    // A copy, since Pos changes during the drag and the end is measured against the start.
    const ImVec2 before = window(id)->Pos;
    // On the bar's left end, clear of the close button (a window with nothing to show yet is narrow).
    const test::WidgetRect bar = driver.widget("custom_title_bar");
    const ImVec2 grab(bar.min.x + 4.0f, (bar.min.y + bar.max.y) * 0.5f);
    driver.move_pointer(grab.x, grab.y);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    // Four steps of 15 across and 10 down, each with its own frame, add up to the 60 and 40
    // expected below.
    for (int step = 1; step <= 4; ++step) {
      driver.move_pointer(grab.x + 15.0f * step, grab.y + 10.0f * step);
      driver.frame();
    }
    driver.pointer_up();
    driver.frame(2);
    EXPECT_EQ(test::pt(window(id)->Pos), test::pt(ImVec2(before.x + 60.0f, before.y + 40.0f)));
    if (const auto it = saved.find(id); it != saved.end()) {
      // Captured after the release, so the layout has to hold the place where the drag ended and
      // not the one where the window first opened.
      const ui::WindowLayout layout = ui::capture_window_layout(hud, ui::ImGuiWindowAreas{});
      EXPECT_EQ((layout.*(it->second)).pos, (ui::Vec2f{before.x + 60.0f, before.y + 40.0f}));
    }
  }
}

}  // namespace
}  // namespace kavra::app::hud
