// The kill tracker narrowed by the player as far as it goes, through whole frames of the program at
// 1280 × 720: a row with a long name still draws its counts whole inside the window, read back from
// the rows' draw list, also beside the rows' scrollbar when the player tracks more creatures than
// the tracker's height holds.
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

  void expect_counts_whole_at_least_width(int tracked);

  // Drags the tracker's lower right corner 400 points to the left.
  void narrow(const ImGuiWindow& tracker) {
    const ImVec2 corner(tracker.Rect().Max.x - 3.0f, tracker.Rect().Max.y - 3.0f);
    driver().drag(corner, ImVec2(corner.x - 400.0f, corner.y));
    driver().frame(2);
  }
};

TEST_F(KillTrackerLeastWidth, at_its_least_width_the_tracker_draws_its_counts_whole) {
  // One tracked creature, then twenty, whose rows scroll.
  for (const int tracked : {1, 20}) {
    SCOPED_TRACE(tracked);
    ASSERT_NO_FATAL_FAILURE(expect_counts_whole_at_least_width(tracked));
  }
}

// The first row "Ancient Scarab Swarm", 12 of 100 killed; the others short-named.
void KillTrackerLeastWidth::expect_counts_whole_at_least_width(int tracked) {
  std::vector<std::string> names{"Ancient Scarab Swarm"};
  std::vector<net::BestiaryEntry> entries;
  for (int n = 0; n < tracked; ++n) {
    if (n > 0) names.push_back("Rat " + std::to_string(n));
    net::BestiaryEntry entry;
    entry.name = names.back();
    entry.look.looktype = 1;
    entry.kills = n == 0 ? 12 : 1;
    entry.kills_to_complete = n == 0 ? 100 : 5;
    entries.push_back(entry);
  }
  app().cyclopedia.tracked_creatures = names;
  driver().frame(2);
  session_->events.send(net::ev::KillTasks{});
  session_->events.send(net::ev::BestiaryList{entries});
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
  EXPECT_EQ(rows->ScrollbarY, tracked > 1);
  const test::WidgetRect counts = driver().widget("12 / 100");
  EXPECT_TRUE(rows->InnerClipRect.Contains(ImRect(counts.min, counts.max)))
      << "counts at " << testing::describe_rect(ImRect(counts.min, counts.max)) << " in "
      << testing::describe_rect(rows->InnerClipRect);
  const std::vector<std::string> lines = test::drawn_lines(*rows->DrawList, *ImGui::GetIO().Fonts);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(test::without_blanks(lines.front()).ends_with("12/100")) << lines.front();
}

}  // namespace
}  // namespace kavra::app
