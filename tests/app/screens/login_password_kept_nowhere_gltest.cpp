// The login password is kept nowhere but in its field, in whole frames of an application state at
// 1280 × 720 with the keys and clicks as the program receives them: once the password field lets go
// of the keyboard (Tab, a click on the e-mail field, with the password masked or shown) and once the
// login form is no longer drawn, neither the toolkit's state (its copies of the edited text, the
// text from when the field took the keyboard, the undo record with the characters deleted, the queue
// of typed characters) nor the memory of the rule that keeps every box's undo record in step with
// its text holds a piece of it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/screens/login_form.hpp"
#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/field_undo.hpp"

namespace kavra::app {
namespace {

// Typed into the field; the last three letters are deleted again, so the undo record holds them.
constexpr std::string_view k_typed = "qzjvkwyf";
constexpr std::string_view k_deleted = "fyw";
constexpr std::string_view k_password = "qzjvk";

// Whether `count` characters (bytes, or the toolkit's wide characters) at `data` hold two letters
// that follow each other in `secret`, next to each other: a piece of it, in either encoding.
template <class Char>
bool holds_piece(const Char* data, std::size_t count, std::string_view secret) {
  if (data == nullptr) return false;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    for (std::size_t s = 0; s + 1 < secret.size(); ++s) {
      if (static_cast<unsigned>(data[i]) == static_cast<unsigned char>(secret[s]) &&
          static_cast<unsigned>(data[i + 1]) == static_cast<unsigned char>(secret[s + 1])) {
        return true;
      }
    }
  }
  return false;
}

template <class Char>
bool holds_piece(const ImVector<Char>& buffer, std::string_view secret) {
  return holds_piece(buffer.Data, static_cast<std::size_t>(std::max(buffer.Capacity, 0)), secret);
}

template <class Char>
bool holds_piece(const std::vector<Char>& buffer, std::string_view secret) {
  return holds_piece(buffer.data(), buffer.size(), secret);
}

class LoginPasswordKeptNowhere;

struct Leaving {
  const char* name;
  // The password is shown in plain text while it is typed.
  bool shown;
  // Takes the keyboard from the password field.
  std::function<void(LoginPasswordKeptNowhere&)> leave;
};

class LoginPasswordKeptNowhere : public testing::DrivenAppGlTest, public ::testing::WithParamInterface<Leaving> {
 protected:
  void SetUp() override {
    DrivenAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(take(demo_app(), 1280, 720));
    env_.unset("PELMORA_MAP_PREVIEW");
    driver_ = std::make_unique<test::AppDriver>(app());
    app().screen = LoginForm{};
    driver().frame(3);
  }

 public:
  LoginForm& form() { return std::get<LoginForm>(app().screen); }

  // Where a piece of the password or of the letters deleted from it is still kept, by name; empty
  // when nowhere.
  std::vector<std::string> copies() {
    ImGuiContext& g = *app().ui_context->imgui;
    const ImGuiInputTextState& state = g.InputTextState;
    const ui::BoxUndoMemory* rule = ui::box_undo_memory(g);
    std::vector<std::string> found;
    for (const std::string_view secret : {k_typed, k_deleted}) {
      const auto check = [&](const char* where, bool holds) {
        if (holds) found.push_back(std::string(where) + " holds a piece of \"" + std::string(secret) + "\"");
      };
      check("the toolkit's wide text", holds_piece(state.TextW, secret));
      check("the toolkit's text", holds_piece(state.TextA, secret));
      check("the toolkit's text at activation", holds_piece(state.InitialTextA, secret));
      check("the toolkit's undo record",
            holds_piece(state.Stb.undostate.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT, secret));
      check("the toolkit's typed characters", holds_piece(g.IO.InputQueueCharacters, secret));
      if (rule == nullptr) {
        found.emplace_back("no undo rule in the context");
        continue;
      }
      check("the rule's history", holds_piece(rule->history.text(), secret));
      check("the rule's history's edits", std::ranges::any_of(rule->history.edits(), [&](const ui::BoxEdit& edit) {
              return holds_piece(edit.removed, secret) || holds_piece(edit.inserted, secret);
            }));
      check("the rule's scratch", holds_piece(rule->scratch, secret));
    }
    return found;
  }
};

TEST_P(LoginPasswordKeptNowhere, no_piece_of_the_password_stays_once_its_field_lets_go_and_the_form_is_gone) {
  const Leaving& leaving = GetParam();
  driver().type_text("ann@example.org");
  driver().frame(20);
  ASSERT_EQ(form().email, "ann@example.org");
  if (leaving.shown) {
    driver().click("##eye");
    ASSERT_TRUE(form().show_password);
  }
  driver().click("##password");
  driver().type_text(k_typed);
  driver().frame(static_cast<int>(k_typed.size()) + 2);
  for (std::size_t i = 0; i < k_deleted.size(); ++i) {
    driver().press_key(SDL_SCANCODE_BACKSPACE);
    driver().frame(2);
  }
  ASSERT_EQ(form().password, k_password);

  leaving.leave(*this);
  driver().frame(2);
  EXPECT_EQ(copies(), std::vector<std::string>{}) << "once the field let go";
  EXPECT_EQ(form().password, k_password);

  // Back in the field, an undo finds no record of the edit before: it was kept nowhere.
  driver().click("##password");
  driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
  driver().press_key(SDL_SCANCODE_Z, {.ctrl = true});
  driver().key_up(SDL_SCANCODE_LCTRL);
  driver().frame(2);
  EXPECT_EQ(form().password, k_password);
  driver().type_text("7");
  driver().frame(2);
  EXPECT_EQ(form().password, std::string(k_password) + "7") << "the field still takes typing";

  // The login form gives way to the characters screen while the field holds the keyboard.
  app().screen = CharacterScreen{};
  driver().frame(3);
  EXPECT_EQ(copies(), std::vector<std::string>{}) << "once the login form is gone";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LoginPasswordKeptNowhere,
    ::testing::Values(
        Leaving{"tab", false, [](LoginPasswordKeptNowhere& t) { t.driver().press_key(SDL_SCANCODE_TAB); }},
        Leaving{"a_click_on_the_e_mail_field", false, [](LoginPasswordKeptNowhere& t) { t.driver().click("##email"); }},
        Leaving{"tab_from_the_password_shown", true,
                [](LoginPasswordKeptNowhere& t) { t.driver().press_key(SDL_SCANCODE_TAB); }},
        Leaving{"a_click_on_the_eye_that_masks_it", true,
                [](LoginPasswordKeptNowhere& t) {
                  t.driver().click("##eye");
                  ASSERT_FALSE(t.form().show_password);
                }}),
    [](const ::testing::TestParamInfo<Leaving>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
