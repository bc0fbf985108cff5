// The frame's pointer input on its way to the toolkit: SDL's presses and releases, read between
// slow frames, reach the toolkit a press or release a frame, and the time the frames ran does not
// undo a double click.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

#include "app/frame/ui_context_services.hpp"

namespace kavra::app {
namespace {

SDL_Event button_event(Uint32 type, Uint32 read_ms, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = type;
  event.button.timestamp = read_ms;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = 40;
  event.button.y = 30;
  return event;
}

class PointerFrames : public ::testing::Test {
 protected:
  PointerFrames() {
    context_ = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(800, 600);
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ~PointerFrames() override { ImGui::DestroyContext(context_); }

  // Reads one click (press and release) at `read_ms`.
  void click_read_at(Uint32 read_ms) {
    EXPECT_TRUE(input_.record(button_event(SDL_MOUSEBUTTONDOWN, read_ms)));
    EXPECT_TRUE(input_.record(button_event(SDL_MOUSEBUTTONUP, read_ms)));
  }

  // One frame of half a second that ends at `end_ms`: what the toolkit saw of the primary button.
  std::string frame(Uint32 end_ms) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 0.5f;
    io.MouseDown[0] = false;  // the platform's sample, once everything is read
    input_.feed_toolkit_pointer(io);
    ImGui::NewFrame();
    std::string seen = io.MouseDown[0] ? "down" : "up";
    if (ImGui::IsMouseDoubleClicked(0)) {
      seen += " double";
    } else if (ImGui::IsMouseClicked(0)) {
      seen += " click";
    }
    ImGui::EndFrame();
    input_.end_frame(end_ms);
    return seen;
  }

  ImGuiContext* context_ = nullptr;
  FrameInputEvents input_;
};

TEST_F(PointerFrames, BothClicksReadWithOneFramesInputMakeADoubleClick) {
  frame(1000);
  frame(1500);
  click_read_at(1900);
  click_read_at(1900);
  std::vector<std::string> seen;
  for (Uint32 end = 2000; end <= 2500; end += 100) seen.push_back(frame(end));
  EXPECT_EQ(seen, (std::vector<std::string>{"down click", "up", "down double", "up", "up", "up"}));
}

TEST_F(PointerFrames, ASecondClickReadAfterTheNextFrameMayHaveComeRightAfterTheFirst) {
  frame(1000);
  frame(1500);
  click_read_at(1900);
  std::vector<std::string> seen;
  seen.push_back(frame(2400));
  // Read after the frame that ended at 2400: it may have come from 1500 on.
  click_read_at(2450);
  for (Uint32 end = 2900; end <= 4400; end += 500) seen.push_back(frame(end));
  EXPECT_EQ(seen, (std::vector<std::string>{"down click", "up", "down double", "up", "up"}));
}

TEST_F(PointerFrames, ASecondClickReadTwoFramesLaterIsAClickOfItsOwn) {
  frame(1000);
  frame(1500);
  click_read_at(1900);
  std::vector<std::string> seen;
  seen.push_back(frame(2400));
  seen.push_back(frame(2900));
  // It came after 2400, half a second after the first was read.
  click_read_at(3000);
  seen.push_back(frame(3400));
  seen.push_back(frame(3900));
  EXPECT_EQ(seen, (std::vector<std::string>{"down click", "up", "down click", "up"}));
}

TEST_F(PointerFrames, ButtonsTheToolkitHasNoSlotForStayWithThePlatformAdapter) {
  SDL_Event wheel_button = button_event(SDL_MOUSEBUTTONDOWN, 100, 9);
  EXPECT_FALSE(input_.record(wheel_button));
  EXPECT_TRUE(input_.pointer_press_flags().pressed);
  EXPECT_EQ(frame(200), "up");
}

}  // namespace
}  // namespace kavra::app
