// The game dialogs driven headless: which dialog shows when, the answers each button and key
// records, the amount field of the move-count dialog, and the count text rule.
#include "app/windows/game_dialogs.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "app/windows/modal_dialogs.hpp"
#include "app/windows/move_count_dialog.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app::windows {
namespace {

// Covers the path from typed text and pressed buttons to the answers that the dialogs record.
// parse_count_text is checked alone first, then draw_game_dialogs runs inside the driver's frames
// with flags and a prompt that the tests own. The dialogs report an answer in the results and stay
// open until a test changes the flags or the prompt, so one test can press several buttons in a
// row. The results are reset before each draw, so an answer belongs to a single frame.
TEST(ParseCountText, keeps_the_digits_and_clamps_to_the_stack) {
  struct Case {
    std::string_view text;
    std::uint8_t max;
    std::optional<std::uint32_t> expected;
  };
  // Characters that are not digits are dropped, so "1a2" gives 12, and the number is then held
  // between 1 and the stack: "0" becomes 1 and "250" becomes 100. 4294967295 still fits 32 bits
  // and is clamped to 255, while one more gives no count at all. Leading zeros do not use up the
  // range, so the long row of zeros before the 3 still gives 3.
  const Case cases[] = {
      {"1a2", 100, 12},
      {"0", 100, 1},
      {"250", 100, 100},
      {"25", 100, 25},
      {" 7 ", 100, 7},
      {"", 100, std::nullopt},
      {"abc", 100, std::nullopt},
      {"4294967295", 255, 255},
      {"4294967296", 100, std::nullopt},
      {"000000000000000003", 9, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_count_text(c.text, c.max), c.expected) << c.text;
}

// The constructor connects the driver to the dialogs, so a test just sets `flags` or `prompt`,
// runs frames and looks at `answers`.
class GameDialogs : public ::testing::Test {
 protected:
  GameDialogs() {
    // The keys start empty on each call, so a press is seen once and does not answer again in a
    // later frame. Return and Escape are the two keys passed on.
    driver.set_input_taker([this](ui::InputEvents& events) {
      keys = {};
      for (const ui::InputEvent& event : events.events()) {
        const ui::KeyInput* press = ui::key_press_of(event);
        if (press == nullptr) continue;
        keys.enter = keys.enter || press->scancode == SDL_SCANCODE_RETURN;
        keys.escape = keys.escape || press->scancode == SDL_SCANCODE_ESCAPE;
      }
    });
    driver.set_body([this] {
      results.reset();
      draw_game_dialogs(
          flags, prompt, {sprites, patterns}, [this] { return keys; }, results);
      // Frames without an answer are left out, so the size of `answers` is the number of frames in
      // which a button or key answered.
      if (results.death_dialog_dismissed || results.confirm_yes || results.confirm_no || results.move_count_confirm ||
          results.move_count_cancel) {
        answers.push_back(results);
      }
    });
  }

  // The text and both counts at the end start at the full stack, so a prompt confirmed untouched
  // moves everything.
  void open_prompt(std::uint8_t stack) {
    prompt = MoveCountPrompt{std::to_string(stack),
                             net::ItemLocation::container(0, 1),
                             net::ItemLocation::inventory(6),
                             3031,
                             false,
                             stack,
                             stack};
  }

  test::UiDriver driver;
  ui::ItemSpriteIndex sprites;
  ui::ItemPatternSprites patterns;
  GameDialogFlags flags;
  std::optional<MoveCountPrompt> prompt;
  DialogKeys keys;
  UiResults results;
  std::vector<UiResults> answers;
};

TEST_F(GameDialogs, the_death_dialog_hides_the_others_until_it_is_dismissed) {
  // The logout question and the prompt are both due as well, which shows that the death dialog
  // holds them back.
  flags = {.death_open = true, .logout_confirm_open = true, .quit_confirm_open = false};
  open_prompt(10);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("You are dead"));
  EXPECT_TRUE(driver.has_widget("Your character has been taken back to the temple."));
  EXPECT_FALSE(driver.has_widget(k_logout_question));
  EXPECT_FALSE(driver.has_widget("Move Objects"));

  driver.click("OK");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].death_dialog_dismissed);
  EXPECT_FALSE(answers[0].confirm_yes || answers[0].confirm_no || answers[0].move_count_confirm);

  // Dismissing the dialog only records the answer. The owner of the flags has to clear this one
  // before the waiting dialogs appear.
  flags.death_open = false;
  driver.frame(2);
  EXPECT_FALSE(driver.has_widget("You are dead"));
  EXPECT_TRUE(driver.has_widget(k_logout_question));
  EXPECT_TRUE(driver.has_widget("Move Objects"));
}

