// The bestiary's creature page in the running program at 1280 × 720: the Cyclopedia opened from the
// menu bar, the server's bestiary list and a creature's detail delivered through the session, the
// creature's card clicked. Every value the page aligns against its right edge (difficulty, counts,
// health, speed, yes and no, loot chances, damage modifiers) ends left of the detail pane's
// scrollbar while that is shown, and 8 points short of the pane's edge either way.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

net::BestiaryEntry rat_entry(std::uint32_t kills) {
  net::BestiaryEntry rat;
  rat.name = "Rat";
  rat.experience = 1300;
  rat.kills = kills;
  rat.kills_to_complete = 250;
  return rat;
}

// The rat's detail with `loot_rows` loot entries, each certain, and two damage modifiers.
net::BestiaryDetail rat_detail(std::size_t loot_rows) {
  net::BestiaryDetail detail;
  detail.name = "Rat";
  detail.stage = 4;
  detail.statistics =
      net::BestiaryStatistics{.health = 2020, .speed = 134, .pushes_items = false, .pushes_creatures = true};
  detail.loot.emplace();
  for (std::size_t i = 0; i < loot_rows; ++i) {
    detail.loot->push_back(net::LootEntry{.item_id = 101, .item_name = "cheese", .chance = 100000, .maximum_count = 1});
  }
  detail.modifiers = std::vector<net::DamageModifier>{{"Fire", 100}, {"Ice", -10}};
  return detail;
}

// The rat's kills and loot rows, whether the page then needs the pane's scrollbar, and the values the
// page aligns against its right edge.
struct PaneCase {
  const char* name;
  std::uint32_t kills;
  std::size_t loot_rows;
  bool scrollbar;
  std::vector<std::string> values;
};

const PaneCase k_pane_cases[] = {
    // Before the first kill the page holds its summary alone and fits the pane.
    {"not_seen_fits", 0, 16, false, {"Beginner", "1,300", "0", "250"}},
    {"detail_scrolls",
     17,
     16,
     true,
     {"Beginner", "1,300", "17", "250", "2,020", "134", "No", "Yes", "100%", "Immune", "Weak, +10%"}},
};

class BestiaryDetailPane : public testing::SessionAppGlTest, public ::testing::WithParamInterface<PaneCase> {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  // The player opens the Cyclopedia and picks the rat, whose detail the server sends.
  void show_rat(std::uint32_t kills, std::size_t loot_rows) {
    driver().click("Cyclopedia");
    session_->events.send(net::ev::BestiaryList{{rat_entry(kills)}});
    driver().frame(3);
    driver().click("Rat");
    session_->events.send(net::ev::BestiaryDetail{rat_detail(loot_rows)});
    driver().frame(4);
  }

  // The page's scroll area, as the toolkit laid it out in the last frame.
  const ImGuiWindow* detail_pane() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    for (const ImGuiWindow* window : toolkit.Windows) {
      if (window->Active && std::string_view(window->Name).find("/bestiary_detail") != std::string_view::npos) {
        return window;
      }
    }
    return nullptr;
  }
};

TEST_P(BestiaryDetailPane, the_right_aligned_values_end_left_of_the_scrollbar_and_short_of_the_pane_edge) {
  const PaneCase& c = GetParam();
  show_rat(c.kills, c.loot_rows);
  ASSERT_TRUE(app().cyclopedia.open);
  ASSERT_EQ(app().cyclopedia.selected_creature, std::optional<std::string>("Rat"));
  const ImGuiWindow* pane = detail_pane();
  ASSERT_NE(pane, nullptr) << "the creature page is not shown";
  ASSERT_EQ(pane->ScrollbarY, c.scrollbar);
  // The content edge: the scrollbar's left edge while it is shown, else the pane's right edge.
  const ImRect outer = pane->Rect();
  const float edge =
      c.scrollbar ? ImGui::GetWindowScrollbarRect(const_cast<ImGuiWindow*>(pane), ImGuiAxis_Y).Min.x : outer.Max.x;

  for (const std::string& value : c.values) {
    std::size_t found = 0;
    for (const test::WidgetRect& w : driver().widgets()) {
      // The page's texts lie across the pane and below its top; rows scrolled out of view included.
      if (w.label != value || w.min.x < outer.Min.x || w.max.x > outer.Max.x || w.min.y < outer.Min.y) continue;
      ++found;
      EXPECT_NEAR(w.max.x, edge - 8, 0.5f)
          << "\"" << value << "\" ends at " << w.max.x << ", the content edge is at " << edge;
    }
    EXPECT_GT(found, 0u) << "\"" << value << "\" is not on the page";
  }
}

INSTANTIATE_TEST_SUITE_P(LootRows, BestiaryDetailPane, ::testing::ValuesIn(k_pane_cases),
                         [](const ::testing::TestParamInfo<PaneCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kavra::app
