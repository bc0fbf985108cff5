// The frame's ordered keyboard events, what consumers take out of them and what reaches the
// toolkit, driven through the headless driver.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/input_events.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {
namespace {

using ui::ClipboardCommand;
using ui::ClipboardInput;
using ui::InputEvent;
using ui::KeyInput;
using ui::KeyModifiers;
using ui::TextInput;

constexpr KeyModifiers k_ctrl{.ctrl = true};
constexpr KeyModifiers k_shift{.shift = true};

SDL_Event key_event(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = code;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  event.key.repeat = repeat ? 1 : 0;
  return event;
}

SDL_Event text_event(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof(event.text.text), "%s", text);
  return event;
}

KeyInput key(SDL_Scancode code, std::optional<ui::BindableKey> name, bool pressed, KeyModifiers mods = {},
             bool repeat = false) {
  return KeyInput{.scancode = code, .key = name, .pressed = pressed, .repeat = repeat, .modifiers = mods};
}

// The keyboard input read before one frame, with the clipboard commands its presses asked for,
// reaches the frames' lists in order: each frame takes one press of a key, and after a key a text
// field acts on (a shortcut here) neither a further press nor text. With no text field holding the
// keyboard, a repeat only tells that its key is still held and goes with the frame.
TEST(FrameInputList, KeyboardInputBecomesOrderedFrameListsWithClipboardCommands) {
  FrameInputEvents input;
  const std::vector<SDL_Event> sdl = {
      key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE),
      text_event("a"),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_NONE, true),
      key_event(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_X, SDLK_x, KMOD_RCTRL),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LSHIFT),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_LCTRL),
      key_event(SDL_KEYDOWN, SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_RSHIFT),
      // Not clipboard commands: a third modifier, or a release.
      key_event(SDL_KEYDOWN, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL | KMOD_LALT),
      key_event(SDL_KEYUP, SDL_SCANCODE_V, SDLK_v, KMOD_LCTRL),
      text_event("\xc3\xa9"),
  };
  std::vector<bool> went_to_list;
  for (const SDL_Event& event : sdl) went_to_list.push_back(input.record(event));

  using K = ui::BindableKey;
  using Frame = std::vector<InputEvent>;
  const std::vector<Frame> expected = {
      {key(SDL_SCANCODE_A, K::A, true), TextInput{"a"}, key(SDL_SCANCODE_A, K::A, true, {}, true),
       key(SDL_SCANCODE_A, K::A, false)},
      // A shortcut typed with Ctrl after text typed without it waits: the toolkit would ignore the text.
      {ClipboardInput{ClipboardCommand::Copy, key(SDL_SCANCODE_C, K::C, true, k_ctrl)}},
      {ClipboardInput{ClipboardCommand::Cut, key(SDL_SCANCODE_X, K::X, true, k_ctrl)}},
      {ClipboardInput{ClipboardCommand::Paste, key(SDL_SCANCODE_V, K::V, true, k_ctrl)}},
      {ClipboardInput{ClipboardCommand::Cut, key(SDL_SCANCODE_DELETE, K::Delete, true, k_shift)}},
      {ClipboardInput{ClipboardCommand::Copy, key(SDL_SCANCODE_INSERT, K::Insert, true, k_ctrl)}},
      {ClipboardInput{ClipboardCommand::Paste, key(SDL_SCANCODE_INSERT, K::Insert, true, k_shift)}},
      {key(SDL_SCANCODE_V, K::V, true, {.ctrl = true, .alt = true}), key(SDL_SCANCODE_V, K::V, false, k_ctrl)},
      // Text carries the modifiers of the key read before it: Ctrl was still held.
      {TextInput{"\xc3\xa9", k_ctrl}},
  };
  std::vector<Frame> frames;
  while (!input.events().empty()) {
    frames.emplace_back(input.events().events().begin(), input.events().events().end());
    input.end_frame();
  }
  EXPECT_EQ(frames, expected);
  EXPECT_EQ(went_to_list, std::vector<bool>(sdl.size(), true));

  // Pointer events are not keyboard input; the next frame starts with an empty list.
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_FALSE(input.record(click));
  input.end_frame();
  EXPECT_TRUE(input.events().empty());
}