TEST_F(GameDialogs, the_backdrop_paints_black_at_215_and_lets_clicks_through) {
  flags.death_open = true;
  bool under_clicked = false;
  // This replaces the fixture's body, so nothing is added to `answers` here. The extra window lies
  // under the full-screen backdrop, and its button can be clicked only if the backdrop takes no
  // mouse input.
  driver.set_body([&] {
    ImGui::SetNextWindowPos(ImVec2(20.0f, 20.0f));
    ImGui::Begin("under", nullptr, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    if (ImGui::Button("under_button")) under_clicked = true;
    ui::note_item("under_button");
    ImGui::End();
    results.reset();
    draw_game_dialogs(
        flags, prompt, {sprites, patterns}, [this] { return keys; }, results);
  });
  driver.frame(2);
  driver.click("under_button");
  EXPECT_TRUE(under_clicked);

  ImGuiWindow* backdrop = ImGui::FindWindowByName("death_modal_backdrop");
  ASSERT_NE(backdrop, nullptr);
  bool black_215 = false;
  for (const ImDrawVert& vertex : backdrop->DrawList->VtxBuffer)
    black_215 = black_215 || vertex.col == IM_COL32(0, 0, 0, 215);
  EXPECT_TRUE(black_215);
  // The dialog lies in front of the backdrop, and both in front of the other window.
  ImGuiContext& g = *ImGui::GetCurrentContext();
  // The toolkit keeps its windows in drawing order from back to front, so a lower index means
  // further behind.
  const auto order = [&](const char* name) {
    for (int i = 0; i < g.Windows.Size; ++i) {
      if (std::string_view(g.Windows[i]->Name) == name) return i;
    }
    return -1;
  };
  EXPECT_LT(order("under"), order("death_modal_backdrop"));
  EXPECT_LT(order("death_modal_backdrop"), order("death_modal"));
}

TEST_F(GameDialogs, the_confirmation_asks_the_quit_question_when_quitting_and_records_each_button) {
  struct Case {
    bool logout;
    bool quit;
    std::string_view question;
  };
  // When both flags are set the quit question wins.
  const Case cases[] = {
      {true, false, k_logout_question}, {false, true, k_quit_question}, {true, true, k_quit_question}};
  for (const Case& c : cases) {
    flags = {.death_open = false, .logout_confirm_open = c.logout, .quit_confirm_open = c.quit};
    driver.frame(2);
    EXPECT_TRUE(driver.has_widget(c.question)) << c.question;
    // The two booleans add up to the number of questions on screen, so this also fails if both are
    // shown together.
    EXPECT_EQ(driver.has_widget(k_logout_question) + driver.has_widget(k_quit_question), 1) << c.question;
    answers.clear();
    driver.click("Yes");
    // The flags have not changed since "Yes" was clicked, so the dialog is still open for the
    // second button.
    driver.click("No");
    ASSERT_EQ(answers.size(), 2u) << c.question;
    EXPECT_TRUE(answers[0].confirm_yes && !answers[0].confirm_no);
    EXPECT_TRUE(answers[1].confirm_no && !answers[1].confirm_yes);
  }
  flags = {};
  driver.frame();
  EXPECT_FALSE(driver.has_widget("Yes"));
}

TEST_F(GameDialogs, the_amount_field_opens_selected_so_typing_25_and_enter_moves_25) {
  open_prompt(100);
  driver.frame(3);
  EXPECT_TRUE(driver.is_active("move_amount"));
  EXPECT_TRUE(prompt->focus_done);
  EXPECT_TRUE(driver.has_widget("move_count_stack 100"));
  EXPECT_TRUE(answers.empty());

  // The field's text is selected when it opens, so the "2" replaces "100" and the "5" is added to
  // it. Without the selection the typed digits would join the old number.
  driver.type_text("2");
  driver.frame();
  driver.type_text("5");
  driver.frame();
  EXPECT_EQ(prompt->amount_text, "25");
  EXPECT_EQ(prompt->amount, 25);
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].move_count_confirm);
  EXPECT_FALSE(answers[0].move_count_cancel);
  EXPECT_EQ(prompt->amount, 25);
}

TEST_F(GameDialogs, text_without_a_count_keeps_the_amount_and_the_field_shows_it_again_after_losing_focus) {
  open_prompt(100);
  driver.frame(3);
  // Neither text yields a count: the first has no digits and the second is one past the 32-bit
  // range. The field keeps what was typed while the amount stays at 100.
  for (const char* typed : {"abc", "4294967296"}) {
    driver.type_text(typed);
    driver.frame();
    EXPECT_EQ(prompt->amount_text, typed);
    EXPECT_EQ(prompt->amount, 100) << typed;
    // A click on the dialog's heading takes the focus from the field.
    driver.click("Move Objects");
    EXPECT_FALSE(driver.is_active("move_amount"));
    // Losing the focus writes the text again from the amount, so the field cannot go on showing
    // something that would not be moved.
    EXPECT_EQ(prompt->amount_text, "100") << typed;
    // Back into the field, its text selected again.
    driver.click("move_amount");
    EXPECT_TRUE(driver.is_active("move_amount"));
  }
  EXPECT_TRUE(answers.empty());
}

TEST_F(GameDialogs, escape_in_the_field_and_the_buttons_answer_the_prompt) {
  open_prompt(20);
  driver.frame(3);
  ASSERT_TRUE(driver.is_active("move_amount"));
  // The field has the focus here, so this checks that Escape reaches the dialog as a cancel even
  // while text is being edited.
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].move_count_cancel);
  EXPECT_FALSE(answers[0].move_count_confirm);

  struct Case {
    const char* button;
    bool confirm;
  };
  // The prompt is still set after the Escape, so both buttons can be tried on it. Each click must
  // give one answer, with exactly one of the two results set.
  for (const Case& c : {Case{"Ok", true}, Case{"Cancel", false}}) {
    answers.clear();
    driver.click(c.button);
    ASSERT_EQ(answers.size(), 1u) << c.button;
    EXPECT_EQ(answers[0].move_count_confirm, c.confirm) << c.button;
    EXPECT_EQ(answers[0].move_count_cancel, !c.confirm) << c.button;
  }
}

}  // namespace
}  // namespace kavra::app::windows
