// The login panel driven through the headless toolkit driver: focus, submitting, cancelling, the
// show/hide button, the clipboard on a masked field, and where the panel and caption go.

#include "app/screens/login_window.hpp"
#include "app/screens/screen_style.hpp"

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Sent with the key events so that the toolkit sees the key pressed with Ctrl held.
constexpr ui::KeyModifiers k_ctrl{.ctrl = true};

// Draws one login window at 1920 × 1080 unless a subclass passes another size. Each frame gets the
// same form and intents, so a test prepares the window by writing to the form before start() and
// reads the outcome from both after driving it.
class LoginWindow : public ::testing::Test {
 protected:
  explicit LoginWindow(float width = 1920.0f, float height = 1080.0f) : driver(width, height) {}

  void SetUp() override {
    driver.set_body([this] { draw_login_window(form, driver.fonts(), intents); });
  }

  // The first frames, once the test has filled the form: while a field is being edited the
  // toolkit keeps its own copy of the text.
  void start() { driver.frame(2); }

  // Holds Ctrl down around the key, then runs two frames so that the field has acted on the
  // shortcut before the test looks.
  void ctrl(SDL_Scancode key) {
    driver.key_down(SDL_SCANCODE_LCTRL, k_ctrl);
    driver.press_key(key, k_ctrl);
    driver.key_up(SDL_SCANCODE_LCTRL);
    driver.frame(2);
  }

  // Taken from the panel's rectangle as last drawn, so a change to the form shows here only after
  // a frame.
  ImVec2 panel_size() {
    const test::WidgetRect panel = driver.widget("##login_panel");
    return ImVec2(panel.max.x - panel.min.x, panel.max.y - panel.min.y);
  }

  test::UiDriver driver;
  LoginForm form;
  // The fixture never empties it, so comparing it with a list of one intent also proves that
  // nothing was sent twice.
  std::vector<UiIntent> intents;
};

// No click comes first: the typed text can only land in the e-mail field if the window itself gave
// it the focus.
TEST_F(LoginWindow, TheEMailFieldHasTheFocusFromTheFirstFrame) {
  start();
  EXPECT_TRUE(form.focused_once);
  EXPECT_TRUE(driver.is_active("##email"));
  driver.type_text("ann@x.com");
  driver.frame();
  EXPECT_EQ(form.email, "ann@x.com");
}

// Each way gets a form and a driver of its own, because submitting leaves the form connecting, and
// a connecting form takes no second submit.
TEST(LoginWindowSubmit, EnterInEitherFieldOrOkSubmitsOnce) {
  enum class Way { EnterInEMail, EnterInPassword, Ok };
  for (const Way way : {Way::EnterInEMail, Way::EnterInPassword, Way::Ok}) {
    SCOPED_TRACE(static_cast<int>(way));
    // Starts with an old error, which submitting must clear, and with remember set, which becomes
    // the intent's first value; the next test leaves remember alone and expects false there.
    LoginForm form{.email = "ann@x.com", .password = "pw", .error = "Wrong password.", .remember = true};
    std::vector<UiIntent> intents;
    test::UiDriver driver;
    driver.set_body([&] { draw_login_window(form, driver.fonts(), intents); });
    driver.frame(2);
    if (way == Way::Ok) {
      driver.click("OK");
    } else {
      driver.click(way == Way::EnterInEMail ? "##email" : "##password");
      driver.press_key(SDL_SCANCODE_RETURN);
      driver.frame(2);
    }
    EXPECT_EQ(intents, (std::vector<UiIntent>{intent::Login{true, "ann@x.com", "pw"}}));
    EXPECT_TRUE(form.connecting);
    EXPECT_FALSE(form.error.has_value());
  }
}