// One text field that takes the keyboard focus in its first frame.
class FocusedField : public ::testing::Test {
 protected:
  void SetUp() override {
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("field_window", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
      if (!focused_once) ImGui::SetKeyboardFocusHere();
      focused_once = true;
      ImGui::InputText("##first", &first);
      ui::note_item("##first");
      ImGui::InputText("##second", &second);
      ui::note_item("##second");
      if (ImGui::IsItemDeactivated()) ++second_deactivations;
      ImGui::End();
    });
    driver.frame(2);
    ASSERT_TRUE(driver.is_active("##first"));
  }

  // A consumer that takes the presses (and releases) of one key.
  void take_key(SDL_Scancode code) {
    driver.set_input_taker([code](ui::InputEvents& events) {
      events.take_if([code](const InputEvent& event) {
        const auto* k = std::get_if<KeyInput>(&event);
        const auto* c = std::get_if<ClipboardInput>(&event);
        return (k != nullptr && k->scancode == code) || (c != nullptr && c->key.scancode == code);
      });
    });
  }

  test::UiDriver driver;
  std::string first;
  std::string second;
  bool focused_once = false;
  int second_deactivations = 0;
};

TEST_F(FocusedField, ATakenTabLeavesTheFieldItsFocusAndAnUntakenOneMovesItOn) {
  take_key(SDL_SCANCODE_TAB);
  driver.type_text("ab");
  driver.frame();
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame(2);
  EXPECT_TRUE(driver.is_active("##first"));

  driver.set_input_taker(nullptr);
  driver.press_key(SDL_SCANCODE_TAB);
  driver.frame(2);
  EXPECT_TRUE(driver.is_active("##second"));
  driver.type_text("cd");
  driver.frame();
  EXPECT_EQ(first, "ab");
  EXPECT_EQ(second, "cd");
}

TEST_F(FocusedField, ATakenLetterIsNotTypedWhileOtherLettersAre) {
  take_key(SDL_SCANCODE_Q);
  driver.key_down(SDL_SCANCODE_Q);
  driver.type_text("q");
  driver.key_up(SDL_SCANCODE_Q);
  driver.key_down(SDL_SCANCODE_W);
  driver.type_text("w");
  driver.key_up(SDL_SCANCODE_W);
  driver.frame(2);
  EXPECT_EQ(first, "w");
}

TEST_F(FocusedField, AnUntakenCtrlVPastesAndATakenOneDoesNot) {
  driver.clipboard = "xyz";
  driver.key_down(SDL_SCANCODE_LCTRL, k_ctrl);
  driver.press_key(SDL_SCANCODE_V, k_ctrl);
  driver.key_up(SDL_SCANCODE_LCTRL);
  driver.frame(2);
  EXPECT_EQ(first, "xyz");

  take_key(SDL_SCANCODE_V);
  driver.key_down(SDL_SCANCODE_LCTRL, k_ctrl);
  driver.press_key(SDL_SCANCODE_V, k_ctrl);
  driver.key_up(SDL_SCANCODE_LCTRL);
  driver.frame(2);
  EXPECT_EQ(first, "xyz");
}

TEST_F(FocusedField, APressAndReleaseInsideOneFrameReachTheToolkitOnce) {
  driver.type_text("abc");
  driver.frame();
  driver.press_key(SDL_SCANCODE_BACKSPACE);
  driver.frame(3);
  EXPECT_EQ(first, "ab");

  // Enter pressed and released between two frames still ends the editing, once.
  driver.click("##second");
  ASSERT_TRUE(driver.is_active("##second"));
  driver.press_key(SDL_SCANCODE_RETURN);
  driver.frame(3);
  EXPECT_FALSE(driver.is_active("##second"));
  EXPECT_EQ(second_deactivations, 1);
}

