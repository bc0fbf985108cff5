// The characters panel and the creation form driven through the headless toolkit driver.

#include "app/screens/characters_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/screens/create_character_form.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// Sets only the vocation and the level, which the second line of a row is made from; every other
// field keeps its default.
net::CharacterDetails window_details(std::string vocation, std::uint32_t level) {
  net::CharacterDetails made;
  made.vocation = std::move(vocation);
  made.level = level;
  return made;
}

// Takes the names by value so that each can be moved into its entry. The order is kept, so a
// name's position in the argument is also its row index, and the details stay at their defaults
// until a test sets them.
std::vector<net::CharacterEntry> window_entries(std::vector<std::string> names) {
  std::vector<net::CharacterEntry> list;
  for (std::string& name : names) {
    net::CharacterEntry entry;
    entry.name = std::move(name);
    entry.world = "Zoruvi";
    list.push_back(std::move(entry));
  }
  return list;
}

// Rows count from zero, so row(2) gives "##character_row_2", the third character. The toolkit does
// not display what follows "##"; it serves only to identify the widget.
std::string row(std::size_t index) { return "##character_row_" + std::to_string(index); }

// Draws the panel from a screen state that the tests change directly between frames. Nothing here
// carries out the intents, so a test that needs the outcome of one, such as a dropped connection,
// writes it into the screen itself.
class CharactersWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The body captures the fixture rather than a copy of the screen, so a screen or form assigned
    // later in a test is what the next frame draws.
    driver.set_body([this] { draw_characters_window(screen, driver.fonts(), intents); });
  }

  // The label must have been drawn in an earlier frame, since its rectangle is looked up first.
  // Each press and each release gets a frame of its own, so that the toolkit sees two separate
  // clicks, and the pointer rests on the widget for a frame before them.
  void double_click(const std::string& label) {
    const ImVec2 at = driver.widget(label).centre();
    driver.move_pointer(at.x, at.y);
    driver.frame();
    for (int i = 0; i < 2; ++i) {
      driver.pointer_down();
      driver.frame();
      driver.pointer_up();
      driver.frame();
    }
  }

  void key(SDL_Scancode scancode) {
    driver.press_key(scancode);
    driver.frame();
  }

  test::UiDriver driver{1280.0f, 800.0f};
  CharacterScreen screen = new_character_screen(window_entries({"Ann", "Bob", "Cid"}));
  // Collects across all the frames of a test and is not cleared between steps, so the expected
  // counts are running totals.
  std::vector<UiIntent> intents;
};

TEST_F(CharactersWindow, AnEmptyListOffersOnlyCreation) {
  screen = new_character_screen({});
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("This account has no characters yet."));
  driver.click("Login");
  key(SDL_SCANCODE_RETURN);
  const ImVec2 list = driver.widget("##character_list").centre();
  driver.move_pointer(list.x, list.y);
  // There is no row to aim at, so the double click goes to the middle of the list itself.
  for (int i = 0; i < 2; ++i) {
    driver.pointer_down();
    driver.frame();
    driver.pointer_up();
    driver.frame();
  }
  EXPECT_TRUE(intents.empty());
  EXPECT_FALSE(screen.entering);

  driver.click("Create new character");
  ASSERT_TRUE(screen.create_form.has_value());
  // The button opens the form with an empty name, unlike open_create_character_form, which fills
  // in a suggestion.
  EXPECT_EQ(screen.create_form->name, "");
  EXPECT_EQ(screen.create_form->sex, 1);
  EXPECT_FALSE(screen.create_form->creating);
}

TEST_F(CharactersWindow, ADoubleClickEntersWithThatRowAndDisablesTheList) {
  driver.frame(2);
  double_click(row(2));
  ASSERT_EQ(intents.size(), 1u);
  // Two clicks must give one intent, not one each, and it carries the zero-based index of the row.
  EXPECT_EQ(intents[0], UiIntent{intent::SelectCharacter{2}});
  EXPECT_EQ(screen.selected, 2u);
  EXPECT_TRUE(screen.entering);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Entering the world..."));

  // Disabled: neither rows, keys nor buttons do anything.
  driver.click(row(0));
  key(SDL_SCANCODE_RETURN);
  key(SDL_SCANCODE_ESCAPE);
  driver.click("Cancel");
  EXPECT_EQ(screen.selected, 2u);
  EXPECT_EQ(intents.size(), 1u);

  screen.entering = false;  // as a disconnection does
  screen.error = "Connection lost.";
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Connection lost."));
  // The selection was still 2, so a change to 0 shows that the list takes clicks again once
  // entering is cleared.
  driver.click(row(0));
  EXPECT_EQ(screen.selected, 0u);
}

