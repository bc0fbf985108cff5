// How the HUD windows look, drawn by the program's toolkit renderer and read back from the GPU:
// the skills window's bonuses, the chat's opacity floor, the Keyboard Shortcuts body fading with
// its window, the minimap's body fading with its window, and the on-screen messages kept inside the
// game view.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

#include "app/hud/game_hud.hpp"
#include "tests/support/toolkit_gl.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app::hud {
namespace {

constexpr std::uint32_t kLooksWidth = 640;
constexpr std::uint32_t kLooksHeight = 480;

using HudRgb = std::array<int, 3>;

class HudLooksGl : public test::ToolkitGlTest {
 protected:
  // Only the windows a test opens.
  static ui::GameHud quiet_hud() {
    ui::GameHud hud;
    hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = false;
    return hud;
  }

  std::vector<std::uint8_t> draw(ui::GameHud& hud, HudFrameData& data, gpu::Color clear = gpu::Color::black()) {
    std::vector<UiIntent> intents;
    ui::set_windows_locked(false);
    // Windows that fit their contents are shown from their second frame.
    for (int frame = 0; frame < 3; ++frame) {
      ImGui::NewFrame();
      draw_game_hud(hud, data, intents, false);
      ImGui::Render();
    }
    return render_frame(clear);
  }

