// A quest's texts as the server wrote them, with a letter under thousands of accents: the Quests
// tab draws them in their drawn form, the accent joined to its letter and a few marks at most on it,
// so that the words after the letter are there to read and the window is drawn. Whole frames of the
// program in the game at 1280 × 720: the Cyclopedia opened from the menu bar, its Quests tab clicked,
// the quest log as the session's event; the lines read back from the glyphs the frame drew.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "app/shell/app_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/drawn_text.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::quest_marks_test {
namespace {

// `before`, "a" with 30,000 acute accents, and " lit".
std::string under_accents(const std::string& before) {
  std::string text = before + "a";
  for (int i = 0; i < 30000; ++i) text += "\u0301";
  return text + " lit";
}

class QuestMarks : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

  // Every line the windows drew in the last frame, blanks left out.
  std::vector<std::string> drawn_lines() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    std::vector<std::string> lines;
    for (const ImGuiWindow* window : GImGui->Windows) {
      if (!window->Active || window->Hidden || window->DrawList == nullptr) continue;
      for (const std::string& line : test::drawn_lines(*window->DrawList, *ImGui::GetIO().Fonts)) {
        lines.push_back(test::without_blanks(line));
      }
    }
    return lines;
  }
};

TEST_F(QuestMarks, a_quests_description_and_its_missions_show_the_words_after_a_letter_under_accents) {
  driver().click("Cyclopedia");
  driver().frame(2);
  ASSERT_TRUE(app().cyclopedia.open);
  driver().click("Quests ");
  driver().frame(2);

  net::QuestMission mission;
  mission.name = "Find it";
  mission.description = under_accents("Mission ");
  net::QuestEntry quest;
  quest.id = 1;
  quest.name = "Marks";
  quest.description = under_accents("Quest ");
  quest.missions = {mission};
  session_->events.send(net::ev::QuestLog{{quest}});
  driver().frame(3);

  const std::vector<std::string> lines = drawn_lines();
  for (const std::string start : {"Quest", "Mission"}) {
    SCOPED_TRACE(start);
    // The letter with its accent joined to it, at most two marks more on it, then the rest.
    bool shown = false;
    for (const std::string& line : lines) {
      if (line.starts_with(start) && line.find("\u00E1") != std::string::npos && line.ends_with("lit") &&
          line.size() <= start.size() + 2 + 4 + 3) {
        shown = true;
      }
    }
    EXPECT_TRUE(shown) << lines.size() << " lines drawn";
  }
}

}  // namespace
}  // namespace kavra::app::quest_marks_test