// At a low frame rate Enter can come in the very frame a field takes the focus.
TEST(LoginWindowSubmit, EnterInTheFrameAFieldTakesTheFocusSubmits) {
  // Enter comes before the form was ever drawn, after a single frame, or together with a press on
  // the password field.
  enum class When { FormsFirstFrame, FormsSecondFrame, PressOnThePassword };
  for (const When when : {When::FormsFirstFrame, When::FormsSecondFrame, When::PressOnThePassword}) {
    SCOPED_TRACE(static_cast<int>(when));
    LoginForm form{.email = "ann@x.com", .password = "pw", .error = std::nullopt};
    std::vector<UiIntent> intents;
    test::UiDriver driver;
    driver.set_body([&] { draw_login_window(form, driver.fonts(), intents); });
    if (when == When::FormsSecondFrame) driver.frame();
    if (when == When::PressOnThePassword) {
      driver.frame(2);
      const ImVec2 field = driver.widget("##password").centre();
      driver.move_pointer(field.x, field.y);
      // The pointer arrives in a frame of its own, so that the press and Enter below both fall
      // into the next one, where the field takes the focus.
      driver.frame();
      driver.pointer_down();
    }
    driver.press_key(SDL_SCANCODE_RETURN);
    driver.frame();
    driver.pointer_up();
    driver.frame(2);
    EXPECT_EQ(intents, (std::vector<UiIntent>{intent::Login{false, "ann@x.com", "pw"}}));
  }
}

// Cancel has two meanings. While connecting it sends CancelLogin, ends the connecting state and
// keeps what was typed; when idle, as in the next test, it sends nothing and empties the fields.
TEST_F(LoginWindow, WhileConnectingOnlyCancelActsAndItCancelsTheAttempt) {
  form.email = "ann@x.com";
  form.connecting = true;
  start();
  // Neither Enter in a field nor OK may send a Login while one is already under way.
  driver.click("##email");
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(2);
  driver.click("OK");
  EXPECT_TRUE(intents.empty());

  driver.click("Cancel");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::CancelLogin{}}));
  EXPECT_FALSE(form.connecting);
  EXPECT_EQ(form.email, "ann@x.com");
}

TEST_F(LoginWindow, CancelWhenIdleEmptiesTheFieldsAndTheErrorButKeepsRememberMe) {
  form.email = "ann@x.com";
  form.password = "pw";
  form.error = "Wrong password.";
  form.remember = true;
  start();
  driver.click("Cancel");
  EXPECT_TRUE(intents.empty());
  EXPECT_EQ(form.email, "");
  EXPECT_EQ(form.password, "");
  EXPECT_FALSE(form.error.has_value());
  EXPECT_TRUE(form.remember);
}

TEST_F(LoginWindow, CreateAccountAsksForTheAccountPage) {
  start();
  driver.click("Create account");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::OpenAccountPage{}}));
  EXPECT_FALSE(form.connecting);
}

TEST_F(LoginWindow, TheEyeTogglesTheMaskingAndSaysWhatAClickWillDo) {
  start();
  // The position is taken once and used again after the click, which relies on the button staying
  // in place when the masking changes.
  const ImVec2 eye = driver.widget("##eye").centre();
  driver.move_pointer(eye.x, eye.y);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Show password"));
  driver.click("##eye");
  EXPECT_TRUE(form.show_password);
  driver.move_pointer(eye.x, eye.y);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Hide password"));
  driver.click("##eye");
  EXPECT_FALSE(form.show_password);
}

TEST_F(LoginWindow, AMaskedPasswordCannotBeCopiedOrCutButAShownOneCan) {
  form.password = "secret";
  start();
  // A marker rather than an empty clipboard, so that a copy writing an empty text would be noticed
  // too.
  driver.clipboard = "before";
  driver.click("##password");
  ctrl(SDL_SCANCODE_A);
  ctrl(SDL_SCANCODE_C);
  ctrl(SDL_SCANCODE_X);
  EXPECT_EQ(driver.clipboard, "before");
  // Cut must be refused as a whole: keeping the text out of the clipboard but still deleting it
  // would fail here.
  EXPECT_EQ(form.password, "secret");

  driver.click("##eye");
  // The press on the eye takes the focus, so the field is clicked again to receive the shortcuts.
  driver.click("##password");
  ctrl(SDL_SCANCODE_A);
  ctrl(SDL_SCANCODE_C);
  EXPECT_EQ(driver.clipboard, "secret");
}

// Two Tabs lead from the e-mail field to the password and back, so the eye and the buttons are no
// stops in between. The texts must be exactly "a" and "b", since a Tab taken as typing would add a
// character.
TEST_F(LoginWindow, TabMovesTheFocusBetweenTheFieldsWithoutTyping) {
  start();
  driver.type_text("a");
  driver.frame();
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame(2);
  EXPECT_TRUE(driver.is_active("##password"));
  driver.type_text("b");
  driver.frame();
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame(2);
  EXPECT_TRUE(driver.is_active("##email"));
  EXPECT_EQ(form.email, "a");
  EXPECT_EQ(form.password, "b");
  EXPECT_TRUE(intents.empty());
}

