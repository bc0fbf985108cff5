// The shared HUD widgets, drawn by the headless toolkit driver.
#include "app/hud/hud_widgets.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "tests/support/ui_driver.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app::hud {
namespace {

// Draws `body` inside a plain window at (100, 100).
void in_window(const char* id, const std::function<void()>& body) {
  // Position and size apply to the next Begin only, so they are set again whenever the body runs.
  // Fixed values give the tests known coordinates.
  ImGui::SetNextWindowPos(ImVec2(100, 100));
  ImGui::SetNextWindowSize(ImVec2(300, 300));
  ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration);
  body();
  // End must follow Begin on every path, even when the window is clipped or collapsed.
  ImGui::End();
}

TEST(StatBar, fills_its_share_and_names_current_and_maximum) {
  struct Case {
    std::uint16_t current;
    std::uint16_t maximum;
    float fraction;
    const char* text;
  };
  // A zero maximum gives an empty bar instead of a division by zero, even with 7 current points.
  // 300 of 200 fills the bar and no more, while the text keeps the real numbers.
  const Case cases[] = {{0, 0, 0.0f, "HP: 0/0"},
                        {50, 200, 0.25f, "HP: 50/200"},
                        {300, 200, 1.0f, "HP: 300/200"},
                        {7, 0, 0.0f, "HP: 7/0"}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(stat_bar_fraction(c.current, c.maximum), c.fraction) << c.text;
    // A new driver for each case keeps widgets and draw lists of the last case out of this one.
    test::UiDriver driver;
    driver.set_body(
        [&] { in_window("bars", [&] { draw_stat_bar("HP", c.current, c.maximum, IM_COL32(200, 0, 0, 255)); }); });
    driver.frame();
    ASSERT_TRUE(driver.has_widget(c.text)) << c.text;
    // The bar's fill, when there is one, is the second rectangle and spans its share of the row.
    const test::WidgetRect bar = driver.widget(c.text);
    const ImDrawList* list = ImGui::FindWindowByName("bars")->DrawList;
    const float row_width = bar.max.x - bar.min.x;
    float widest_red = 0.0f;
    // The fill is found by its colour: the right-most red vertex, measured from the bar's left
    // edge, is the filled width. For 50/200 that is a quarter of the row. When nothing is filled
    // no vertex is red, and the width stays 0 as expected.
    for (int i = 0; i + 3 < list->VtxBuffer.Size; ++i) {
      if (list->VtxBuffer[i].col == IM_COL32(200, 0, 0, 255))
        widest_red = std::max(widest_red, list->VtxBuffer[i].pos.x - bar.min.x);
    }
    EXPECT_NEAR(widest_red, row_width * c.fraction, 0.6f) << c.text;
  }
}

TEST(OutlinedText, four_black_copies_under_the_coloured_text_anchored_at_the_given_point) {
  test::UiDriver driver;
  TextRect rect{};
  std::vector<ImU32> glyph_colours;
  driver.set_body([&] {
    ImDrawList& painter = *ImGui::GetBackgroundDrawList();
    // The anchor (1, 1) puts the given point at the text's bottom-right corner, which is why
    // rect.max must equal (200, 100) and the text extends to the left of it.
    rect = draw_outlined_text(painter, ImVec2(200, 100), ImVec2(1, 1), "13", ImGui::GetFont(), 14.0f,
                              IM_COL32(255, 255, 255, 255));
    // The body may run more than once, so the list is emptied first and holds one frame's glyphs
    // only.
    glyph_colours.clear();
    // Each glyph is one quad of four vertices; the first vertex of each quad names its colour.
    for (int i = 0; i < painter.VtxBuffer.Size; i += 4) glyph_colours.push_back(painter.VtxBuffer[i].col);
  });
  driver.frame();
  EXPECT_FLOAT_EQ(rect.max.x, 200.0f);
  EXPECT_FLOAT_EQ(rect.max.y, 100.0f);
  EXPECT_GT(rect.max.x - rect.min.x, 0.0f);
  // "13" has two glyphs, so each copy adds two entries: four black copies give eight, then two
  // white ones. The order matters as much as the count, since later quads are painted over earlier
  // ones.
  const std::vector<ImU32> black(2, IM_COL32(0, 0, 0, 255));
  std::vector<ImU32> expected;
  for (int copy = 0; copy < 4; ++copy) expected.insert(expected.end(), black.begin(), black.end());
  expected.insert(expected.end(), 2, IM_COL32(255, 255, 255, 255));
  EXPECT_EQ(glyph_colours, expected);
}

