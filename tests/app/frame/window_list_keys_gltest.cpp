// Ctrl+Tab and Ctrl+Shift+Tab held while the chat line holds the keyboard, through whole frames of
// the program fed SDL events: unbound (as they are by default) they do nothing, so the toolkit's own
// list of windows never opens, no window is drawn that was not drawn before, no window changes its
// place in the order and the letters typed after them land in the line; bound to "Next channel" and
// "Previous channel", they select the next or the previous tab of the chat and nothing else.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell/app_state.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/ui_read_back.hpp"
#include "ui/keybindings.hpp"

namespace kavra::app {
namespace {

struct TabChord {
  const char* name;
  bool shift;
  // The chat action the row binds the chord to, or none to leave it unbound.
  std::optional<ui::KeyAction> bound;
};

void PrintTo(const TabChord& chord, std::ostream* out) { *out << chord.name; }

// What the toolkit shows of its windows: the names of those drawn in the last frame, back to front,
// and the order in which it hands them the keyboard.
struct WindowsShown {
  std::vector<std::string> drawn;
  std::vector<std::string> focus_order;
  friend bool operator==(const WindowsShown&, const WindowsShown&) = default;
};

std::ostream& operator<<(std::ostream& out, const WindowsShown& shown) {
  out << "drawn:";
  for (const std::string& name : shown.drawn) out << " \"" << name << "\"";
  out << "; focus order:";
  for (const std::string& name : shown.focus_order) out << " \"" << name << "\"";
  return out;
}

class WindowListKeys : public testing::SessionAppGlTest, public ::testing::WithParamInterface<TabChord> {
 protected:
  static constexpr int k_width = 1280;
  static constexpr int k_height = 720;

  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), k_width, k_height));
    app().character_name = "Ana";
    // The caret stays lit, so that two frames of the same state draw the same pixels.
    ImGui::SetCurrentContext(app().ui_context->imgui);
    ImGui::GetIO().ConfigInputTextCursorBlink = false;
  }

  ImGuiContext& toolkit() {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    return *ImGui::GetCurrentContext();
  }

  WindowsShown windows_shown() {
    const ImGuiContext& g = toolkit();
    WindowsShown shown;
    for (const ImGuiWindow* window : g.Windows) {
      if (window->Active && !window->Hidden) shown.drawn.emplace_back(window->Name);
    }
    for (const ImGuiWindow* window : g.WindowsFocusOrder) shown.focus_order.emplace_back(window->Name);
    return shown;
  }

  std::vector<std::uint8_t> drawn_pixels() { return testing::read_back_ui(gpu_, app(), k_width, k_height); }

  // The toolkit is not choosing a window of its own accord, and nothing of its list is drawn.
  void expect_no_window_list() {
    const ImGuiContext& g = toolkit();
    EXPECT_EQ(g.NavWindowingTarget, nullptr) << "the toolkit's list of windows is open";
    EXPECT_EQ(g.NavWindowingTargetAnim, nullptr) << "the toolkit highlights a window of its list";
  }

  bool line_holds_keyboard() { return active("chat_draft"); }
};

TEST_P(WindowListKeys, a_tab_with_ctrl_does_what_the_bindings_say_and_nothing_else) {
  const TabChord& chord = GetParam();
  if (chord.bound) {
    const ui::KeyCombo combo{.ctrl = true, .alt = false, .shift = chord.shift, .key = ui::BindableKey::Tab};
    ui::assign_key_binding(hud().key_bindings, *chord.bound, 0, combo);
  }
  const ui::ChatState& chat = hud().chat_state;
  const std::size_t shown_tabs = chat.tabs.size() + 2;
  ASSERT_EQ(chat.selected_tab, 0u);

  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(2);
  ASSERT_TRUE(chat.chat_on);
  driver().type_text("hello");
  driver().frame(7);
  ASSERT_EQ(chat.draft, "hello");
  ASSERT_TRUE(line_holds_keyboard());
  const WindowsShown before = windows_shown();
  const std::vector<std::uint8_t> pixels_before = chord.bound ? std::vector<std::uint8_t>() : drawn_pixels();

  // Ctrl (and Shift) held, Tab pressed and held: the system repeats it a few frames long.
  const ui::KeyModifiers held{.ctrl = true, .shift = chord.shift};
  driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
  if (chord.shift) driver().key_down(SDL_SCANCODE_LSHIFT, held);
  driver().key_down(SDL_SCANCODE_TAB, held);
  driver().frame(2);
  for (int repeat = 0; repeat < 4; ++repeat) {
    driver().key_down(SDL_SCANCODE_TAB, held, true);
    driver().frame(2);
    expect_no_window_list();
    EXPECT_EQ(windows_shown(), before) << "while Ctrl+Tab is held";
    EXPECT_TRUE(line_holds_keyboard());
  }
  if (!chord.bound) EXPECT_TRUE(drawn_pixels() == pixels_before) << "Ctrl+Tab held draws something new";
  driver().key_up(SDL_SCANCODE_TAB, held);
  if (chord.shift) driver().key_up(SDL_SCANCODE_LSHIFT, {.ctrl = true});
  driver().key_up(SDL_SCANCODE_LCTRL);
  driver().frame(3);

  expect_no_window_list();
  EXPECT_EQ(windows_shown(), before) << "once Ctrl is let go";
  EXPECT_TRUE(line_holds_keyboard()) << "the line keeps the keyboard";
  driver().type_text("abc");
  driver().frame(5);
  EXPECT_EQ(chat.draft, "helloabc") << "the letters typed after the chord land in the line";
  EXPECT_TRUE(sent().empty());

  std::size_t expected_tab = 0;
  if (chord.bound == ui::KeyAction::NextChannel) expected_tab = 1;
  if (chord.bound == ui::KeyAction::PreviousChannel) expected_tab = shown_tabs - 1;
  EXPECT_EQ(chat.selected_tab, expected_tab) << "the chord selects the tab its binding says, once";
}

INSTANTIATE_TEST_SUITE_P(
    WindowListKeys, WindowListKeys,
    ::testing::Values(TabChord{"ctrl_tab_unbound", false, std::nullopt},
                      TabChord{"ctrl_shift_tab_unbound", true, std::nullopt},
                      TabChord{"ctrl_tab_bound_to_next_channel", false, ui::KeyAction::NextChannel},
                      TabChord{"ctrl_shift_tab_bound_to_previous_channel", true, ui::KeyAction::PreviousChannel}),
    [](const ::testing::TestParamInfo<TabChord>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kavra::app