// Whether any of the toolkit's own copies of edited text (the text, the text at activation, the
// undo and redo history) still holds the secret.
bool toolkit_holds(std::string_view secret) {
  // Looks at whichever toolkit context is current, so it has to be called after frames of the
  // driver in question, with no other driver run in between.
  const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
  // Keeps the low seven bits of each wide character, which is exact for ASCII only: U+0161 would
  // come out as 'a' (0x61). The secret must therefore be plain ASCII.
  const auto narrow = [](const ImWchar* begin, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(begin[i] & 0x7F);
    return text;
  };
  // Each copy is read over its whole capacity, not just to the end of the current text, because
  // shortening a text or putting a zero at its start leaves the old characters behind it. The
  // explicit lengths carry the search past zero bytes.
  const std::string copies[] = {
      std::string(state.TextA.Data, static_cast<std::size_t>(state.TextA.Capacity)),
      std::string(state.InitialTextA.Data, static_cast<std::size_t>(state.InitialTextA.Capacity)),
      narrow(state.TextW.Data, static_cast<std::size_t>(state.TextW.Capacity)),
      narrow(state.Stb.undostate.undo_char, STB_TEXTEDIT_UNDOCHARCOUNT),
  };
  for (const std::string& copy : copies) {
    if (copy.find(secret) != std::string::npos) return true;
  }
  return false;
}

TEST_F(LoginWindow, TheToolkitKeepsNoCopyOfThePasswordOnceItsFieldIsLeft) {
  struct Case {
    const char* what;
    std::function<void(test::UiDriver&)> leave;
    bool still_editable;  // Enter submits, which disables the form
  };
  const std::vector<Case> cases = {
      {"Tab", [](test::UiDriver& d) { d.press_key(SDL_SCANCODE_TAB); }, true},
      {"a click on the e-mail field", [](test::UiDriver& d) { d.click("##email"); }, true},
      {"a click on Remember me", [](test::UiDriver& d) { d.click("Remember me"); }, true},
      {"Enter", [](test::UiDriver& d) { d.press_key(SDL_SCANCODE_RETURN); }, false},
  };
  for (const auto& c : cases) {
    // A fresh driver for each case, so that the buffers and the undo history hold only what this
    // case typed.
    test::UiDriver fresh;
    LoginForm typed;
    std::vector<UiIntent> sent;
    fresh.set_body([&] { draw_login_window(typed, fresh.fonts(), sent); });
    fresh.frame(2);
    fresh.click("##password");
    // Ten letters, the last four of which are deleted again. The field keeps "secret", while the
    // undo history takes the deleted letters in the order d, r, o, w, which is why "drow" is
    // searched for below.
    fresh.type_text("secretword");
    fresh.frame();
    for (int i = 0; i < 4; ++i) {
      fresh.key_down(SDL_SCANCODE_BACKSPACE);  // the undo history keeps what was deleted
      fresh.frame();
      fresh.key_up(SDL_SCANCODE_BACKSPACE);
      fresh.frame();
    }
    // Without this check, a field that never took the typing would pass the searches below.
    ASSERT_EQ(typed.password, "secret") << c.what;
    c.leave(fresh);
    fresh.frame(2);
    // Any part of it: a later field overwrites the copies from their start only.
    EXPECT_FALSE(toolkit_holds("ecret")) << c.what;
    EXPECT_FALSE(toolkit_holds("drow")) << c.what << ": the deleted letters";
    EXPECT_EQ(typed.password, "secret") << c.what;
    if (!c.still_editable) continue;
    fresh.click("##password");
    fresh.type_text("!");
    fresh.frame();
    // Only the end is compared, so the check holds whether the click kept the old text ("secret!")
    // or selected it ("!").
    EXPECT_TRUE(typed.password.ends_with("!")) << c.what << ": the field still takes typing";
  }
}

TEST_F(LoginWindow, APasswordLongerThanItsBufferIsTypedWhole) {
  start();
  driver.click("##password");
  // The round brackets matter: with braces this would be the two characters "dp", as 100 is the
  // code of 'd'.
  const std::string long_password(100, 'p');
  driver.type_text(long_password);
  driver.frame();
  EXPECT_EQ(form.password, long_password);
}

