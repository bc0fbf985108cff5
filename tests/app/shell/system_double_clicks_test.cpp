// The system's count of repeated presses turns the toolkit's click of a frame into a double click,
// also when both presses came between two frames.

#include "app/shell/system_double_clicks.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

namespace kavra::app {
namespace {

SDL_Event press(std::uint8_t button, std::uint8_t clicks) {
  SDL_Event event{};
  event.type = SDL_MOUSEBUTTONDOWN;
  event.button.button = button;
  event.button.clicks = clicks;
  return event;
}

class SystemDoubleClicksTest : public ::testing::Test {
 protected:
  SystemDoubleClicksTest() : context_(ImGui::CreateContext()) {}
  ~SystemDoubleClicksTest() override { ImGui::DestroyContext(context_); }
  ImGuiIO& io() { return ImGui::GetIO(); }

 private:
  ImGuiContext* context_;
};

TEST_F(SystemDoubleClicksTest, a_repeated_press_makes_the_frames_click_a_double_click) {
  struct Case {
    std::uint8_t button;
    std::uint8_t clicks;
    bool clicked;
    bool down;
    int index;
    bool doubled;
  };
  const Case cases[] = {
      {SDL_BUTTON_LEFT, 2, true, true, ImGuiMouseButton_Left, true},
      {SDL_BUTTON_LEFT, 3, true, true, ImGuiMouseButton_Left, true},
      {SDL_BUTTON_RIGHT, 2, true, true, ImGuiMouseButton_Right, true},
      {SDL_BUTTON_MIDDLE, 2, true, true, ImGuiMouseButton_Middle, true},
      // Let go and pressed again between two frames: the button seemed held, no click was counted.
      {SDL_BUTTON_LEFT, 2, false, true, ImGuiMouseButton_Left, true},
      // A first press, or a repeated press already let go of before a frame the toolkit counts
      // without a click: no double click.
      {SDL_BUTTON_LEFT, 1, true, true, ImGuiMouseButton_Left, false},
      {SDL_BUTTON_LEFT, 2, false, false, ImGuiMouseButton_Left, false},
  };
  for (const Case& c : cases) {
    io().MouseClicked[c.index] = c.clicked;
    io().MouseDown[c.index] = c.down;
    io().MouseDoubleClicked[c.index] = false;
    note_system_double_click(press(c.button, c.clicks));
    apply_system_double_clicks(io());
    EXPECT_EQ(io().MouseDoubleClicked[c.index], c.doubled) << int{c.button} << " " << int{c.clicks};
    EXPECT_EQ(io().MouseClicked[c.index], c.clicked || c.doubled);
  }
}

TEST_F(SystemDoubleClicksTest, a_note_lasts_one_frame_and_other_events_leave_none) {
  note_system_double_click(press(SDL_BUTTON_LEFT, 2));
  io().MouseClicked[0] = false;
  io().MouseDown[0] = false;
  apply_system_double_clicks(io());
  // The next frame's click is a single one.
  io().MouseClicked[0] = true;
  io().MouseDown[0] = true;
  io().MouseDoubleClicked[0] = false;
  apply_system_double_clicks(io());
  EXPECT_FALSE(io().MouseDoubleClicked[0]);

  SDL_Event release = press(SDL_BUTTON_LEFT, 2);
  release.type = SDL_MOUSEBUTTONUP;
  note_system_double_click(release);
  apply_system_double_clicks(io());
  EXPECT_FALSE(io().MouseDoubleClicked[0]);
}

}  // namespace
}  // namespace kavra::app
