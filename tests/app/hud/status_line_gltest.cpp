// The status line and the world's bottom row in the program's usual 1280 x 720 window: whole frames
// of the program in the game, the server's refusal of a step coming in through the session, and the
// drawn frame read back from the surface. The game view stops above the menu bar, so the status line
// drawn 4 points above the view's bottom edge is seen.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <memory>
#include <optional>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/gl_context.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr int k_width = 1280;
constexpr int k_height = 720;

// One drawn frame read back: the surface's pixels.
struct Drawn {
  std::vector<std::uint8_t> pixels;
  int width = 0;
  int height = 0;

  // The light pixels (the status line is white, outlined in black) in [x0, x1) × [y0, y1).
  int white(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        if (p[0] >= 200 && p[1] >= 200 && p[2] >= 200) ++count;
      }
    }
    return count;
  }
};

class StatusLine : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_width, k_height));
  }

  // Runs whole frames of the program and reads the last one back.
  Drawn draw_frames(int count = 3) {
    Drawn drawn;
    for (int i = 0; i < count; ++i) {
      FrameScratch scratch;
      run_frame_without_dump(app(), scratch);
      if (i + 1 < count) continue;
      if (!scratch.surface_texture) {
        ADD_FAILURE() << "the frame drew nothing";
        return drawn;
      }
      drawn.pixels = test::read_texture(gpu_.device, gpu_.queue, *scratch.surface_texture);
      drawn.width = static_cast<int>(scratch.surface_texture->size().width);
      drawn.height = static_cast<int>(scratch.surface_texture->size().height);
    }
    return drawn;
  }

  ImRect menu_bar() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* bar = ImGui::FindWindowByID(ImHashStr("###game_hud_bottom_bar"));
    return bar != nullptr ? bar->Rect() : ImRect();
  }
};

TEST_F(StatusLine, a_refused_step_is_read_above_the_menu_bar_and_the_views_bottom_row_is_on_the_screen) {
  const Drawn quiet = draw_frames();
  const GameScreen* game = std::get_if<GameScreen>(&app().screen);
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->hud.viewport_rect);
  const ui::Rect view = *game->hud.viewport_rect;
  const ImRect bar = menu_bar();
  ASSERT_GT(bar.GetHeight(), 0.0f);

  // The whole view, its bottom row of tiles included, lies inside the window and above the bar; it
  // keeps its default width and is as high as the room allows.
  EXPECT_GE(view.left, 0.0f);
  EXPECT_GE(view.top, 0.0f);
  EXPECT_LE(view.right, static_cast<float>(k_width));
  EXPECT_LE(view.bottom, bar.Min.y);
  EXPECT_EQ(view.width(), 960.0f);
  EXPECT_GE(view.bottom, bar.Min.y - 1.0f);

  // The server refuses a step: the status line's white text shows in the band 4 points above the
  // view's bottom edge, which the menu bar does not cover.
  session_->events.send(net::ev::TextMessage{"Sorry, not possible.", 23});
  const Drawn refused = draw_frames();
  const int x0 = static_cast<int>(view.left);
  const int x1 = static_cast<int>(view.right);
  const int band_bottom = static_cast<int>(view.bottom) - 2;
  const int band_top = band_bottom - 26;
  // The text lies wholly in the band: nothing light above it that the quiet frame lacks.
  EXPECT_EQ(refused.white(x0, band_top - 40, x1, band_top), quiet.white(x0, band_top - 40, x1, band_top));
  ASSERT_LT(band_bottom, static_cast<int>(bar.Min.y));
  EXPECT_GT(refused.white(x0, band_top, x1, band_bottom), quiet.white(x0, band_top, x1, band_bottom) + 60);
  // Centred on the view: as much of it left of the middle as right of it, roughly.
  const int middle = (x0 + x1) / 2;
  const int left = refused.white(x0, band_top, middle, band_bottom) - quiet.white(x0, band_top, middle, band_bottom);
  const int right = refused.white(middle, band_top, x1, band_bottom) - quiet.white(middle, band_top, x1, band_bottom);
  EXPECT_GT(left, 20);
  EXPECT_GT(right, 20);
}