TEST_F(CharactersWindow, EscapeOrCancelGoBackToLogin) {
  driver.frame(2);
  key(SDL_SCANCODE_ESCAPE);
  driver.click("Cancel");
  // The panel stays up after Escape because nobody acts on the intent, which is why Cancel can add
  // a second one.
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::BackToLogin{}, intent::BackToLogin{}}));
}

TEST_F(CharactersWindow, LoginAndEnterSendTheSelectedRow) {
  driver.frame(2);
  // A new screen starts with row 0 selected, so one step down selects row 1.
  key(SDL_SCANCODE_DOWN);
  EXPECT_EQ(screen.selected, 1u);
  driver.click("Login");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::SelectCharacter{1}}));
  // The panel ignores keys while entering is set, so the flag is cleared by hand before Enter is
  // tried.
  screen.entering = false;
  key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(intents.back(), UiIntent{intent::SelectCharacter{1}});
  EXPECT_EQ(intents.size(), 2u);
}

TEST_F(CharactersWindow, ServerTextIsShownLiterallyAndItsRowSelects) {
  // Used as a format, the percent signs would be read as conversions; used as a plain label, the
  // text from "##" on would not be displayed.
  screen = new_character_screen(window_entries({"Ann", "%s %n ##x"}));
  screen.characters[1].world = "%d ##w";
  // With two characters only 0 and 1 are valid, so drawing has to cope with a selection past the
  // end until a click replaces it.
  screen.selected = 9;  // never indexed
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("%s %n ##x"));
  EXPECT_TRUE(driver.has_widget("%d ##w"));
  driver.click(row(1));
  EXPECT_EQ(screen.selected, 1u);
}

TEST_F(CharactersWindow, RowsShowTheirSecondLine) {
  screen.characters[0].details = window_details("Knight", 8);
  // Both rows have level 8, so the two texts differ by vocation alone, and "None" has to come out
  // as "No vocation".
  screen.characters[1].details = window_details("None", 8);
  driver.frame(2);
  EXPECT_TRUE(driver.has_widget("Knight level 8"));
  EXPECT_TRUE(driver.has_widget("No vocation level 8"));
  EXPECT_TRUE(driver.has_widget("Zoruvi"));
}

// Reuses the panel's body, which shows the form as soon as create_form holds a value. SetUp runs
// no frame, so a test can still fill in fields before it calls start().
class CreationForm : public CharactersWindow {
 protected:
  void SetUp() override {
    CharactersWindow::SetUp();
    screen.create_form = new_create_character_form(77);
  }
  // The first frames, once the test has filled the form: while the name field is being edited
  // the toolkit keeps its own copy of the text.
  void start() { driver.frame(2); }
};

TEST_F(CreationForm, EscapeTogetherWithCreateClosesAndSendsNothing) {
  start();
  const ImVec2 at = driver.widget("Create character").centre();
  driver.move_pointer(at.x, at.y);
  driver.frame();
  driver.pointer_down();
  driver.frame();
  driver.pointer_up();
  // The release that would activate the button and the Escape reach the same frame, and closing
  // has to win over sending.
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  EXPECT_FALSE(screen.create_form.has_value());
  EXPECT_TRUE(intents.empty());
}

TEST_F(CreationForm, CreateSendsTheUntrimmedNameAndSex) {
  start();
  // No click on the name field is needed first: the form gives it the keyboard when it opens.
  driver.type_text("  Ann  ");
  driver.frame();
  // The form starts with sex 1 and this button sets 0, so the intent below proves that the choice
  // was taken over.
  driver.click("Female");
  driver.click("Create character");
  EXPECT_EQ(intents, (std::vector<UiIntent>{intent::CreateCharacter{0, "  Ann  "}}));
  ASSERT_TRUE(screen.create_form.has_value());
  EXPECT_TRUE(screen.create_form->creating);
  driver.frame();
  EXPECT_TRUE(driver.has_widget("Creating..."));
}

