// The other windows' pop-ups, drop-downs, text fields and place in front while something holds the
// keyboard: the chat line with the chat on, the minimap's marker editor, the chat's invite dialog.
// Whole frames of an application state in the game at 1280 × 720, the pointer and the keys as the
// program receives them.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/marker_editor.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

class HeldKeyboardBase : public testing::SessionAppGlTest {
 protected:
  void SetUp() override {
    SessionAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(start(demo_app(), 1280, 720));
  }

 public:
  // The chat turned on with Enter, its line holding the keyboard.
  void chat_on() {
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(3);
    ASSERT_TRUE(hud().chat_state.chat_on);
    ASSERT_TRUE(active("chat_draft"));
  }

  // Opens the Options' "Interface size" drop-down with the pointer; it is still open a few frames on.
  void open_interface_sizes() {
    driver().click("options_ui_scale");
    driver().frame(3);
    ASSERT_TRUE(driver().has_widget("125%")) << "the drop-down closed";
  }

  // Opens the VIP list's menu with a right-click on its list; it is still open a few frames on.
  void open_vip_list_menu() {
    driver().click_at(driver().widget("vip_list_bg").centre(), 1);
    driver().frame(3);
    ASSERT_TRUE(driver().has_widget("Add new VIP")) << "the menu closed";
  }
};

// What holds the keyboard, taken as the player takes it after the windows the test uses are open.
struct Holder {
  std::string name;
  std::function<void(HeldKeyboardBase&)> take;
};

void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

void open_marker_editor(HeldKeyboardBase& t) { t.app().minimap.marker_editor = windows::MarkerEditorState{}; }

void open_invite_dialog(HeldKeyboardBase& t) {
  t.hud().chat_state.name_dialog = std::string();
  t.hud().chat_state.name_dialog_mode = 1;
}

class HeldKeyboard : public HeldKeyboardBase, public ::testing::WithParamInterface<Holder> {
 protected:
  void SetUp() override {
    HeldKeyboardBase::SetUp();
    if (HasFatalFailure()) return;
    for (const char* button : {"Options", "VIP"}) driver().click(button);
    driver().frame(2);
    GetParam().take(*this);
    driver().frame(3);
  }
};

TEST_P(HeldKeyboard, the_interface_size_drop_down_opens_and_its_pick_changes_the_setting) {
  ASSERT_NO_FATAL_FAILURE(open_interface_sizes());
  driver().click("125%");
  driver().frame(2);
  EXPECT_EQ(hud().ui.scale, 125);
  EXPECT_FALSE(driver().has_widget("150%"));
}

TEST_P(HeldKeyboard, the_vip_lists_menu_opens_and_its_entry_acts) {
  ASSERT_NO_FATAL_FAILURE(open_vip_list_menu());
  driver().click("Add new VIP");
  driver().frame(2);
  EXPECT_TRUE(app().game_lists.vip.add_vip_name.has_value());
}

TEST_P(HeldKeyboard, a_hotkey_field_takes_the_typed_keys) {
  driver().click("F1 text");
  ASSERT_TRUE(active("F1 text"));
  driver().type_text("wasd");
  driver().frame(3);
  EXPECT_TRUE(active("F1 text"));
  EXPECT_EQ(hud().hotkey_bar[0].text, "wasd");
}

INSTANTIATE_TEST_SUITE_P(Holders, HeldKeyboard,
                         ::testing::Values(Holder{"chat_on", [](HeldKeyboardBase& t) { t.chat_on(); }},
                                           Holder{"marker_editor", open_marker_editor},
                                           Holder{"invite_dialog", open_invite_dialog}),
                         [](const ::testing::TestParamInfo<Holder>& info) { return info.param.name; });

TEST_F(HeldKeyboardBase, with_the_chat_on_typing_goes_to_the_chat_line_again_once_a_drop_down_closed) {
  driver().click("Options");
  driver().frame(2);
  ASSERT_NO_FATAL_FAILURE(chat_on());
  driver().click("options_fps_limit");
  driver().frame(3);
  ASSERT_TRUE(driver().has_widget("30 FPS")) << "the drop-down closed";
  EXPECT_FALSE(active("chat_draft"));
  driver().click("30 FPS");
  driver().frame(2);
  EXPECT_EQ(hud().ui.fps_limit, 30);
  EXPECT_TRUE(active("chat_draft"));
  driver().type_text("hello");
  driver().frame(2);
  EXPECT_EQ(hud().chat_state.draft, "hello");
  EXPECT_TRUE(hud().chat_state.chat_on);
}

