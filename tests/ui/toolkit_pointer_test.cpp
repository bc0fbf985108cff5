// The pointer feed: presses and releases that come within one frame reach the toolkit in frames
// of their own at their own places, a held button is let go where the toolkit saw it held, and a
// double click is told by when its presses were read, however long the frames ran.

#include "ui/toolkit_pointer.hpp"
#include "tests/support/bare_toolkit.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>
#include <vector>

namespace kavra::ui {
namespace {

using Kind = PointerInput::Kind;

// A toolkit context whose frames last `frame_seconds` each; the feed runs before every frame.
class Frames {
 public:
  explicit Frames(float frame_seconds) : frame_seconds_(frame_seconds) {}
  Frames(const Frames&) = delete;
  Frames& operator=(const Frames&) = delete;

  // One frame: what the toolkit's primary button and pointer place were, and whether it saw a
  // click or a double click of the primary button.
  // `keys_first`: the frame hands keyboard input to the toolkit.
  std::string frame(ToolkitPointerFeed& feed, bool keys_first = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = frame_seconds_;
    feed.feed(io, keys_first);
    ImGui::NewFrame();
    std::string seen = (io.MouseDown[0] ? "down" : "up");
    seen +=
        "@" + std::to_string(static_cast<int>(io.MousePos.x)) + "," + std::to_string(static_cast<int>(io.MousePos.y));
    if (ImGui::IsMouseDoubleClicked(0)) {
      seen += " double";
    } else if (ImGui::IsMouseClicked(0)) {
      seen += " click";
    }
    ImGui::EndFrame();
    return seen;
  }