// The Interface size at 125 %: the toolkit's screen is 1024 x 576 points in the 1280 x 720 window.
// The view and every open window are moved and fitted into the room above the menu bar, so the
// status line is read there and the chat's input line can be clicked and typed into.
TEST_F(StatusLine, at_interface_size_125_the_status_line_every_window_and_the_chat_line_lie_above_the_menu_bar) {
  for (const char* button : {"Skills", "Battle", "VIP", "Options"}) driver().click(button);
  driver().frame(2);
  driver().click("options_ui_scale");
  driver().frame(3);
  driver().click("125%");
  driver().frame(4);
  ImGui::SetCurrentContext(app().ui_context->imgui);
  ASSERT_EQ(ImGui::GetIO().DisplaySize.x, 1024.0f);
  ASSERT_EQ(ImGui::GetIO().DisplaySize.y, 576.0f);
  constexpr float k_zoom = 1.25f;

  const Drawn quiet = draw_frames();
  ImGui::SetCurrentContext(app().ui_context->imgui);
  const ImRect bar = menu_bar();
  ASSERT_GT(bar.GetHeight(), 0.0f);
  const ImRect room(0.0f, 0.0f, 1024.0f, bar.Min.y);
  const ImGuiID bar_id = ImHashStr("###game_hud_bottom_bar");
  int windows = 0;
  for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
    if (!window->Active || window->Hidden || window->ID == bar_id) continue;
    if ((window->Flags & (ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup | ImGuiWindowFlags_Tooltip)) != 0) {
      continue;
    }
    ++windows;
    // Wholly inside the room; on an axis where the window is larger than the room (Options and
    // Skills are taller than 576 points less the bar), from the room's edge.
    const ImRect r = window->Rect();
    const auto lies_in = [](float low, float high, float room_low, float room_high) {
      if (high - low > room_high - room_low) return low == room_low;
      return low >= room_low && high <= room_high + 0.5f;
    };
    EXPECT_TRUE(lies_in(r.Min.x, r.Max.x, room.Min.x, room.Max.x) && lies_in(r.Min.y, r.Max.y, room.Min.y, room.Max.y))
        << window->Name << " at (" << r.Min.x << ", " << r.Min.y << ") to (" << r.Max.x << ", " << r.Max.y << ")";
  }
  EXPECT_GE(windows, 10);

  // A refused step: the status line's white text in the band above the view's bottom edge, in pixels.
  const GameScreen* game = std::get_if<GameScreen>(&app().screen);
  ASSERT_NE(game, nullptr);
  ASSERT_TRUE(game->hud.viewport_rect);
  const ui::Rect view = *game->hud.viewport_rect;
  EXPECT_LE(view.bottom, bar.Min.y);
  session_->events.send(net::ev::TextMessage{"Sorry, not possible.", 23});
  const Drawn refused = draw_frames();
  const int x0 = static_cast<int>(view.left * k_zoom);
  const int x1 = static_cast<int>(view.right * k_zoom);
  const int band_bottom = static_cast<int>(view.bottom * k_zoom) - 2;
  const int band_top = band_bottom - static_cast<int>(26.0f * k_zoom);
  ASSERT_LT(band_bottom, static_cast<int>(bar.Min.y * k_zoom));
  EXPECT_GT(refused.white(x0, band_top, x1, band_bottom), quiet.white(x0, band_top, x1, band_bottom) + 60);

  // The chat's input line, clicked where it is drawn, takes what is typed.
  const ImVec2 line = driver().widget("chat_draft").centre();
  EXPECT_LT(line.y, bar.Min.y);
  driver().click_at(ImVec2(line.x * k_zoom, line.y * k_zoom));
  driver().type_text("hello");
  driver().frame(3);
  EXPECT_EQ(game->hud.chat_state.draft, "hello");
}

}  // namespace
}  // namespace kavra::app
