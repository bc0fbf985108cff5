// The large windows that paint their own frame (the Store, the Cyclopedia, the Guild) can be resized
// from their lower right corner: whole frames of an application state in the game at 1280 × 720
// open each from the menu bar, and the frame drawn by the real renderer, read back, shows the
// toolkit's resize grip over the painted frame at that corner.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

constexpr std::uint32_t k_width = 1280;
constexpr std::uint32_t k_height = 720;

class PaintedWindowGrip : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), static_cast<int>(k_width), static_cast<int>(k_height)));
  }
};

std::array<int, 3> pixel(const std::vector<std::uint8_t>& rgba, ImVec2 at) {
  const std::size_t i = (static_cast<std::size_t>(at.y) * k_width + static_cast<std::size_t>(at.x)) * 4;
  return {rgba.at(i), rgba.at(i + 1), rgba.at(i + 2)};
}

int difference(std::array<int, 3> a, std::array<int, 3> b) {
  int most = 0;
  for (std::size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(a[c] - b[c]));
  return most;
}

TEST_F(PaintedWindowGrip, the_resize_grip_shows_over_the_painted_frame_at_the_lower_right_corner) {
  const struct {
    const char* button;
    const char* window;
    void (*close)(App&);
  } cases[] = {{"Store", "Store###store_window", [](App& app) { app.store.reset(); }},
               {"Cyclopedia", "Cyclopedia###cyclopedia_window", [](App& app) { app.cyclopedia.open = false; }},
               {"Guild", "Guild###guild_window", [](App& app) { app.guild.open = false; }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    // The menu bar's button; the window may show a label of the same text once open.
    const ImVec2 button = driver().widget(c.button).centre();
    driver().click_at(button);
    driver().frame(3);
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByName(c.window);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Active) << "not open";
    ASSERT_EQ(window->Flags & ImGuiWindowFlags_NoResize, 0) << "not resizable";
    const ImVec2 corner(window->Pos.x + window->Size.x, window->Pos.y + window->Size.y);
    ASSERT_LE(corner.x, static_cast<float>(k_width));
    ASSERT_LE(corner.y, static_cast<float>(k_height));
    const std::vector<std::uint8_t> drawn = testing::read_back_ui(gpu_, app(), k_width, k_height);

    // Inside the grip's triangle, and on the frame's fill beside it, further from the corner.
    const std::array<int, 3> grip = pixel(drawn, ImVec2(corner.x - 5.0f, corner.y - 5.0f));
    const std::array<int, 3> frame = pixel(drawn, ImVec2(corner.x - 30.0f, corner.y - 5.0f));
    EXPECT_GT(difference(grip, frame), 8) << "grip (" << grip[0] << ", " << grip[1] << ", " << grip[2] << "), frame ("
                                          << frame[0] << ", " << frame[1] << ", " << frame[2] << ")";

    // The grip is the toolkit's: a drag from it (30 and 20 points) makes the window larger, as far as the room above
    // the menu bar allows.
    const ImVec2 size = window->Size;
    const float room_bottom = ImGui::FindWindowByName("###game_hud_bottom_bar")->Pos.y;
    driver().drag(ImVec2(corner.x - 4.0f, corner.y - 4.0f), ImVec2(corner.x + 26.0f, corner.y + 16.0f));
    driver().frame(2);
    EXPECT_GT(window->Size.x, size.x);
    EXPECT_NEAR(window->Pos.y + window->Size.y, std::min(corner.y + 20.0f, room_bottom), 1.0f);

    // Closed, so that the next window has the middle of the screen to itself.
    c.close(app());
    driver().frame(2);
    ASSERT_FALSE(window->Active) << "still open";
  }
}

}  // namespace
}  // namespace kavra::app