  static ImRect window_rect(std::string_view id) {
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    EXPECT_NE(window, nullptr) << id;
    return window != nullptr ? window->Rect() : ImRect();
  }
};

TEST_F(HudLooksGl, EquipmentBonusesAreGreenPlusTextsTenPointsInFromTheRowsEnd) {
  // A screen tall enough for the whole skills window, down to the equipment rows.
  constexpr std::uint32_t kTall = 1000;
  ASSERT_NO_FATAL_FAILURE(start(kLooksWidth, kTall, Fonts::Program));
  ui::GameHud hud = quiet_hud();
  hud.skills.open = true;
  hud.skills.pos = ui::Vec2f{300.0f, 10.0f};
  hud.skills_size = ui::Vec2f{260.0f, 900.0f};
  HudFrameData data;
  data.statistics.defense = 12;
  // The defense bonus only: it is shown in the Defense row, not as a row of its own.
  data.statistics.bonuses = {{8, 5}};
  const std::vector<std::uint8_t> pixels = draw(hud, data);

  const ImGuiWindow* skills = ImGui::FindWindowByID(ui::window_id(ui::kSkillsWindow));
  ASSERT_NE(skills, nullptr);
  const int value_end = static_cast<int>(skills->ContentRegionRect.Max.x - kValueInset);
  // Right of the 120-point progress bars (their green is (76, 175, 80)) only the bonus is green:
  // anti-aliased glyph pixels are the colour scaled by their coverage, over the black behind.
  const int after_bars = static_cast<int>(skills->ContentRegionRect.Min.x) + 124;
  int green = 0;
  int greenest = 0;
  int right_most = -1;
  for (int y = static_cast<int>(skills->Pos.y); y < std::min<int>(kTall, skills->Pos.y + skills->Size.y); ++y) {
    for (int x = after_bars; x < std::min<int>(kLooksWidth, skills->Pos.x + skills->Size.x); ++x) {
      const HudRgb p = pixel(pixels, x, y);
      const bool bonus_hue =
          p[1] > 60 && std::abs(p[0] * 200 - p[1] * 90) <= 6 * 200 && std::abs(p[2] * 200 - p[1] * 90) <= 6 * 200;
      if (!bonus_hue) continue;
      ++green;
      greenest = std::max(greenest, p[1]);
      right_most = std::max(right_most, x);
    }
  }
  EXPECT_GT(green, 5) << "the \"+5\" in (90, 200, 90)";
  EXPECT_GE(greenest, 190);
  EXPECT_LE(right_most, value_end);
  EXPECT_GE(right_most, value_end - 4);
}

TEST_F(HudLooksGl, AChatSavedFullyTransparentOpensAtTheLowestOpacity) {
  ASSERT_NO_FATAL_FAILURE(start(kLooksWidth, kLooksHeight));
  ui::GameHud hud = quiet_hud();
  const ui::WindowLayout layout = ui::parse_window_layout("chat.open=true\nchat.opacity=0\nchat.pos=300,100\n");
  ui::apply_layout_to_hud(hud, layout);
  EXPECT_EQ(hud.chat.opacity, ui::kMinWindowOpacity);
  HudFrameData data;
  const std::vector<std::uint8_t> pixels = draw(hud, data, gpu::Color{1.0, 1.0, 1.0, 1.0});

  // The chat's fill, faint over the white behind it, but there.
  const ImRect chat = window_rect(ui::kChatWindow);
  const HudRgb inside = pixel(pixels, static_cast<int>(chat.Min.x) + 20, static_cast<int>(chat.Max.y) - 60);
  EXPECT_LT(inside[0], 245) << inside[0];
  EXPECT_EQ(hud.chat.opacity, ui::kMinWindowOpacity);
}

TEST_F(HudLooksGl, TheKeyboardShortcutsBodyFadesWithItsWindow) {
  ASSERT_NO_FATAL_FAILURE(start(kLooksWidth, kLooksHeight, Fonts::Program));
  ui::GameHud hud = quiet_hud();
  hud.open_key_bindings = true;
  hud.key_bindings_opacity = 0.2f;
  // The game view's outline out of the way.
  hud.game_view_pos = ui::Vec2f{kLooksWidth - 2.0f, kLooksHeight - 2.0f};
  HudFrameData data;
  const std::vector<std::uint8_t> pixels = draw(hud, data);

  // Below the title bar the texts and buttons are drawn at a fifth of their colours over black. The
  // HUD is drawn here without the room above the menu bar, so the window may reach under the bar,
  // whose fill is not the window's.
  const ImRect window = window_rect("keybindings_window");
  const ImGuiWindow* bar = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
  ASSERT_NE(bar, nullptr);
  const float bottom = std::min(window.Max.y, bar->Pos.y);
  int brightest = 0;
  for (int y = static_cast<int>(window.Min.y) + 30; y < std::min<int>(kLooksHeight, bottom); ++y) {
    for (int x = std::max(0, static_cast<int>(window.Min.x)); x < std::min<int>(kLooksWidth, window.Max.x); ++x) {
      const HudRgb p = pixel(pixels, x, y);
      brightest = std::max({brightest, p[0], p[1], p[2]});
    }
  }
  EXPECT_GT(brightest, 20) << "the body is drawn";
  EXPECT_LT(brightest, 90);
}

TEST_F(HudLooksGl, TheMinimapBodyFadesWithItsWindow) {
  ASSERT_NO_FATAL_FAILURE(start(kLooksWidth, kLooksHeight, Fonts::Program));
  // A green map picture, the player's dot at its middle, the buttons and "Floor 7" below it.
  const ui::IconTexture map = solid_picture({0, 255, 0, 255});
  struct Drawn {
    int picture_green = 0;  // a quarter of the way into the picture, away from the dot
    int brightest = 0;      // anywhere below the title bar
  };
  const auto draw_at = [&](float opacity) {
    ui::GameHud hud = quiet_hud();
    hud.minimap.open = true;
    hud.minimap.opacity = opacity;
    hud.minimap.pos = ui::Vec2f{100.0f, 60.0f};
    hud.game_view_pos = ui::Vec2f{kLooksWidth - 2.0f, kLooksHeight - 2.0f};
    MinimapWindowState state;
    state.texture = map.texture_id;
    HudFrameData data;
    data.minimap = &state;
    const std::vector<std::uint8_t> pixels = draw(hud, data);
    const ImRect window = window_rect(ui::kMinimapWindow);
    Drawn drawn;
    for (int y = static_cast<int>(window.Min.y) + 30; y < std::min<int>(kLooksHeight, window.Max.y); ++y) {
      for (int x = std::max(0, static_cast<int>(window.Min.x)); x < std::min<int>(kLooksWidth, window.Max.x); ++x) {
        const HudRgb p = pixel(pixels, x, y);
        drawn.brightest = std::max({drawn.brightest, p[0], p[1], p[2]});
      }
    }
    // The picture is the body's first item: it starts at the content's top-left corner.
    const ImGuiWindow* shown = ImGui::FindWindowByID(ui::window_id(ui::kMinimapWindow));
    const ImVec2 corner = shown->ContentRegionRect.Min;
    const float side = std::clamp(hud.minimap_size, k_minimap_min_side, k_minimap_max_side);
    drawn.picture_green =
        pixel(pixels, static_cast<int>(corner.x + side / 4.0f), static_cast<int>(corner.y + side / 4.0f))[1];
    return drawn;
  };
  const Drawn full = draw_at(1.0f);
  const Drawn faded = draw_at(0.2f);
  EXPECT_GE(full.picture_green, 250);
  EXPECT_NEAR(faded.picture_green, 51, 4) << "the picture at a fifth of its colour";
  EXPECT_GE(full.brightest, 250);
  // Overlapping shapes (the dot's fill, outline and edge) add up, so the brightest faded pixel is
  // somewhat above a fifth; opaque, the dot would be 255.
  EXPECT_GT(faded.brightest, 20) << "the body is drawn";
  EXPECT_LT(faded.brightest, full.brightest / 2);
}

TEST_F(HudLooksGl, ScreenMessagesStayInsideTheGameView) {
  ASSERT_NO_FATAL_FAILURE(start(kLooksWidth, kLooksHeight, Fonts::Program));
  ui::GameHud hud = quiet_hud();
  hud.game_view_pos = ui::Vec2f{100.0f, 100.0f};
  hud.game_view_size = ui::Vec2f{480.0f, 368.0f};
  hud.apply_game_view_size = true;
  HudFrameData data;
  data.now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // A message far taller than the view: centred on it, it would run out at the top and bottom.
  std::string text;
  for (int i = 0; i < 400; ++i) text += "beware ";
  hud.screen_messages[0] = ui::ScreenMessage{text, data.now, std::chrono::minutes(5), IM_COL32(255, 0, 0, 255)};
  const std::vector<std::uint8_t> pixels = draw(hud, data);

  ASSERT_TRUE(hud.viewport_rect);
  const ui::Rect view = *hud.viewport_rect;
  int inside = 0;
  int outside = 0;
  for (int y = 0; y < static_cast<int>(kLooksHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kLooksWidth); ++x) {
      const HudRgb p = pixel(pixels, x, y);
      if (p[0] < 150 || p[1] > 60 || p[2] > 60) continue;
      const bool in = x >= view.left && x < view.right && y >= view.top && y < view.bottom;
      (in ? inside : outside) += 1;
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace kavra::app::hud
