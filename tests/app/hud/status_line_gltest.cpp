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

}  // namespace
}  // namespace kavra::app