TEST_F(HeldKeyboardBase, with_the_chat_on_a_chat_lines_menu_opens) {
  // Copy Message copies to the display's clipboard.
  const test::ClipboardTurn clipboard;
  session_->events.send(net::ev::CreatureSpeech{"Ana", "hello there", {5, 5, 7}, net::SpeakType::Say});
  driver().frame(2);
  ASSERT_NO_FATAL_FAILURE(chat_on());
  const ui::ChatLine& line = hud().chat_state.local_lines.back();
  ASSERT_EQ(line.display, "Ana: hello there");
  // The line shows with its time.
  driver().click_at(driver().widget(line.time + " " + line.display).centre(), 1);
  driver().frame(3);
  EXPECT_TRUE(driver().has_widget("Copy Message")) << "the menu closed";
  driver().click("Copy Message");
  driver().frame(3);
  EXPECT_FALSE(driver().has_widget("Copy Message"));
  EXPECT_TRUE(active("chat_draft"));
}

TEST_F(HeldKeyboardBase, the_invite_dialogs_field_takes_the_keys_as_it_appears_over_the_chat_line) {
  ASSERT_NO_FATAL_FAILURE(chat_on());
  open_invite_dialog(*this);
  driver().frame(3);
  EXPECT_TRUE(active("name_dialog"));
  driver().type_text("Zed");
  driver().frame(2);
  EXPECT_EQ(hud().chat_state.name_dialog, "Zed");
  EXPECT_EQ(hud().chat_state.draft, "");
}

// Back to front, as the toolkit draws the windows; -1 when the window is not shown.
int display_order(const ImGuiWindow* window) {
  const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
  for (int i = 0; i < toolkit.Windows.Size; ++i) {
    if (toolkit.Windows[i] == window && window->Active) return i;
  }
  return -1;
}

TEST_F(HeldKeyboardBase, the_marker_editor_and_the_invite_dialog_stay_in_front_below_the_open_drop_down) {
  const struct {
    const char* window;
    void (*open)(HeldKeyboardBase&);
  } cases[] = {{"minimap_marker_editor", open_marker_editor}, {"Invite Player", open_invite_dialog}};
  driver().click("Options");
  driver().frame(2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    c.open(*this);
    driver().frame(3);
    // The Hotkeys window comes to the front as its field is clicked; the dialog stays before it.
    driver().click("F1 text");
    driver().frame();
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* dialog = ImGui::FindWindowByName(c.window);
    const ImGuiWindow* hotkeys = ImGui::FindWindowByID(ui::window_id(ui::kHotkeysWindow));
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(hotkeys, nullptr);
    EXPECT_GT(display_order(dialog), display_order(hotkeys));
    ASSERT_NO_FATAL_FAILURE(open_interface_sizes());
    const ImGuiContext& toolkit = *ImGui::GetCurrentContext();
    ASSERT_FALSE(toolkit.OpenPopupStack.empty());
    EXPECT_GT(display_order(toolkit.OpenPopupStack.back().Window), display_order(dialog));
    driver().press_key(SDL_SCANCODE_ESCAPE);
    driver().frame(2);
    app().minimap.marker_editor.reset();
    hud().chat_state.name_dialog.reset();
    driver().frame(2);
  }
}

