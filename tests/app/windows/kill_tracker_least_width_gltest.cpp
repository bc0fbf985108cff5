// The kill tracker narrowed by the player as far as it goes, through whole frames of the program at
// 1280 × 720: a row with a long name still draws its counts whole inside the window, read back from
// the rows' draw list.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class KillTrackerLeastWidth : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  // The rows region: the tracker's one child window.
  const ImGuiWindow* rows_of(const ImGuiWindow& tracker) {
    for (const ImGuiWindow* child : ImGui::GetCurrentContext()->Windows) {
      if (child->ParentWindow == &tracker && (child->Flags & ImGuiWindowFlags_ChildWindow) != 0 && child->Active) {
        return child;
      }
    }
    return nullptr;
  }

  // Drags the tracker's lower right corner 400 points to the left.
  void narrow(const ImGuiWindow& tracker) {
    const ImVec2 corner(tracker.Rect().Max.x - 3.0f, tracker.Rect().Max.y - 3.0f);
    driver().drag(corner, ImVec2(corner.x - 400.0f, corner.y));
    driver().frame(2);
  }
};

std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST_F(KillTrackerLeastWidth, at_its_least_width_the_tracker_draws_its_counts_whole) {
  app().cyclopedia.tracked_creatures = {"Ancient Scarab Swarm"};
  driver().frame(2);
  net::BestiaryEntry swarm;
  swarm.name = "Ancient Scarab Swarm";
  swarm.look.looktype = 1;
  swarm.kills = 12;
  swarm.kills_to_complete = 100;
  session_->events.send(net::ev::KillTasks{});
  session_->events.send(net::ev::BestiaryList{{swarm}});
  driver().frame(3);
  const ImGuiWindow* tracker = shown_window(ui::kKillTrackerWindow);
  ASSERT_NE(tracker, nullptr) << "the tracker did not open";

  narrow(*tracker);
  const float least = tracker->Size.x;
  narrow(*tracker);
  ASSERT_EQ(shown_window(ui::kKillTrackerWindow), tracker);
  EXPECT_EQ(tracker->Size.x, least) << "narrowed further";

  const ImGuiWindow* rows = rows_of(*tracker);
  ASSERT_NE(rows, nullptr);
  const test::WidgetRect counts = driver().widget("12 / 100");
  EXPECT_TRUE(rows->InnerClipRect.Contains(ImRect(counts.min, counts.max)))
      << "counts at " << testing::describe_rect(ImRect(counts.min, counts.max)) << " in "
      << testing::describe_rect(rows->InnerClipRect);
  const std::vector<std::string> lines = test::drawn_lines(*rows->DrawList, *ImGui::GetIO().Fonts);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(without_blanks(lines.front()).ends_with("12/100")) << lines.front();
}

}  // namespace
}  // namespace kavra::app