TEST_F(CreationForm, WhileCreatingNothingReacts) {
  screen.create_form->creating = true;
  screen.create_form->name = "Ann";
  start();
  driver.click("Back");
  driver.click("Suggest name");
  driver.click("Female");
  driver.press_key(SDL_SCANCODE_ESCAPE);
  driver.frame();
  ASSERT_TRUE(screen.create_form.has_value());
  EXPECT_EQ(screen.create_form->name, "Ann");
  EXPECT_EQ(screen.create_form->sex, 1);
  // An unchanged seed shows that the suggestion button did not run, which the name alone would
  // show less directly.
  EXPECT_EQ(screen.create_form->seed, 77u);
  EXPECT_TRUE(intents.empty());
}

TEST_F(CreationForm, TheNameTakes25CodePoints) {
  std::string letters;
  start();
  for (int i = 0; i < 26; ++i) {
    letters += "\xC3\xA9";  // é
    driver.type_text("\xC3\xA9");
  }
  driver.frame();
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame(2);
  // Each letter takes two bytes, so 26 typed letters make 52 bytes and the 25 that fit make 50. A
  // limit counted in bytes would stop far earlier.
  EXPECT_EQ(screen.create_form->name, letters.substr(0, 50));
}

TEST(CreationFormName, TextReplacingTheSelectedNameCountsOnlyWhatIsLeft) {
  // Ctrl+A, then a paste or typing over the selection in one frame: the limit counts the letters
  // that stay, not the ones being replaced.
  struct Case {
    const char* what;
    std::string name;
    bool paste;
    std::string text;
    std::string expected;
  };
  // The long name has 23 letters. If they still counted against the limit of 25, only two letters
  // of "Ann Smith" would fit; the 30 letters pasted over "Ann" must be cut to 25, not to 22.
  const std::vector<Case> cases = {
      {"paste over a long name", "Zephimir Thunderwhisper", true, "Ann Smith", "Ann Smith"},
      {"paste over a short name", "Ann", true, std::string(30, 'x'), std::string(25, 'x')},
      {"typing over a long name", "Zephimir Thunderwhisper", false, "Bo Dan", "Bo Dan"},
  };
  const ui::KeyModifiers ctrl{.ctrl = true};
  for (const auto& c : cases) {
    // A fresh driver for each case keeps focus, selection and clipboard from carrying over to the
    // next.
    test::UiDriver driver{1280.0f, 800.0f};
    CharacterScreen screen = new_character_screen({});
    std::vector<UiIntent> intents;
    screen.create_form = new_create_character_form(77);
    screen.create_form->name = c.name;
    driver.set_body([&] { draw_characters_window(screen, driver.fonts(), intents); });
    driver.frame(2);
    driver.key_down(SDL_SCANCODE_LCTRL, ctrl);
    driver.press_key(SDL_SCANCODE_A, ctrl);
    driver.key_up(SDL_SCANCODE_LCTRL);
    // The selection is made in this frame, before the replacing text arrives.
    driver.frame();
    if (c.paste) {
      driver.clipboard = c.text;
      driver.key_down(SDL_SCANCODE_LCTRL, ctrl);
      driver.press_key(SDL_SCANCODE_V, ctrl);
      driver.key_up(SDL_SCANCODE_LCTRL);
    } else {
      driver.type_text(c.text);
    }
    driver.frame(2);
    EXPECT_EQ(screen.create_form->name, c.expected) << c.what;
  }
}

TEST_F(CreationForm, ASuggestionClearsTheErrorTypingDoesNot) {
  screen.create_form->error = "Name taken.";
  start();
  driver.type_text("x");
  driver.frame();
  EXPECT_EQ(screen.create_form->error, "Name taken.");
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame();
  driver.click("Suggest name");
  EXPECT_FALSE(screen.create_form->error.has_value());
  EXPECT_NE(screen.create_form->seed, 77u);
  EXPECT_TRUE(driver.has_widget("The character starts at level 1, with no vocation, in Ashvale."));
}

// Needs no driver, as opening the form only changes the screen state. The expected name is tied to
// seed 0, so a change to how names are generated changes it too.
TEST(OpenCreateCharacterForm, FillsInTheFirstSuggestionOfTheSeed) {
  CharacterScreen screen = new_character_screen({});
  open_create_character_form(screen, 0);
  ASSERT_TRUE(screen.create_form.has_value());
  EXPECT_EQ(screen.create_form->name, "Faelan Stonefoot");
  EXPECT_EQ(screen.create_form->sex, 1);
  EXPECT_FALSE(screen.create_form->creating || screen.create_form->focused_once || screen.create_form->error);
}

}  // namespace
}  // namespace kavra::app