TEST_F(HeldKeyboardBase, with_the_chat_on_a_window_the_player_opens_or_clicks_comes_in_front_of_the_chat) {
  // The chat line asks for the keyboard again in every frame in which nothing else holds it; its
  // window stays where it stands among the others.
  ASSERT_NO_FATAL_FAILURE(chat_on());
  driver().type_text("hello");
  driver().frame(2);
  ASSERT_EQ(hud().chat_state.draft, "hello");
  const ImGuiWindow* chat = shown_window(ui::window_id(ui::kChatWindow));
  ASSERT_NE(chat, nullptr);
  const auto window = [&](const char* id) { return shown_window(ui::window_id(id)); };
  // After each step, the frames in which the line takes the keyboard back.
  constexpr int k_settle = 4;

  driver().click("Options");
  driver().frame(2);
  driver().click("Keyboard Shortcuts...");
  driver().frame(k_settle);
  const ImGuiWindow* shortcuts = window("keybindings_window");
  ASSERT_NE(shortcuts, nullptr);
  EXPECT_GT(display_order(shortcuts), display_order(chat));

  driver().click("Cyclopedia");
  driver().frame(k_settle);
  const ImGuiWindow* cyclopedia = window("cyclopedia_window");
  ASSERT_NE(cyclopedia, nullptr);
  EXPECT_GT(display_order(cyclopedia), display_order(chat));
  EXPECT_GT(display_order(cyclopedia), display_order(shortcuts));
  EXPECT_GT(display_order(shortcuts), display_order(chat));
  EXPECT_TRUE(active("chat_draft"));

  // The shortcuts' title row (at the top left of their window), left of the Cyclopedia over it.
  const ImRect title_corner(shortcuts->Pos, ImVec2(shortcuts->Pos.x + 20.0f, shortcuts->Pos.y + 20.0f));
  const auto title = std::ranges::find_if(driver().widgets(), [&](const test::WidgetRect& w) {
    return w.label == "custom_title_bar" && title_corner.Contains(w.min);
  });
  ASSERT_NE(title, driver().widgets().end());
  ASSERT_LT(title->min.x, cyclopedia->Pos.x);
  driver().click_at(ImVec2((title->min.x + cyclopedia->Pos.x) / 2.0f, title->centre().y));
  driver().frame(k_settle);
  EXPECT_GT(display_order(shortcuts), display_order(cyclopedia));
  EXPECT_GT(display_order(cyclopedia), display_order(chat));
  EXPECT_TRUE(active("chat_draft"));

  // The Cyclopedia's body, right of the shortcuts over it.
  const ImRect body = cyclopedia->InnerRect;
  const float right_of_shortcuts = shortcuts->Rect().Max.x;
  ASSERT_LT(right_of_shortcuts, body.Max.x);
  driver().click_at(ImVec2((right_of_shortcuts + body.Max.x) / 2.0f, body.GetCenter().y));
  driver().frame(k_settle);
  EXPECT_GT(display_order(cyclopedia), display_order(shortcuts));
  EXPECT_GT(display_order(shortcuts), display_order(chat));

  // The line kept its text, and what is typed goes on in it.
  EXPECT_TRUE(active("chat_draft"));
  driver().type_text(" there");
  driver().frame(2);
  EXPECT_EQ(hud().chat_state.draft, "hello there");
  EXPECT_TRUE(hud().chat_state.chat_on);
}

TEST_F(HeldKeyboardBase, with_the_chat_on_a_click_on_its_line_brings_the_chat_in_front) {
  ASSERT_NO_FATAL_FAILURE(chat_on());
  driver().type_text("hello");
  driver().frame(2);
  const ImGuiWindow* chat = shown_window(ui::window_id(ui::kChatWindow));
  ASSERT_NE(chat, nullptr);
  driver().click("Cyclopedia");
  driver().frame(4);
  const ImGuiWindow* cyclopedia = shown_window(ui::window_id("cyclopedia_window"));
  ASSERT_NE(cyclopedia, nullptr);
  ASSERT_GT(display_order(cyclopedia), display_order(chat));
  ASSERT_TRUE(active("chat_draft"));

  // The part of the line left of the Cyclopedia, or else right of it.
  const test::WidgetRect line = driver().widget("chat_draft");
  const ImRect over = cyclopedia->Rect();
  const float left = std::min(line.max.x, over.Min.x);
  const float right = std::max(line.min.x, over.Max.x);
  const float y = line.centre().y;
  ASSERT_TRUE(left - line.min.x > 8.0f || line.max.x - right > 8.0f) << "the Cyclopedia covers the whole line";
  const float x = left - line.min.x > 8.0f ? (line.min.x + left) / 2.0f : (right + line.max.x) / 2.0f;
  driver().click_at(ImVec2(x, y));
  driver().frame(2);
  EXPECT_GT(display_order(chat), display_order(cyclopedia));
  EXPECT_TRUE(active("chat_draft"));
  driver().type_text(" there");
  driver().frame(2);
  EXPECT_EQ(hud().chat_state.draft, "hello there");
  // Another click on the Cyclopedia's body brings it before the Chat again.
  driver().click_at(ImVec2(over.Max.x - 12.0f, over.GetCenter().y));
  driver().frame(4);
  EXPECT_GT(display_order(cyclopedia), display_order(chat));
}

}  // namespace
}  // namespace kavra::app