TEST(HudButtons, arrow_and_combat_buttons_report_their_clicks_and_the_combat_tooltip) {
  test::UiDriver driver;
  int up = 0;
  int combat = 0;
  driver.set_body([&] {
    in_window("buttons", [&] {
      if (draw_arrow_button(true).clicked) ++up;
      // Gives the item just drawn a label, by which driver.click finds it. It must come straight
      // after its button, before another item is drawn.
      ui::note_item("arrow_up");
      if (draw_combat_button(ImVec2(200, 200), ImVec2(232, 232), std::nullopt, false, "Chase").clicked) ++combat;
      ui::note_item("combat");
    });
  });
  driver.frame();
  driver.click("arrow_up");
  driver.click("combat");
  EXPECT_EQ(up, 1);
  EXPECT_EQ(combat, 1);
  // (216, 216) is the middle of the combat button, which spans 200 to 232 both ways.
  driver.move_pointer(216, 216);
  driver.frame(2);
  // The toolkit gives its first tooltip window this internal name. The window object outlives the
  // tooltip, so Active is checked as well.
  const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
  ASSERT_NE(tooltip, nullptr);
  EXPECT_TRUE(tooltip->Active);
}

TEST(TitleBar, reports_a_click_on_its_close_button_and_not_on_the_bar) {
  test::UiDriver driver;
  int closes = 0;
  int bar_clicks = 0;
  driver.set_body([&] {
    in_window("titled", [&] {
      const TitleBar bar = draw_window_title_bar("Skills", Sense::Click);
      // The counters add up over all frames, so a click reported in two frames would count as 2
      // and fail.
      closes += bar.close_clicked ? 1 : 0;
      bar_clicks += bar.bar.clicked ? 1 : 0;
    });
  });
  driver.frame();
  driver.click("custom_title_bar_close");
  EXPECT_EQ(closes, 1);
  // The close button lies within the bar, so its click must not reach the bar as well.
  EXPECT_EQ(bar_clicks, 0);

  // A click on the bar's left part is the bar's.
  const test::WidgetRect close = driver.widget("custom_title_bar_close");
  driver.move_pointer(close.min.x - 100.0f, close.centre().y);
  driver.frame();
  // Press and release go in separate frames, so that the toolkit sees the button down before it
  // sees it up.
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  driver.frame();
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(bar_clicks, 1);
}

TEST(ShowHiddenSkillsMenu, one_item_per_hidden_skill_and_show_all_from_two) {
  struct Case {
    const char* what;
    std::array<bool, 8> hidden;
    std::vector<std::string> items;
    const char* clicked;
    std::array<bool, 8> after;
  };
  // Entries left out of the arrays are false. The labels show the index order: 0 is Magic Level, 3
  // Sword Fighting and 7 Fishing. An empty last field means that nothing stays hidden, while
  // {true} leaves Magic Level hidden after only Fishing is shown.
  const Case cases[] = {
      {"one hidden", {false, false, false, true}, {"Show Sword Fighting"}, "Show Sword Fighting", {}},
      {"two hidden, show all",
       {true, false, false, false, false, false, false, true},
       {"Show Magic Level", "Show Fishing", "Show all"},
       "Show all",
       {}},
      {"two hidden, show one",
       {true, false, false, false, false, false, false, true},
       {"Show Magic Level", "Show Fishing", "Show all"},
       "Show Fishing",
       {true}},
  };
  for (const Case& c : cases) {
    test::UiDriver driver;
    std::array<bool, 8> hidden = c.hidden;
    bool open_it = true;
    driver.set_body([&] {
      in_window("skills", [&] {
        // The popup is opened in the first frame only. Opening it in every frame would bring it
        // back after the click, and the check that the menu has closed would fail.
        if (open_it) ImGui::OpenPopup("hidden_skills");
        open_it = false;
        if (ImGui::BeginPopup("hidden_skills")) {
          draw_show_hidden_skills_menu(hidden);
          ImGui::EndPopup();
        }
      });
    });
    driver.frame(2);
    std::vector<std::string> shown;
    for (const test::WidgetRect& w : driver.widgets()) shown.push_back(w.label);
    // Comparing the whole list also proves the order, and that "Show all" is absent when one skill
    // is hidden.
    EXPECT_EQ(shown, c.items) << c.what;
    driver.click(c.clicked);
    EXPECT_EQ(hidden, c.after) << c.what;
    EXPECT_FALSE(driver.has_widget(c.clicked)) << c.what << ": the menu closes";
  }
}

}  // namespace
}  // namespace kavra::app::hud
