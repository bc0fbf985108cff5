// The text window: its header, the byte limit of a writable text, and its outcomes, driven through
// the headless toolkit driver the way a frame runs it (window and answer in the UI pass, the
// server's events after it).
#include "app/cyclopedia/text_window.hpp"

#include <SDL_scancode.h>
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/app/commerce/trade_sent.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// [SECTION] Header and limits

TEST(TextWindowHeader, NamesTheWriterAndDateAndSaysWhatTheWindowIsFor) {
  // An empty text to read gives "It is empty." even when a writer and date are known. An empty
  // writable text gets only the invitation to write, while a filled one gets it as an extra last
  // line. The date follows "on" on the writer's closing line, or stands on a line of its own when
  // there is no writer.
  struct Case {
    bool writable;
    const char* text;
    const char* writer;
    const char* date;
    const char* header;
  };
  for (const Case c : {
           Case{false, "Hello", "Wenna", "12 Mar", "You read the following, written by\nWenna\non 12 Mar."},
           Case{false, "Hello", "Wenna", "", "You read the following, written by\nWenna."},
           Case{false, "Hello", "", "12 Mar", "You read the following, written on\n12 Mar."},
           Case{false, "Hello", "", "", "You read the following."},
           Case{false, "", "", "", "It is empty."},
           Case{false, "", "Wenna", "12 Mar", "It is empty."},
           Case{true, "", "", "", "You can enter new text."},
           Case{true, "Hello", "Wenna", "", "You read the following, written by\nWenna.\nYou can enter new text."},
       }) {
    const TextWindowState state = open_text_window(9, 2818, 100, c.writable, c.text, c.writer, c.date);
    EXPECT_EQ(state.header, c.header) << c.writable << " '" << c.text << "' '" << c.writer << "' '" << c.date << "'";
    EXPECT_EQ(state.text, c.text);
    // The text is kept twice: one copy is edited, the other stays as received so that OK can tell
    // whether anything changed.
    EXPECT_EQ(state.initial_text, c.text);
    EXPECT_EQ(state.focus_pending, c.writable);
  }
}

TEST(TextWindowLimit, IsOneBelowTheMaximumLength) {
  // A maximum of 0 must give 0 as well; taking one from it without a check would wrap to a huge
  // limit.
  for (const auto& [max_length, limit] :
       std::vector<std::pair<std::uint16_t, std::size_t>>{{0, 0}, {1, 0}, {2, 1}, {101, 100}, {65535, 65534}}) {
    EXPECT_EQ(text_length_limit(max_length), limit) << max_length;
  }
}

TEST(TextWindowEvents, ARequestOpensOrReplacesAWindowAndEnteringTheWorldDropsIt) {
  std::optional<TextWindowState> window;
  apply_text_window_event(window, net::ev::TextWindow{"Old", "", "", 4, 2818, 50, true});
  ASSERT_TRUE(window);
  // An unsent edit must not survive the next request, which replaces the text along with the id.
  window->text = "edited";
  apply_text_window_event(window, net::ev::TextWindow{"New", "", "", 5, 2819, 50, false});
  ASSERT_TRUE(window);
  EXPECT_EQ(window->window_id, 5u);
  EXPECT_EQ(window->text, "New");
  EXPECT_FALSE(window->writable);
  apply_text_window_event(window, net::ev::EnteredWorld{});
  EXPECT_FALSE(window);
}

// [SECTION] The window

class TextWindowUi : public ::testing::Test {
 protected:
  // The outcome is acted on in the same frame, after drawing has ended, because acting on it can
  // empty the optional that holds the window. Later frames then skip the drawing.
  void SetUp() override {
    driver.set_body([this] {
      if (window) {
        const TextWindowOutcome outcome = draw_text_window(*window, std::nullopt);
        outcomes.push_back(outcome);
        act_on_text_window(outcome, window, net.client());
      }
    });
  }

  void open(std::string text, std::uint16_t max_length, bool writable = true) {
    window = open_text_window(77, 2818, max_length, writable, std::move(text), "", "");
    driver.frame(2);
  }