TEST_F(LoginWindow, ThePanelKeepsItsHeightIdleConnectingAndWithAnError) {
  start();
  const float idle = panel_size().y;
  // Set directly on the form, without a login, so that nothing but the form's state differs
  // between the three heights.
  form.connecting = true;
  driver.frame(2);
  const float connecting = panel_size().y;
  form.connecting = false;
  form.error = "Account name or password is not correct.";
  driver.frame(2);
  EXPECT_EQ(connecting, idle);
  EXPECT_EQ(panel_size().y, idle);
  // The body's 340 points and 36 of margins.
  EXPECT_EQ(panel_size().x, 376.0f);
}

TEST_F(LoginWindow, ALongErrorWrapsInsideThePanelAndAServersEndlessOneIsCut) {
  start();
  // The height without an error, which the test above shows a short message keeps as well; a
  // taller panel therefore means that the text wrapped.
  const float one_line = panel_size().y;
  const std::string longest = "Connection failed: server closed the connection (failed to fill whole buffer)";
  // A server's text may be 65,535 bytes of one word.
  const std::string endless(65535, 'W');
  for (const std::string& text : {longest, endless}) {
    form.error = text;
    driver.frame(2);
    const test::WidgetRect panel = driver.widget("##login_panel");
    // The status is noted under the whole text even when only its start is drawn, so the endless
    // one is found this way too.
    const test::WidgetRect status = driver.widget(text);
    EXPECT_EQ(panel_size().x, 376.0f) << text.size();
    EXPECT_LE(status.max.x, panel.max.x) << text.size();
    EXPECT_GT(panel_size().y, one_line) << "wrapped onto more lines, " << text.size();
    EXPECT_LT(panel_size().y, 1080.0f) << "the buttons stay on the screen, " << text.size();
  }
  // The ellipsis comes on top of the limit, which counts bytes of the original text.
  EXPECT_EQ(panel_text_shown(endless), std::string(k_panel_text_limit, 'W') + "\u2026");
  // Cut at a character's first byte: "é" is two bytes.
  std::string accents;
  while (accents.size() < k_panel_text_limit + 1) accents += "\u00e9";
  // The limit is even, so it falls between two characters and no further byte is dropped.
  EXPECT_EQ(panel_text_shown(accents), accents.substr(0, k_panel_text_limit) + "\u2026");
  // The leading letter moves each "é" to an odd offset, so the limit falls inside one and the cut
  // goes back a byte. With a limit of 10, "a" and four "é" would stay, 9 bytes.
  EXPECT_EQ(panel_text_shown("a" + accents), "a" + accents.substr(0, k_panel_text_limit - 2) + "\u2026");
}

TEST_F(LoginWindow, TheCaptionEndsTenLeftOfAndEightAboveTheBottomRightCorner) {
  start();
  // Found by its full text, version number included, so a change to the caption has to be made
  // here too.
  const test::WidgetRect caption = driver.widget("Pelmora Zoruvi 0.9.5");
  EXPECT_FLOAT_EQ(caption.max.x, 1920.0f - 10.0f);
  EXPECT_FLOAT_EQ(caption.max.y, 1080.0f - 8.0f);
}

TEST_F(LoginWindow, ThePanelSitsOnTheTitleArtsPoint) {
  start();
  const ui::Vec2f centre = login_panel_centre(1920.0f, 1080.0f);
  EXPECT_NEAR(centre.x, 461.74f, 0.01f);
  EXPECT_NEAR(centre.y, 723.6f, 0.01f);
  // The toolkit puts windows on whole points.
  const ImVec2 drawn = driver.widget("##login_panel").centre();
  EXPECT_NEAR(drawn.x, centre.x, 1.0f);
  EXPECT_NEAR(drawn.y, centre.y, 1.0f);
}

// A screen of 300 points, narrower than the panel's 376. The panel's centre then leaves the title
// art's point for the middle of the screen, 300 / 2 = 150.
class NarrowLoginWindow : public LoginWindow {
 protected:
  NarrowLoginWindow() : LoginWindow(300.0f, 1080.0f) {}
};

TEST_F(NarrowLoginWindow, APanelTooWideForTheScreenIsCentredAcrossIt) {
  start();
  EXPECT_FLOAT_EQ(login_panel_centre(300.0f, 1080.0f).x, 150.0f);
  EXPECT_NEAR(driver.widget("##login_panel").centre().x, 150.0f, 1.0f);
}

}  // namespace
}  // namespace kavra::app
