// The options window's body through the headless toolkit driver.
#include "app/hud/options_window.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app::hud {
namespace {

// Draws the options window in headless frames, clicks its widgets by label and checks the settings
// and request flags it changes. The edited values live in the fixture and are handed to the window
// in each frame, so a click shows up in them directly. The constructor already runs two frames,
// which lets a test click at once. A test that changes an option itself runs another frame first,
// so that the window is drawn with the new value.
class Options : public ::testing::Test {
 protected:
  Options() {
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("options", nullptr,
                   ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize);
      draw_options_window(options, OptionsEdits{language, language_changed, open_key_bindings}, 1.0f, close);
      // A click may be followed by further frames that set close to false again; the gathered flag
      // still tells that the window asked to close.
      closed_in_some_frame = closed_in_some_frame || close;
      ImGui::End();
    });
    driver.frame(2);
  }

  // The labels of the open list's entries, in drawing order.
  std::vector<std::string> list_entries(const std::vector<std::string>& candidates) const {
    std::vector<std::string> shown;
    // The outer loop runs over the drawn widgets, so the result has their order and not that of
    // the candidates. An entry drawn twice is also listed twice, which makes the comparison fail.
    for (const test::WidgetRect& w : driver.widgets()) {
      for (const std::string& c : candidates) {
        // ImGui gives plain text no id, so a label that merely shows the same words is not taken
        // for an entry.
        if (w.label == c && w.id != 0) shown.push_back(w.label);
      }
    }
    return shown;
  }

  void hover(std::string_view label) {
    const test::WidgetRect w = driver.widget(label);
    // Just inside the left edge at mid-height, so the pointer is on the widget whatever its width.
    driver.move_pointer(w.min.x + 4.0f, w.centre().y);
    driver.frame(2);
  }

  test::UiDriver driver;
  ui::UiOptions options;
  ui::ReleaseNotesLanguage language = ui::ReleaseNotesLanguage::English;
  bool language_changed = false;
  bool open_key_bindings = false;
  bool close = false;
  bool closed_in_some_frame = false;
};

TEST_F(Options, the_lists_offer_their_values_in_order) {
  EXPECT_EQ(fps_limit_text(0), "No limit");
  EXPECT_EQ(fps_limit_text(60), "60 FPS");
  driver.click("options_fps_limit");
  // Zero stands for no limit and comes first; the rest runs downwards, 60 before 30.
  EXPECT_EQ(list_entries({"No limit", "60 FPS", "30 FPS"}), (std::vector<std::string>{"No limit", "60 FPS", "30 FPS"}));
  driver.click("30 FPS");
  EXPECT_EQ(options.fps_limit, 30);

  driver.click("options_ui_scale");
  EXPECT_EQ(list_entries({"100%", "125%", "150%", "175%", "200%"}),
            (std::vector<std::string>{"100%", "125%", "150%", "175%", "200%"}));
  driver.click("175%");
  // The scale is stored as a whole percentage, 175 and not 1.75.
  EXPECT_EQ(options.scale, 175);
}

TEST_F(Options, creature_names_show_ticked_for_health_bars_only_and_toggle_between_0_and_2) {
  // Value 1 counts as ticked, so the first click unticks it to 0. The next one gives 2: the box
  // does not lead back to 1.
  options.creature_info = 1;
  driver.frame();
  driver.click("Show Names of Creatures");
  EXPECT_EQ(options.creature_info, 0);
  driver.click("Show Names of Creatures");
  EXPECT_EQ(options.creature_info, 2);
}

TEST_F(Options, picking_the_current_language_changes_nothing_and_another_one_is_stored) {
  driver.click("options_notes_language");
  driver.click("English");
  // Checked before the second pick, because the fixture does not reset the flag in between.
  EXPECT_FALSE(language_changed);
  driver.click("options_notes_language");
  driver.click("Español");
  EXPECT_TRUE(language_changed);
  EXPECT_EQ(language, ui::ReleaseNotesLanguage::Spanish);
}

TEST_F(Options, minimal_ui_greys_out_the_textured_background_without_changing_it) {
  options.minimal = true;
  // The greyed state has to be drawn before the click that it should block.
  driver.frame();
  driver.click("Textured background");
  EXPECT_TRUE(options.textured_background);
  driver.click("Minimal UI");
  EXPECT_FALSE(options.minimal);
  // The same click now works, which shows that the first one was refused and did not simply miss
  // the box.
  driver.click("Textured background");
  EXPECT_FALSE(options.textured_background);
}

TEST_F(Options, hover_texts_are_exact_with_their_runs_of_22_spaces) {
  const std::string spaces(22, ' ');
  // Tick boxes are found by their visible label, drop-down lists by their id. The runs of spaces
  // are part of the text compared, so one space more or less fails the lookup.
  const std::pair<const char*, std::string> cases[] = {
      {"Textured background",
       "Grain and scratches on the desktop behind the windows." + spaces + "Off leaves the same colour, flat."},
      {"Minimal UI", "The plain near-black desktop the client had before the" + spaces +
                         "backdrop existed. Overrides the texture above."},
      {"Auto Chase Off", "While chasing the creature you attack, walking yourself" + spaces +
                             "switches to Stand While Fighting: you stop following it" + spaces +
                             "and go where you walk, and keep attacking."},
      {"Show Light Effects",
       "Smooth, colored light from torches, lava and the sky. Off draws the darkness as plain gray squares instead."},
      {"Show FPS and ping", "Shown in the top-left corner of the window."},
      {"Show Names of Creatures",
       "Names and health bars above creatures. A key can also cycle between nothing, health bars only, and both."},
      {"options_ui_scale", "Bigger windows, slots and text. HD item art shows its detail from 150% up."},
      {"Show message times", "Prefix chat and Server Log messages with the time they arrived (HH:MM)."},
      {"Snap windows", "A window dropped close to another one, or to the edge of the screen, sits flush against it."},
      {"options_fps_limit", "30 FPS uses much less CPU and battery on a weak computer."},
      {"options_notes_language",
       "The language of the \"What's new\" window shown after an update. The rest of the client stays in English."},
  };
  for (const auto& [widget, text] : cases) {
    hover(widget);
    EXPECT_TRUE(driver.has_widget(text)) << widget;
  }
}

TEST_F(Options, keyboard_shortcuts_asks_for_the_key_binding_editor) {
  driver.click("Keyboard Shortcuts...");
  // The button only raises a request; the options window itself stays open until its close button
  // is clicked.
  EXPECT_TRUE(open_key_bindings);
  EXPECT_FALSE(closed_in_some_frame);
  driver.click("custom_title_bar_close");
  EXPECT_TRUE(closed_in_some_frame);
}

}  // namespace
}  // namespace kavra::app::hud