  // The toolkit's own close button in the title bar.
  void click_title_close() {
    // The toolkit hashes a name from its "###" on, so this finds the window under either title.
    const ImGuiWindow* shown = ImGui::FindWindowByName("###text_window");
    ASSERT_NE(shown, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImRect bar = shown->TitleBarRect();
    const float font = ImGui::GetFontSize();
    // Aims at the middle of a square button one font size wide, set in from the bar's right end by
    // the frame padding. With the bar ending at 400, a padding of 4 and a font of 13, x is 400 - 4
    // - 6.5 = 389.5.
    driver.move_pointer(bar.Max.x - style.FramePadding.x - font * 0.5f, bar.Min.y + style.FramePadding.y + font * 0.5f);
    driver.frame();
    driver.pointer_down();
    driver.frame();
    driver.pointer_up();
    driver.frame();
  }

  void paste(std::string text) {
    driver.clipboard = std::move(text);
    driver.press_key(SDL_SCANCODE_V, {.ctrl = true});
    driver.frame(2);
  }

  test::UiDriver driver;
  test::RecordingNetClient net;
  std::optional<TextWindowState> window;
  std::vector<TextWindowOutcome> outcomes;
};

TEST_F(TextWindowUi, TitleSaysWhetherTheTextCanBeEditedUnderOneWindowId) {
  open("Hello", 50, false);
  const ImGuiWindow* shown = ImGui::FindWindowByName("###text_window");
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->Name, "Show Text###text_window");
  EXPECT_FALSE(driver.has_widget("Cancel"));
}

TEST_F(TextWindowUi, AWritableWindowIsEditTextWithItsCounter) {
  open("", 50);
  const ImGuiWindow* shown = ImGui::FindWindowByName("###text_window");
  ASSERT_NE(shown, nullptr);
  EXPECT_STREQ(shown->Name, "Edit Text###text_window");
  EXPECT_TRUE(driver.has_widget("Cancel"));
  EXPECT_TRUE(driver.has_widget("0/49"));
}