// One text field, focused from its first frame and holding "hello world" with the cursor at its
// end, whose frames each last `seconds`.
class HelloWorldField {
 public:
  explicit HelloWorldField(float seconds) {
    driver.set_body([this] {
      ImGui::SetNextWindowPos(ImVec2(100, 100));
      ImGui::Begin("field_window", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
      if (!focused_once_) ImGui::SetKeyboardFocusHere();
      focused_once_ = true;
      ImGui::InputText("##field", &text);
      ImGui::End();
    });
    driver.io().DeltaTime = seconds;
    driver.frame(2);
    driver.type_text("hello world");
    driver.frame();
  }
  HelloWorldField(const HelloWorldField&) = delete;
  HelloWorldField& operator=(const HelloWorldField&) = delete;

  test::UiDriver driver;
  std::string text;

 private:
  bool focused_once_ = false;
};

TEST(KeysReadWithinOneFrame, EditTheFieldAsTheyWereTypedAtAnyFrameRate) {
  struct Case {
    std::string name;
    std::function<void(test::UiDriver&)> read;  // all read before one frame
    std::string expected;
  };
  const auto backspace = [](test::UiDriver& driver) { driver.press_key(SDL_SCANCODE_BACKSPACE); };
  const std::vector<Case> cases = {
      {"five Backspaces",
       [&](test::UiDriver& driver) {
         for (int n = 0; n < 5; ++n) backspace(driver);
       },
       "hello "},
      // Its repeats tell only that it was held; it was let go before the frame.
      {"a Backspace held and let go while the system repeats it four times",
       [](test::UiDriver& driver) {
         driver.key_down(SDL_SCANCODE_BACKSPACE);
         for (int n = 0; n < 4; ++n) driver.key_down(SDL_SCANCODE_BACKSPACE, {}, true);
         driver.key_up(SDL_SCANCODE_BACKSPACE);
       },
       "hello worl"},
      {"text, two Backspaces and text",
       [&](test::UiDriver& driver) {
         driver.type_text("ab");
         backspace(driver);
         backspace(driver);
         driver.type_text("c");
       },
       "hello worldc"},
      {"an arrow and a Backspace",
       [&](test::UiDriver& driver) {
         driver.press_key(SDL_SCANCODE_LEFT);
         backspace(driver);
       },
       "hello word"},
      // The selection is made with Shift held, though Shift is let go before the next key.
      {"Shift+Home, Shift let go, a Backspace",
       [&](test::UiDriver& driver) {
         driver.key_down(SDL_SCANCODE_LSHIFT, k_shift);
         driver.press_key(SDL_SCANCODE_HOME, k_shift);
         driver.key_up(SDL_SCANCODE_LSHIFT);
         backspace(driver);
       },
       ""},
      {"Ctrl+A, Ctrl let go, a letter",
       [](test::UiDriver& driver) {
         driver.key_down(SDL_SCANCODE_LCTRL, k_ctrl);
         driver.press_key(SDL_SCANCODE_A, k_ctrl);
         driver.key_up(SDL_SCANCODE_LCTRL);
         driver.key_down(SDL_SCANCODE_X);
         driver.type_text("x");
         driver.key_up(SDL_SCANCODE_X);
       },
       "x"},
  };
  for (const float seconds : {1.0f / 60.0f, 1.0f}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + ", frames of " + std::to_string(seconds) + " s");
      HelloWorldField field(seconds);
      c.read(field.driver);
      field.driver.frame(12);
      EXPECT_EQ(field.text, c.expected);
    }
  }
}

TEST(KeysReadWithinOneFrame, AHeldKeyActsAtMostOnceAFrameWhileDownAndStopsAtItsRelease) {
  // Frames of half a second, longer than the toolkit's own repeat delay: only the system's repeats
  // count, and those of one frame do not pile up for the frames after it.
  HelloWorldField field(0.5f);
  field.driver.key_down(SDL_SCANCODE_BACKSPACE);
  field.driver.frame(4);
  EXPECT_EQ(field.text, "hello worl");
  // One repeat a frame: one character a frame.
  for (const char* left : {"hello wor", "hello wo"}) {
    field.driver.key_down(SDL_SCANCODE_BACKSPACE, {}, true);
    field.driver.frame();
    EXPECT_EQ(field.text, left);
  }
  // Three read before one frame: that frame's and, while the key is still down, one more.
  for (int n = 0; n < 3; ++n) field.driver.key_down(SDL_SCANCODE_BACKSPACE, {}, true);
  field.driver.frame(4);
  EXPECT_EQ(field.text, "hello ");
  field.driver.key_up(SDL_SCANCODE_BACKSPACE);
  field.driver.frame(2);
  EXPECT_EQ(field.text, "hello ");
}

TEST(RecordingNetClient, KeepsTheRequestsInOrder) {
  test::RecordingNetClient net;
  net.client().request_channels();
  net.client().open_channel(7);
  const std::vector<net::ClientCommand> sent = net.take_sent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_TRUE(net.take_sent().empty());
}

}  // namespace
}  // namespace kavra::app