 private:
  test::BareToolkit toolkit_;
  float frame_seconds_;
};

PointerInput input(Kind kind, float x, float y, double read_at, double earliest) {
  return PointerInput{.kind = kind, .button = 0, .x = x, .y = y, .read_at = read_at, .earliest = earliest};
}

TEST(ToolkitPointerFeed, PressesAndReleasesOfOneFrameReachTheToolkitOneAFrameAtTheirOwnPlaces) {
  struct Case {
    std::string name;
    std::vector<PointerInput> read;  // all read before the first frame
    std::vector<std::string> frames;
  };
  const std::vector<Case> cases = {
      {"a click within one frame",
       {input(Kind::Move, 10, 20, 1.0, 1.0), input(Kind::Press, 10, 20, 1.0, 1.0),
        input(Kind::Release, 10, 20, 1.0, 1.0)},
       {"down@10,20 click", "up@10,20", "up@10,20"}},
      // A click on one button, then a press on another, all read together: the release is seen
      // where it happened, so the first button takes its click and the second its press.
      {"a click, a move and a press",
       {input(Kind::Press, 10, 20, 1.0, 1.0), input(Kind::Release, 10, 20, 1.0, 1.0),
        input(Kind::Move, 300, 40, 1.0, 1.0), input(Kind::Move, 400, 50, 1.0, 1.0),
        input(Kind::Press, 400, 50, 1.0, 1.0)},
       {"down@10,20 click", "up@10,20", "down@400,50 click", "down@400,50"}},
      // Moves after a press wait for the next frame: the press is seen where it was made.
      {"a press and a drag",
       {input(Kind::Press, 10, 20, 1.0, 1.0), input(Kind::Move, 60, 20, 1.0, 1.0)},
       {"down@10,20 click", "down@60,20"}},
      // The last moves of a drag and its release read together: the toolkit first sees the pointer
      // at the release's place with the button held for two frames (a window move that starts in
      // the first is carried out in the second), so a moved window follows it there.
      {"a drag ending within one frame",
       {input(Kind::Press, 10, 20, 1.0, 1.0), input(Kind::Move, 30, 20, 1.0, 1.0), input(Kind::Move, 60, 20, 1.0, 1.0),
        input(Kind::Release, 60, 20, 1.0, 1.0)},
       {"down@10,20 click", "down@60,20", "down@60,20", "up@60,20"}},
      {"a release away from the last move",
       {input(Kind::Press, 10, 20, 1.0, 1.0), input(Kind::Release, 60, 20, 1.0, 1.0)},
       {"down@10,20 click", "down@60,20", "down@60,20", "up@60,20"}},
      // A press reported twice counts once.
      {"a repeated press",
       {input(Kind::Press, 10, 20, 1.0, 1.0), input(Kind::Press, 10, 20, 1.0, 1.0)},
       {"down@10,20 click", "down@10,20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames frames(0.5f);
    ToolkitPointerFeed feed;
    for (const PointerInput& event : c.read) feed.push(event);
    std::vector<std::string> seen;
    for (std::size_t n = 0; n < c.frames.size(); ++n) {
      // The platform's sample: the pointer's place and buttons once everything was read.
      ImGuiIO& io = ImGui::GetIO();
      io.MousePos = ImVec2(c.read.back().x, c.read.back().y);
      io.MouseDown[0] = c.read.back().kind == Kind::Press;
      seen.push_back(frames.frame(feed));
    }
    EXPECT_EQ(seen, c.frames);
    // Nothing waits any more: a further frame keeps the platform's own place.
    ImGui::GetIO().MousePos = ImVec2(700, 500);
    EXPECT_NE(frames.frame(feed).find("@700,500"), std::string::npos);
  }
}

TEST(ToolkitPointerFeed, ADoubleClickIsToldByWhenItsPressesCameNotByHowLongTheFramesRan) {
  struct Case {
    std::string name;
    double second_read_at;
    double second_earliest;
    bool double_click;
  };
  // Frames of half a second each, well above the toolkit's double-click time (0.3 s).
  const std::vector<Case> cases = {
      {"both clicks read with one frame's input", 1.0, 0.5, true},
      // Read a frame later, but it may have come while that frame ran, right after the first.
      {"the second read after the next frame", 1.5, 1.0, true},
      {"the second came surely after the double-click time", 1.8, 1.31, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Frames frames(0.5f);
    ToolkitPointerFeed feed;
    ImGui::GetIO().MousePos = ImVec2(10, 20);
    feed.push(input(Kind::Press, 10, 20, 1.0, 0.5));
    feed.push(input(Kind::Release, 10, 20, 1.0, 0.5));
    feed.push(input(Kind::Press, 10, 20, c.second_read_at, c.second_earliest));
    feed.push(input(Kind::Release, 10, 20, c.second_read_at, c.second_earliest));
    // A third click right after does not make a second double click.
    feed.push(input(Kind::Press, 10, 20, c.second_read_at, c.second_earliest));
    feed.push(input(Kind::Release, 10, 20, c.second_read_at, c.second_earliest));
    std::vector<std::string> seen;
    for (int n = 0; n < 6; ++n) seen.push_back(frames.frame(feed));
    const std::vector<std::string> expected = {
        "down@10,20 click",
        "up@10,20",
        c.double_click ? "down@10,20 double" : "down@10,20 click",
        "up@10,20",
        c.double_click ? "down@10,20 click" : "down@10,20 double",
        "up@10,20",
    };
    EXPECT_EQ(seen, expected);
  }
}

TEST(ToolkitPointerFeed, WithNothingQueuedThePlatformsSampleStands) {
  Frames frames(0.5f);
  ToolkitPointerFeed feed;
  feed.push(input(Kind::Press, 10, 20, 1.0, 1.0));
  EXPECT_EQ(frames.frame(feed), "down@10,20 click");
  // The release was never reported, but the platform samples the button up: it is let go.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(70, 80);
  io.MouseDown[0] = false;
  EXPECT_EQ(frames.frame(feed), "up@70,80");
  EXPECT_EQ(frames.frame(feed), "up@70,80");
}

TEST(ToolkitPointerFeed, KeysThatWaitHoldBackAPressReadAfterThemButNotThePointersMoves) {
  Frames frames(0.5f);
  ToolkitPointerFeed feed;
  // Two Backspaces, of which a frame takes one, then a click elsewhere: all read before one frame.
  InputEvents none;
  for (int n = 0; n < 2; ++n) {
    feed.push_key(KeyInput{.scancode = SDL_SCANCODE_BACKSPACE, .pressed = true}, none);
    feed.push_key(KeyInput{.scancode = SDL_SCANCODE_BACKSPACE, .pressed = false}, none);
  }
  feed.push(input(Kind::Move, 300, 40, 1.0, 1.0));
  feed.push(input(Kind::Press, 300, 40, 1.0, 1.0));
  feed.push(input(Kind::Release, 300, 40, 1.0, 1.0));
  std::vector<std::string> seen;
  std::vector<std::size_t> keys_taken;
  for (int n = 0; n < 4; ++n) {
    InputEvents keys;
    feed.take_keys(keys);
    keys_taken.push_back(keys.size());
    seen.push_back(frames.frame(feed, !keys.empty()));
    feed.next_frame();
  }
  EXPECT_EQ(keys_taken, (std::vector<std::size_t>{2, 2, 0, 0}));
  EXPECT_EQ(seen, (std::vector<std::string>{"up@300,40", "up@300,40", "down@300,40 click", "up@300,40"}));
}

}  // namespace
}  // namespace kavra::ui