TEST_F(TextWindowUi, TypingCountsBytesAndStopsAtTheLimit) {
  open("", 1);
  EXPECT_TRUE(driver.is_active("text_window_text"));
  driver.type_text("abc");
  driver.frame(2);
  EXPECT_EQ(window->text, "");
  EXPECT_TRUE(driver.has_widget("0/0"));

  // The limit is 10 bytes, not characters: three two-byte letters count as 6.
  open("", 11);
  driver.type_text("\xC3\xA9\xC3\xA9\xC3\xA9");
  driver.frame(2);
  EXPECT_EQ(window->text, "\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_TRUE(driver.has_widget("6/10"));
}

TEST_F(TextWindowUi, PastingKeepsWhatFitsAndDropsTheRest) {
  struct Case {
    const char* start;
    const char* pasted;
    const char* result;
  };
  // The limit is 10 bytes, and a paste stops at the first character that does not fit whole. After
  // nine bytes, "x" fits and the two-byte letter behind it is dropped. With that letter first
  // nothing goes in, not even the "x" after it, which would have fitted.
  for (const Case c : {Case{"12345678", "abcde", "12345678ab"}, Case{"123456789", "x\xC3\xA9", "123456789x"},
                       Case{"123456789", "\xC3\xA9x", "123456789"},
                       // A three-byte character does not fit in two.
                       Case{"12345678", "\xE2\x82\xAC", "12345678"}, Case{"1234567890", "a", "1234567890"}}) {
    open(c.start, 11);
    // The field takes the focus with its caret at the start; move it to the end first.
    driver.press_key(SDL_SCANCODE_END, {.ctrl = true});
    driver.frame();
    paste(c.pasted);
    EXPECT_EQ(window->text, c.result) << c.start << " + " << c.pasted;
  }
}

TEST_F(TextWindowUi, TypingOrPastingOverASelectionFreesItsBytesFirst) {
  struct Case {
    const char* start;
    std::uint16_t max_length;
    bool paste;
    const char* inserted;
    const char* result;
  };
  // Declared outside the table because its case keeps only a pointer into this string.
  const std::string long_text(300, 'w');
  for (const Case c :
       {Case{"0123456789", 11, false, "ab", "ab"}, Case{"0123456789", 11, true, "abcdefghijkl", "abcdefghij"},
        Case{"0123456789", 11, true, "abcdefghi\xC3\xA9", "abcdefghi"},
        Case{long_text.c_str(), 101, true, "xyz", "xyz"}}) {
    open(c.start, c.max_length);
    driver.press_key(SDL_SCANCODE_A, {.ctrl = true});
    driver.frame();
    // Ctrl must be up before typing, since the toolkit's text field ignores characters while it is
    // held.
    driver.key_up(SDL_SCANCODE_LCTRL);
    driver.frame();
    if (c.paste) {
      paste(c.inserted);
    } else {
      driver.type_text(c.inserted);
      driver.frame(2);
    }
    EXPECT_EQ(window->text, c.result) << c.start << " <- " << c.inserted;
  }
}

TEST_F(TextWindowUi, ASecondRequestReplacesTheWindowBeingEditedAndNothingIsSent) {
  open("Old", 50);
  driver.type_text("x");
  driver.frame();
  ASSERT_EQ(window->text, "xOld");
  // The field is still active here, and the toolkit edits an active field in a buffer of its own.
  // Typing "y" afterwards shows that the buffer was replaced too: a stale one would bring "xOld"
  // back.
  apply_text_window_event(window, net::ev::TextWindow{"New", "", "", 78, 2818, 50, true});
  driver.frame(2);
  EXPECT_EQ(window->window_id, 78u);
  EXPECT_EQ(window->text, "New");
  driver.type_text("y");
  driver.frame();
  EXPECT_EQ(window->text, "yNew");
  EXPECT_TRUE(sent_messages(net).empty());
}

TEST_F(TextWindowUi, AServerTextOverTheLimitStaysWhole) {
  const std::string long_text(300, 'w');
  open(long_text, 101);
  // Text already past the limit is not cut, but nothing can be added to it.
  driver.type_text("more");
  driver.frame(2);
  EXPECT_EQ(window->text, long_text);
  EXPECT_TRUE(driver.has_widget("300/100"));
}

TEST_F(TextWindowUi, OkSendsAChangedTextOnlyAndEveryOtherWayOutSendsNothing) {
  // OK on a changed text writes it with the request's window id.
  open("Note", 50);
  driver.type_text("s!");
  driver.frame();
  ASSERT_EQ(window->text, "s!Note");
  driver.click("OK");
  EXPECT_FALSE(window);
  // After the first byte come the window id 77 in four bytes and the text length 6 in two, both
  // lowest byte first, then the text without a terminator.
  std::vector<std::uint8_t> expected = {0x89, 77, 0, 0, 0, 6, 0};
  for (const char ch : std::string("s!Note")) expected.push_back(static_cast<std::uint8_t>(ch));
  // The loop below expects no messages at all, so it relies on this call having taken the sent one
  // out of the record.
  EXPECT_EQ(sent_messages(net), (Messages{expected}));

  enum class Way { OkUnchanged, OkEditedBack, OkReadOnly, Cancel, Escape, TitleClose };
  for (const Way way :
       {Way::OkUnchanged, Way::OkEditedBack, Way::OkReadOnly, Way::Cancel, Way::Escape, Way::TitleClose}) {
    open("Note", 50, way != Way::OkReadOnly);
    // Typing first makes Cancel, Escape and the title button discard a real edit. In the read-only
    // window the same key must change nothing.
    if (way != Way::OkUnchanged) {
      driver.type_text("x");
      driver.frame();
    }
    switch (way) {
      case Way::OkUnchanged:
      case Way::OkReadOnly:
        driver.click("OK");
        break;
      // Backspace removes the typed "x" and restores "Note". OK must then send nothing, so a
      // change is judged by comparing texts, not by whether a key was pressed.
      case Way::OkEditedBack:
        driver.press_key(SDL_SCANCODE_BACKSPACE);
        driver.frame();
        driver.click("OK");
        break;
      case Way::Cancel:
        driver.click("Cancel");
        break;
      case Way::Escape:
        ASSERT_TRUE(driver.is_active("text_window_text"));
        driver.press_key(SDL_SCANCODE_ESCAPE);
        driver.frame();
        break;
      case Way::TitleClose:
        click_title_close();
        break;
    }
    EXPECT_FALSE(window) << static_cast<int>(way);
    EXPECT_TRUE(sent_messages(net).empty()) << static_cast<int>(way);
  }
}

}  // namespace
}  // namespace kavra::app
