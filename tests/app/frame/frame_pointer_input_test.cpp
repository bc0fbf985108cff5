// The frame's pointer input on its way to the toolkit: SDL's presses and releases, read between
// slow frames, reach the toolkit a press or release a frame, and the time the frames ran does not
// undo a double click; keys typed around a click reach the field that had the focus when they were
// typed.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <map>
#include <string>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "tests/support/bare_toolkit.hpp"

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
  PointerFrames() {}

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

  test::BareToolkit toolkit_;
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

// Two text fields, "first" focused from the start, fed by a FrameInputEvents as the game frame
// feeds the toolkit.
class ClickAndType {
 public:
  ClickAndType() {
    frame();
    frame();
  }
  ClickAndType(const ClickAndType&) = delete;
  ClickAndType& operator=(const ClickAndType&) = delete;

  void frame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MouseDown[0] = false;  // the platform's sample, once everything is read
    input_.feed_toolkit_pointer(io);
    input_.feed_toolkit(io);
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::Begin("fields", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_AlwaysAutoResize);
    if (!focused_once_) ImGui::SetKeyboardFocusHere();
    focused_once_ = true;
    for (const char* name : {"first", "second"}) {
      ImGui::PushID(name);
      ImGui::InputText("##field", &text[name]);
      centre_[name] = ImVec2((ImGui::GetItemRectMin().x + ImGui::GetItemRectMax().x) / 2.0f,
                             (ImGui::GetItemRectMin().y + ImGui::GetItemRectMax().y) / 2.0f);
      ImGui::PopID();
    }
    ImGui::End();
    ImGui::EndFrame();
    now_ms_ += 16;
    input_.end_frame(now_ms_);
  }

  void read_click(const std::string& field) {
    for (const Uint32 type : {Uint32{SDL_MOUSEBUTTONDOWN}, Uint32{SDL_MOUSEBUTTONUP}}) {
      SDL_Event event = button_event(type, now_ms_);
      event.button.x = static_cast<Sint32>(centre_.at(field).x);
      event.button.y = static_cast<Sint32>(centre_.at(field).y);
      input_.record(event);
    }
  }

  void read_text(const char* typed) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.timestamp = now_ms_;
    SDL_strlcpy(event.text.text, typed, sizeof(event.text.text));
    input_.record(event);
  }

  std::map<std::string, std::string> text;

 private:
  test::BareToolkit toolkit_;
  FrameInputEvents input_;
  std::map<std::string, ImVec2> centre_;
  bool focused_once_ = false;
  Uint32 now_ms_ = 1000;
};

TEST(ClickAndTypeOrder, KeysReadInOneFrameWithClicksReachTheFieldFocusedWhenTheyWereTyped) {
  struct Step {
    const char* click = nullptr;  // a field clicked, or typed text
    const char* typed = nullptr;
  };
  struct Case {
    std::string name;
    std::vector<Step> read;  // all read between two frames
    std::map<std::string, std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a click, then keys", {{.click = "second"}, {.typed = "b"}}, {{"first", ""}, {"second", "b"}}},
      {"keys, a click, keys", {{.typed = "a"}, {.click = "second"}, {.typed = "b"}}, {{"first", "a"}, {"second", "b"}}},
      {"two clicks with keys after each",
       {{.click = "second"}, {.typed = "b"}, {.click = "first"}, {.typed = "c"}},
       {{"first", "c"}, {"second", "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClickAndType fields;
    for (const Step& step : c.read) {
      if (step.click != nullptr) fields.read_click(step.click);
      if (step.typed != nullptr) fields.read_text(step.typed);
    }
    for (int n = 0; n < 8; ++n) fields.frame();
    EXPECT_EQ(fields.text, c.expected);
  }
}

}  // namespace
}  // namespace kavra::app
