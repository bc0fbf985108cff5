// Where keys go in the running program: SDL key, text and pointer events through whole frames of an
// application state in the game. Key capture first, then the active text field or dialog, then the
// HUD's keys (Enter for the chat, hotkeys, walking and turning, HUD actions) only while they are free.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "app/cyclopedia/text_window.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/hud/key_capture.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/server_key.hpp"
#include "app/windows/marker_editor.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/support/clipboard_turn.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/test_rsa.hpp"
#include "tests/support/ui_driver.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {
namespace {

// A request as a short text: "walk", "turn", "say trade", "add vip Zed", "cancel attack", ...
std::string request_text(const net::ClientCommand& command) {
  return std::visit(
      [](const auto& c) -> std::string {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, net::cmd::Walk> || std::is_same_v<C, net::cmd::AutoWalk>) {
          return "walk";
        } else if constexpr (std::is_same_v<C, net::cmd::Turn>) {
          return "turn";
        } else if constexpr (std::is_same_v<C, net::cmd::Say>) {
          return "say " + c.text;
        } else if constexpr (std::is_same_v<C, net::cmd::SayOnChannel>) {
          return "channel say " + c.text;
        } else if constexpr (std::is_same_v<C, net::cmd::OpenPrivateChat>) {
          return "open private " + c.name;
        } else if constexpr (std::is_same_v<C, net::cmd::InviteToChannel>) {
          return "invite " + c.name;
        } else if constexpr (std::is_same_v<C, net::cmd::AddVip>) {
          return "add vip " + c.name;
        } else if constexpr (std::is_same_v<C, net::cmd::CancelAttackFollow>) {
          return "cancel attack";
        } else if constexpr (std::is_same_v<C, net::cmd::WriteText>) {
          return "write " + c.text;
        } else if constexpr (std::is_same_v<C, net::cmd::MoveThing>) {
          const auto where = [](const net::ItemLocation& at) {
            const auto* ground = std::get_if<net::ItemLocation::Ground>(&at.where);
            if (ground == nullptr) return std::string("elsewhere");
            return fmt::format("({},{},{}) stack {}", ground->position.x, ground->position.y, ground->position.z,
                               ground->stackpos);
          };
          return fmt::format("move {} x{} from {} to {}", c.item_id, c.count, where(c.from), where(c.to));
        } else {
          return "other";
        }
      },
      command);
}

// An NPC beside the player (at 5, 5, 7) with its window open: a window whose NPC is out of range
// closes in the next frame.
void open_npc_window_beside(App& app) {
  net::CreatureInfo npc;
  npc.name = "Ferrin";
  npc.position = {6, 5, 7};
  app.world_map.creatures.emplace(0x80000010u, npc);
  windows::open_npc_window(app.interaction.npc_windows, "Ferrin");
}

class KeyRouting : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    app_ = std::make_unique<App>(demo_app(world()));
    // A surface on the test's window, so that whole frames draw and present as in the program; the
    // window as large as the HUD's default layout needs.
    SDL_SetWindowSize(gpu_.gl->window(), 1280, 800);
    app().surface_config.width = 1280;
    app().surface_config.height = 800;
    auto surface = gpu_.instance.create_surface(gpu_.gl->window());
    ASSERT_TRUE(surface.has_value()) << surface.error();
    app().surface = std::move(*surface);
    app().surface.configure(gpu_.device, app().surface_config);
    // The map preview's echo would answer the requests; the test reads them from its own session.
    env_.unset("PELMORA_MAP_PREVIEW");
    app().net = std::make_unique<net::NetClient>();
    session_.emplace(app().net->start_session());
    driver_ = std::make_unique<test::AppDriver>(app());
    before_first_frames();
    driver().frame(3);
    sent();
  }
  void TearDown() override {
    driver_.reset();
    app_.reset();
  }

  // The map the player (at 5, 5, 7) stands on.
  virtual WorldMap world() { return {}; }
  // What a test changes in the HUD before its first frames.
  virtual void before_first_frames() {}

  App& app() { return *app_; }
  ui::GameHud& hud() { return *screen_hud(app().screen); }
  test::AppDriver& driver() { return *driver_; }

  // The requests sent since the last call, as texts.
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    while (auto command = session_->commands.try_recv()) out.push_back(request_text(*command));
    return out;
  }

  // A key pressed and let go in one frame, then a frame for what it did.
  void press(int scancode, ui::KeyModifiers modifiers = {}) {
    driver().press_key(scancode, modifiers);
    driver().frame(2);
  }

  bool active(std::string_view label) {
    return driver().has_widget(label) && driver().active_id() == driver().widget(label).id;
  }

  // Opens a sweep's window as the player meets it: the case's own set-up, the clicks that reach
  // the window, the server's messages it shows, then the clicks on what they showed; `settle`
  // frames after each step.
  template <class Case>
  void open_as_played(const Case& c, int settle) {
    c.open(app());
    driver().frame(3);
    for (const std::string& label : c.clicks) {
      driver().click(label);
      driver().frame(2);
    }
    c.receive(session_->events);
    driver().frame(settle);
    for (const std::string& label : c.clicks_after) {
      driver().click(label);
      driver().frame(settle);
    }
  }

  std::unique_ptr<App> app_;
  std::optional<net::SessionChannels> session_;
  std::unique_ptr<test::AppDriver> driver_;
};

TEST_F(KeyRouting, with_nothing_holding_the_keyboard_w_walks_and_enter_turns_the_chat_line_on) {
  press(SDL_SCANCODE_W);
  EXPECT_EQ(sent(), (std::vector<std::string>{"walk"}));
  press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, typing_trade_and_enter_in_the_npc_line_says_it_to_the_npc_without_walking) {
  open_npc_window_beside(app());
  driver().frame(3);
  ASSERT_TRUE(active("npc_chat"));
  driver().type_text("trade");
  driver().frame(2);
  EXPECT_EQ(app().interaction.npc_windows.at(0).input, "trade");
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say trade"}));
  EXPECT_FALSE(hud().chat_state.chat_on);
  EXPECT_EQ(app().interaction.npc_windows.at(0).input, "");
}

TEST_F(KeyRouting, add_vip_takes_the_typed_name_and_enter_sends_it) {
  app().game_lists.vip.add_vip_name = std::string();
  driver().frame(2);
  driver().click("add_vip_name");
  driver().type_text("wasd Zed");
  driver().frame();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"add vip wasd Zed"}));
  EXPECT_FALSE(app().game_lists.vip.add_vip_name.has_value());
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, add_vip_opened_from_the_vip_lists_menu_takes_the_name_at_once) {
  press(SDL_SCANCODE_P, {.ctrl = true});
  ASSERT_TRUE(app().side_windows.vip_list_open);
  driver().frame(2);
  driver().click_at(driver().widget("vip_list_bg").centre(), 1);
  driver().frame();
  driver().click("Add new VIP");
  ASSERT_TRUE(app().game_lists.vip.add_vip_name.has_value());
  driver().frame(2);
  driver().type_text("Zed");
  driver().frame();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"add vip Zed"}));
  EXPECT_FALSE(app().game_lists.vip.add_vip_name.has_value());
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, enter_in_a_writable_text_window_breaks_the_line) {
  TextWindowState window;
  window.writable = true;
  window.max_length = 100;
  window.window_id = 9;
  window.focus_pending = true;
  app().extra_windows.text_window = window;
  driver().frame(3);
  driver().click("text_window_text");
  driver().type_text("wa");
  driver().frame();
  press(SDL_SCANCODE_RETURN);
  driver().type_text("sd");
  driver().frame(2);
  ASSERT_TRUE(app().extra_windows.text_window.has_value());
  EXPECT_EQ(app().extra_windows.text_window->text, "wa\nsd");
  EXPECT_TRUE(sent().empty());
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, hotkeys_ctrl_arrows_tab_and_history_keys_belong_to_the_field_being_typed_in) {
  hud().hotkey_bar[0].text = "hello";
  hud().hotkey_bar[0].flag = true;
  hud().chat_state.sent_history = {"old line"};
  hud().chat_state.tabs.push_back(ui::ChatTab{});
  const std::size_t tab = hud().chat_state.selected_tab;
  app().game_lists.vip.add_vip_name = std::string();
  driver().frame(2);
  driver().click("add_vip_name");
  ASSERT_TRUE(active("add_vip_name"));
  for (const int key : {SDL_SCANCODE_F1, SDL_SCANCODE_TAB, SDL_SCANCODE_UP, SDL_SCANCODE_DOWN}) press(key);
  press(SDL_SCANCODE_LEFT, {.ctrl = true});
  EXPECT_EQ(sent(), std::vector<std::string>{});
  EXPECT_EQ(hud().chat_state.selected_tab, tab);
  EXPECT_EQ(hud().chat_state.draft, "");
  EXPECT_TRUE(active("add_vip_name"));
}

TEST_F(KeyRouting, the_chat_history_keys_act_only_while_the_chat_line_is_the_active_field) {
  hud().chat_state.sent_history = {"old line"};
  press(SDL_SCANCODE_RETURN);
  driver().frame(2);
  ASSERT_TRUE(active("chat_draft"));
  press(SDL_SCANCODE_UP);
  EXPECT_EQ(hud().chat_state.draft, "old line");
}

TEST_F(KeyRouting, either_enter_key_opens_the_chat_and_sends_its_line) {
  press(SDL_SCANCODE_KP_ENTER);
  ASSERT_TRUE(hud().chat_state.chat_on);
  driver().frame(2);
  driver().type_text("hi");
  driver().frame();
  press(SDL_SCANCODE_KP_ENTER);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say hi"}));
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, while_a_key_is_being_bound_enter_is_refused_and_leaves_the_chat_alone) {
  hud().open_key_bindings = true;
  driver().frame(2);
  hud::arm_key_capture(hud(), ui::KeyAction::WalkNorth, 0);
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(hud().binding_message, std::optional<std::string>{"Enter opens the chat. Try another key."});
  EXPECT_FALSE(hud().chat_state.chat_on);
  EXPECT_TRUE(hud().capture_action.has_value());
}

TEST_F(KeyRouting, enter_that_confirms_the_move_count_leaves_the_chat_line_alone) {
  MoveCountPrompt prompt;
  prompt.amount_text = "5";
  prompt.amount = 5;
  prompt.stack_count = 10;
  prompt.item_id = 101;
  prompt.from = net::ItemLocation::ground({6, 5, 7}, 1);
  prompt.to = net::ItemLocation::ground({7, 5, 7}, 1);
  app().interaction.move_count_prompt = prompt;
  hud().chat_state.draft = "not this";
  driver().frame(3);
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"move 101 x5 from (6,5,7) stack 1 to (7,5,7) stack 1"}));
  EXPECT_FALSE(app().interaction.move_count_prompt.has_value());
  EXPECT_FALSE(hud().chat_state.chat_on);
  EXPECT_EQ(hud().chat_state.draft, "not this");
}

TEST_F(KeyRouting, escape_that_closes_a_text_window_keeps_the_attack) {
  app().attack_target = 77;
  TextWindowState window;
  window.text = "A note.";
  app().extra_windows.text_window = window;
  driver().frame(2);
  press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(app().extra_windows.text_window.has_value());
  EXPECT_EQ(app().attack_target, std::optional<std::uint32_t>{77});
  EXPECT_EQ(sent(), std::vector<std::string>{});
  // With the window gone, Escape stops the attack.
  press(SDL_SCANCODE_ESCAPE);
  EXPECT_FALSE(app().attack_target.has_value());
  EXPECT_EQ(sent(), (std::vector<std::string>{"cancel attack"}));
}

// A letter the server opens while the chat line is on and holds a few letters takes the keys typed
// after its message: read in the frame that first draws it (while the chat line still holds the
// keyboard), in the frame the keyboard moves to it, or once it has settled, one a frame or read
// before one frame. The chat line keeps its text, and once the letter is written and gone, Enter
// says the line.
TEST_F(KeyRouting, a_letter_the_server_opens_while_the_chat_line_is_on_takes_the_keys_typed_after_it) {
  const struct {
    // Frames after the one that reads the server's message: the first draws the letter.
    int shown_for;
    bool one_a_frame;
  } cases[] = {{0, true}, {0, false}, {1, true}, {1, false}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(fmt::format("typing after {} frame(s) of the letter, one a frame: {}", c.shown_for, c.one_a_frame));
    press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(hud().chat_state.chat_on);
    driver().frame(2);
    driver().type_text("xy");
    driver().frame(2);
    ASSERT_EQ(hud().chat_state.draft, "xy");
    net::ev::TextWindow letter;
    letter.window_id = 9;
    letter.item_id = 101;
    letter.max_length = 100;
    letter.writable = true;
    session_->events.send(letter);
    driver().frame(1 + c.shown_for);
    ASSERT_EQ(driver().has_widget("text_window_text"), c.shown_for > 0);
    if (c.one_a_frame) {
      for (const char z : std::string_view("zz")) {
        driver().type_text(std::string(1, z));
        driver().frame();
      }
    } else {
      driver().type_text("zz");
    }
    // Keys read before the letter holds the keyboard act in it once it does, in the frame after.
    driver().frame(3);
    ASSERT_TRUE(app().extra_windows.text_window.has_value());
    EXPECT_EQ(app().extra_windows.text_window->text, "zz");
    EXPECT_EQ(hud().chat_state.draft, "xy");
    EXPECT_TRUE(active("text_window_text"));
    driver().click("OK");
    driver().frame(2);
    EXPECT_FALSE(app().extra_windows.text_window.has_value());
    EXPECT_EQ(sent(), (std::vector<std::string>{"write zz"}));
    EXPECT_TRUE(hud().chat_state.chat_on);
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sent(), (std::vector<std::string>{"say xy"}));
    EXPECT_FALSE(hud().chat_state.chat_on);
  }
}

// The login form, on the login screen.
class LoginKeys : public KeyRouting {
 protected:
  LoginForm& form() { return std::get<LoginForm>(app().screen); }

  // The pointer rests on the password field for a frame; then its press and release are read, and
  // what the test reads next comes with them, before the next frame.
  void click_password_without_a_frame() {
    const ImVec2 password = driver().widget("##password").centre();
    driver().move_pointer(password.x, password.y);
    driver().frame();
    driver().pointer_down();
    driver().pointer_up();
  }
};

TEST_F(LoginKeys, tab_moves_from_the_e_mail_to_the_password_and_back) {
  app().screen = LoginForm{};
  driver().frame(3);
  ASSERT_TRUE(active("##email"));
  driver().type_text("ann");
  driver().frame();
  press(SDL_SCANCODE_TAB);
  EXPECT_TRUE(active("##password"));
  driver().type_text("pw");
  driver().frame();
  press(SDL_SCANCODE_TAB, {.shift = true});
  EXPECT_TRUE(active("##email"));
  EXPECT_EQ(form().email, "ann");
  EXPECT_EQ(form().password, "pw");
  EXPECT_FALSE(form().connecting);
}

TEST_F(LoginKeys, keys_typed_right_after_a_click_go_to_the_clicked_field) {
  app().screen = LoginForm{};
  driver().frame(3);
  ASSERT_TRUE(active("##email"));
  click_password_without_a_frame();
  driver().type_text("pw");
  driver().frame(4);
  EXPECT_EQ(form().email, "");
  EXPECT_EQ(form().password, "pw");
}

TEST_F(LoginKeys, backspaces_read_with_a_click_on_the_other_field_edit_the_field_clicked) {
  app().screen = LoginForm{};
  driver().frame(3);
  ASSERT_TRUE(active("##email"));
  driver().type_text("annabel");
  driver().frame(3);
  press(SDL_SCANCODE_TAB);
  driver().type_text("secret");
  driver().frame(3);
  press(SDL_SCANCODE_TAB, {.shift = true});
  ASSERT_TRUE(active("##email"));
  // The click on the password field, three Backspaces and a letter, all read before one frame.
  click_password_without_a_frame();
  for (int n = 0; n < 3; ++n) driver().press_key(SDL_SCANCODE_BACKSPACE);
  driver().type_text("x");
  driver().frame(10);
  EXPECT_EQ(form().email, "annabel");
  EXPECT_EQ(form().password, "secx");
}

// Keys typed right after a Tab or Shift+Tab act in the field it moves the keyboard to, in the order
// typed, one a frame or all read before one frame, into an empty or a filled field; the login request
// carries what was typed.
TEST_F(LoginKeys, keys_typed_right_after_tab_act_in_the_field_it_moves_to) {
  install_server_rsa_modulus(test::test_rsa_modulus());
  test::FakeLoginServer server([](const test::LoginRequestSeen&) { return test::LoginAction::close(); });
  env_.set("PELMORA_LOGIN_HOST", "127.0.0.1").set("PELMORA_LOGIN_PORT", std::to_string(server.port()));
  enum class Key { Tab, ShiftTab, Enter };
  using Stroke = std::variant<std::string, Key>;
  const std::vector<Stroke> address_tab_password = {"ann@example.org", Key::Tab, "secret", Key::Enter};
  const struct {
    const char* name;
    std::string password_before;
    bool at_once;
    std::vector<Stroke> strokes;
    std::string email;
  } cases[] = {
      {"one key a frame", "", false, address_tab_password, "ann@example.org"},
      {"all before one frame", "", true, address_tab_password, "ann@example.org"},
      {"into a filled password field", "qwerty", false, address_tab_password, "ann@example.org"},
      {"into a filled password field at once", "qwerty", true, address_tab_password, "ann@example.org"},
      {"back to the e-mail with Shift+Tab",
       "",
       true,
       {"ann@example.org", Key::Tab, "secret", Key::ShiftTab, "zed@example.org", Key::Enter},
       "zed@example.org"},
  };
  std::size_t requests = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app().screen = LoginForm{};
    form().password = c.password_before;
    driver().frame(3);
    ASSERT_TRUE(active("##email"));
    for (const Stroke& stroke : c.strokes) {
      if (const auto* text = std::get_if<std::string>(&stroke)) {
        for (const char letter : *text) {
          driver().type_text(std::string(1, letter));
          if (!c.at_once) driver().frame();
        }
        continue;
      }
      const Key key = std::get<Key>(stroke);
      if (key == Key::ShiftTab) driver().key_down(SDL_SCANCODE_LSHIFT, {.shift = true});
      driver().press_key(key == Key::Enter ? SDL_SCANCODE_RETURN : SDL_SCANCODE_TAB, {.shift = key == Key::ShiftTab});
      if (key == Key::ShiftTab) driver().key_up(SDL_SCANCODE_LSHIFT);
      if (!c.at_once) driver().frame();
    }
    // The toolkit takes one press of a key a frame ("ann" has two "n"s).
    driver().frame(30);
    ++requests;
    ASSERT_TRUE(server.wait_for_requests(requests));
    const test::LoginRequestSeen request = server.requests().at(requests - 1);
    EXPECT_EQ(request.email, c.email);
    EXPECT_EQ(request.password, "secret");
  }
}

TEST_F(KeyRouting, a_walking_key_held_through_a_slow_frame_stops_walking_the_frame_after_its_release) {
  // With no text field holding the keyboard, the system's repeats only tell that W is still held:
  // they do not queue up as presses behind one another and keep the walk going after the release.
  driver().key_down(SDL_SCANCODE_W);
  for (int n = 0; n < 10; ++n) driver().key_down(SDL_SCANCODE_W, {}, true);
  driver().key_up(SDL_SCANCODE_W);
  driver().frame();
  EXPECT_TRUE(hud().keyboard_play.held_walk_combo.has_value());
  driver().frame();
  EXPECT_FALSE(hud().keyboard_play.held_walk_combo.has_value());
  EXPECT_EQ(sent(), (std::vector<std::string>{"walk"}));
}

TEST_F(KeyRouting, keys_read_within_one_frame_edit_the_chat_line_as_they_were_typed) {
  // Each case types "hello worlds" into the chat line; then its keys and the Enter that says the
  // line are all read before one frame.
  struct Case {
    std::string name;
    std::function<void()> read;
    std::string said;
  };
  const auto backspace = [this] { driver().press_key(SDL_SCANCODE_BACKSPACE); };
  const std::vector<Case> cases = {
      {"five Backspaces",
       [&] {
         for (int n = 0; n < 5; ++n) backspace();
       },
       "say hello w"},
      {"a Backspace held and let go within the frame while the system repeats it four times",
       [this] {
         driver().key_down(SDL_SCANCODE_BACKSPACE);
         for (int n = 0; n < 4; ++n) driver().key_down(SDL_SCANCODE_BACKSPACE, {}, true);
         driver().key_up(SDL_SCANCODE_BACKSPACE);
       },
       "say hello world"},
      {"text, two Backspaces and text",
       [&] {
         driver().type_text("ab");
         backspace();
         backspace();
         driver().type_text("c");
       },
       "say hello worldsc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(hud().chat_state.chat_on);
    driver().frame(2);
    ASSERT_TRUE(active("chat_draft"));
    driver().type_text("hello worlds");
    driver().frame(4);
    c.read();
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(14);
    EXPECT_EQ(sent(), std::vector<std::string>{c.said});
    EXPECT_FALSE(hud().chat_state.chat_on);
  }
}

TEST_F(KeyRouting, a_held_backspace_deletes_at_most_once_a_frame_and_stops_in_the_frame_of_its_release) {
  // A slow client: the system repeats the held Backspace twenty times over three frames. Then the
  // player lets go and presses Enter at once.
  press(SDL_SCANCODE_RETURN);
  driver().frame(2);
  ASSERT_TRUE(active("chat_draft"));
  driver().type_text("hello worlds");
  driver().frame(4);
  const auto length = [this] { return hud().chat_state.draft.size(); };
  ASSERT_EQ(length(), 12u);

  std::vector<std::size_t> lengths{length()};
  driver().key_down(SDL_SCANCODE_BACKSPACE);
  for (const int repeats : {7, 7, 6}) {
    for (int n = 0; n < repeats; ++n) driver().key_down(SDL_SCANCODE_BACKSPACE, {}, true);
    driver().frame();
    lengths.push_back(length());
  }
  // The frame after the release says the line as the field stood when the key was let go: the
  // repeat handed to that frame before the release was read deletes nothing, and the Enter pressed
  // with the release does not wait behind it.
  driver().key_up(SDL_SCANCODE_BACKSPACE);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame();
  const std::string line = "hello worlds";
  EXPECT_EQ(sent(), std::vector<std::string>{"say " + line.substr(0, lengths.back())});
  EXPECT_FALSE(hud().chat_state.chat_on);
  driver().frame(2);
  EXPECT_TRUE(sent().empty());
  for (std::size_t n = 1; n < lengths.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_LE(lengths[n - 1] - lengths[n], 1u);
  }
  EXPECT_LT(lengths.back(), 12u);
}

TEST_F(KeyRouting, a_letter_typed_while_backspace_is_held_does_not_wait_behind_its_repeats) {
  press(SDL_SCANCODE_RETURN);
  driver().frame(2);
  ASSERT_TRUE(active("chat_draft"));
  driver().type_text("hello worlds");
  driver().frame(4);
  // A slow frame reads the press and seven repeats; the next reads a "z" typed while it is held.
  driver().key_down(SDL_SCANCODE_BACKSPACE);
  for (int n = 0; n < 7; ++n) driver().key_down(SDL_SCANCODE_BACKSPACE, {}, true);
  driver().frame();
  EXPECT_EQ(hud().chat_state.draft, "hello world");
  driver().type_text("z");
  driver().frame(2);
  EXPECT_EQ(hud().chat_state.draft, "hello worlz");
  driver().key_up(SDL_SCANCODE_BACKSPACE);
  driver().frame(4);
  EXPECT_EQ(hud().chat_state.draft, "hello worlz");
}

TEST_F(KeyRouting, an_enter_in_the_frame_after_a_line_is_said_turns_the_chat_line_on_again) {
  press(SDL_SCANCODE_RETURN);
  driver().frame(2);
  ASSERT_TRUE(active("chat_draft"));
  driver().type_text("hi");
  driver().frame(3);
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame();
  EXPECT_EQ(sent(), (std::vector<std::string>{"say hi"}));
  press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, enter_a_line_and_enter_read_within_one_frame_say_the_line) {
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().type_text("hi");
  driver().press_key(SDL_SCANCODE_RETURN);
  driver().frame(3);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say hi"}));
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, letters_typed_after_the_enter_that_opens_the_chat_line_in_one_frame_only_type) {
  // One slow frame holds Enter and then "hello", each letter's press, text and release (and, in the
  // second case, the Enter that says it): the chat line took the keyboard at the first Enter, so
  // 'e' (a walking key) and the rest are only typed.
  struct Case {
    bool enter_after;
    std::vector<std::string> sent;
    bool chat_on;
    std::string draft;
  };
  for (const Case& c : {Case{false, {}, true, "hello"}, Case{true, {"say hello"}, false, ""}}) {
    SCOPED_TRACE(c.enter_after);
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().type_text("hello");
    if (c.enter_after) driver().press_key(SDL_SCANCODE_RETURN);
    // The line takes the keyboard a frame after the Enter; the toolkit takes one press of a key a
    // frame ("l", "l").
    driver().frame(4);
    EXPECT_EQ(sent(), c.sent);
    EXPECT_EQ(hud().chat_state.chat_on, c.chat_on);
    EXPECT_EQ(hud().chat_state.draft, c.draft);
    hud().chat_state.chat_on = false;
    hud().chat_state.draft.clear();
    driver().frame(2);
  }
}

TEST_F(KeyRouting, keys_in_the_frames_after_a_line_said_within_one_frame_reach_the_hud) {
  // Enter, a line and Enter read before one slow frame (what follows the first Enter reaches the
  // chat in the frame after it); then, in each of the frames that follow, Enter turns the chat line
  // on again and a second line is said.
  for (int idle_frames = 0; idle_frames < 4; ++idle_frames) {
    SCOPED_TRACE(idle_frames);
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().type_text("hi");
    driver().press_key(SDL_SCANCODE_RETURN);
    driver().frame(3 + idle_frames);
    ASSERT_EQ(sent(), (std::vector<std::string>{"say hi"}));
    press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(hud().chat_state.chat_on);
    driver().type_text("yo");
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sent(), (std::vector<std::string>{"say yo"}));
    hud().chat_state.chat_on = false;
    hud().chat_state.draft.clear();
    driver().frame(3);
  }
}

TEST_F(KeyRouting, a_hotkey_fills_the_chat_line_and_the_next_enter_sends_it) {
  hud().hotkey_bar[14].text = "  hi there ";
  hud().chat.open = false;
  press(SDL_SCANCODE_F3, {.shift = true});
  EXPECT_TRUE(hud().chat.open);
  EXPECT_TRUE(hud().chat_state.chat_on);
  EXPECT_EQ(hud().chat_state.draft, "hi there");
  driver().frame(2);
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say hi there"}));
  EXPECT_FALSE(hud().chat_state.chat_on);
}

TEST_F(KeyRouting, enter_opens_the_chat_line_only_with_the_window_open_and_never_on_a_repeat) {
  hud().chat.open = false;
  press(SDL_SCANCODE_RETURN);
  EXPECT_FALSE(hud().chat_state.chat_on);
  hud().chat.open = true;
  driver().key_down(SDL_SCANCODE_RETURN, {}, true);
  driver().frame(2);
  EXPECT_FALSE(hud().chat_state.chat_on);
  driver().key_up(SDL_SCANCODE_RETURN);
  press(SDL_SCANCODE_RETURN);
  EXPECT_TRUE(hud().chat_state.chat_on);
  EXPECT_TRUE(sent().empty());
}

// A small grass field around the player with two movable items and a monster beside the player.
class MapDrags : public KeyRouting {
 protected:
  static constexpr std::uint32_t k_rat = 0x40000001;
  WorldMap world() override {
    WorldMap map;
    for (std::int32_t y = 0; y < 11; ++y) {
      for (std::int32_t x = 0; x < 11; ++x) {
        assets::Tile tile;
        tile.ground = 100;
        if ((x == 6 || x == 7) && y == 5) tile.items.push_back({101, std::nullopt, 0});
        map.tiles.insert_or_assign(core::Position{x, y, 7}, tile);
      }
    }
    net::CreatureInfo rat;
    rat.id = k_rat;
    rat.name = "Rat";
    rat.position = {5, 6, 7};
    map.creatures.insert_or_assign(rat.id, rat);
    return map;
  }

  // The centre of a tile of the player's floor on the screen, as the last frame drew the world.
  ImVec2 tile_centre(std::int32_t x, std::int32_t y) { return testing::tile_centre(app(), x, y); }
};

TEST_F(MapDrags, right_after_a_click_on_the_map_enter_a_line_and_enter_say_the_line) {
  // The press on the map made the toolkit want the keyboard; it takes no keys.
  driver().click_at(tile_centre(3, 6));
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"walk"}));
  driver().type_text("hello");
  driver().frame();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say hello"}));
}

// With the chat line on, letters typed in the frame of a press, while the button is held and in the
// frame of its release all reach the line, in the order typed, wherever the pointer presses.
// A key the player types into the chat line: text, or an editing key pressed and let go, with the
// modifier keys it is typed with pressed before it and let go after it.
struct ChatStroke {
  std::string_view text;
  int scancode = 0;
  ui::KeyModifiers modifiers = {};
};

class ChatTypingAroundClicks : public MapDrags {
 protected:
  // A window's rectangle as the last frame laid it out.
  ImRect window_rect(std::string_view id) {
    ImGui::SetCurrentContext(app().ui_context->imgui);
    const ImGuiWindow* window = ImGui::FindWindowByID(ui::window_id(id));
    if (window == nullptr || !window->Active) {
      ADD_FAILURE() << id << " is not shown";
      return {};
    }
    return window->Rect();
  }

  // Where the tests click around while typing: a tile of the world, the HP/MP window's body and the
  // Chat's message area.
  struct ClickPlaces {
    ImVec2 world;
    ImVec2 window_body;
    ImVec2 chat_messages;
  };

  // Turns the chat line on and types "go " into it; the places to click, as the frame laid them out.
  ClickPlaces start_with_go() {
    press(SDL_SCANCODE_RETURN);
    EXPECT_TRUE(hud().chat_state.chat_on);
    driver().type_text("go ");
    driver().frame();
    const ImRect chat = window_rect(ui::kChatWindow);
    const float line_top = driver().widget("chat_draft").min.y;
    return {tile_centre(3, 6), window_rect(ui::kStatsWindow).GetCenter(),
            ImVec2(chat.GetCenter().x, (chat.Min.y + line_top) / 2.0f + 20.0f)};
  }

  void stroke(const ChatStroke& s) {
    if (!s.text.empty()) {
      driver().type_text(s.text);
      return;
    }
    if (s.modifiers.ctrl) driver().key_down(SDL_SCANCODE_LCTRL, {.ctrl = true});
    if (s.modifiers.shift) driver().key_down(SDL_SCANCODE_LSHIFT, {.ctrl = s.modifiers.ctrl, .shift = true});
    driver().press_key(s.scancode, s.modifiers);
    if (s.modifiers.shift) driver().key_up(SDL_SCANCODE_LSHIFT, {.ctrl = s.modifiers.ctrl});
    if (s.modifiers.ctrl) driver().key_up(SDL_SCANCODE_LCTRL);
  }

  // Presses the primary button at `at` and lets go there, with ten strokes: two before the press
  // within its frame, two after it, two in each of two frames while the button is held, two before
  // the release within its frame and two after it.
  void edit_around_a_click(ImVec2 at, std::span<const ChatStroke> strokes) {
    ASSERT_EQ(strokes.size(), 10u);
    driver().move_pointer(at.x, at.y);
    driver().frame();
    const auto two = [&](std::size_t first) {
      stroke(strokes[first]);
      stroke(strokes[first + 1]);
    };
    two(0);
    driver().pointer_down();
    two(2);
    driver().frame();
    two(4);
    driver().frame();
    two(6);
    driver().pointer_up();
    two(8);
    driver().frame();
  }

  // The same with ten letters, one a stroke.
  void type_around_a_click(ImVec2 at, std::string_view letters) {
    ASSERT_EQ(letters.size(), 10u);
    std::vector<ChatStroke> strokes;
    for (std::size_t i = 0; i < letters.size(); ++i) strokes.push_back({letters.substr(i, 1)});
    edit_around_a_click(at, strokes);
  }
};

TEST_F(ChatTypingAroundClicks, letters_typed_around_clicks_on_the_world_a_window_and_the_chat_reach_the_line) {
  const ClickPlaces at = start_with_go();
  const struct {
    const char* where;
    ImVec2 at;
    const char* letters;
  } clicks[] = {
      {"the world", at.world, "abcdefghij"},
      {"the HP/MP window's body", at.window_body, "klmnopqrst"},
      {"the chat's message area", at.chat_messages, "uvwxyzABCD"},
      {"the world again", tile_centre(7, 4), "EFGHIJKLMN"},
  };
  std::string typed = "go ";
  for (const auto& click : clicks) {
    SCOPED_TRACE(click.where);
    ASSERT_NO_FATAL_FAILURE(type_around_a_click(click.at, click.letters));
    driver().frame(4);
    typed += click.letters;
    EXPECT_EQ(hud().chat_state.draft, typed);
    EXPECT_TRUE(hud().chat_state.chat_on);
  }
  EXPECT_TRUE(active("chat_draft"));
  sent();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say " + typed}));
}

TEST_F(ChatTypingAroundClicks, a_click_into_another_field_takes_the_letters_typed_after_it_there) {
  // The hotkeys' field is laid out before the chat, the VIP name after it.
  const struct {
    const char* field;
    std::function<void(App&)> open;
    std::function<std::string(App&)> text;
    std::function<void(App&)> close;
  } fields[] = {
      {"F1 text", [](App&) {}, [](App& a) { return screen_hud(a.screen)->hotkey_bar[0].text; }, [](App&) {}},
      {"add_vip_name", [](App& a) { a.game_lists.vip.add_vip_name = std::string(); },
       [](App& a) { return a.game_lists.vip.add_vip_name.value_or("(closed)"); },
       [](App& a) { a.game_lists.vip.add_vip_name.reset(); }},
  };
  for (const auto& f : fields) {
    SCOPED_TRACE(f.field);
    press(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(hud().chat_state.chat_on);
    driver().type_text("hi");
    driver().frame(2);
    // A field that takes the keyboard as it opens gives it back to a click on the line.
    f.open(app());
    driver().frame(2);
    // Clicks on the line land apart, so that no two make a double click (which selects a word).
    const test::WidgetRect line = driver().widget("chat_draft");
    driver().click_at(ImVec2(line.min.x + 60.0f, line.centre().y));
    driver().frame(2);
    ASSERT_TRUE(active("chat_draft"));
    const ImVec2 at = driver().widget(f.field).centre();
    driver().move_pointer(at.x, at.y);
    driver().frame();
    // Typed before the press, in its frame: the line's.
    driver().type_text("!");
    driver().pointer_down();
    driver().frame();
    driver().pointer_up();
    driver().frame();
    driver().type_text("Zed");
    driver().frame(2);
    EXPECT_TRUE(active(f.field));
    EXPECT_EQ(f.text(app()), "Zed");
    EXPECT_EQ(hud().chat_state.draft, "hi!");
    // Back to the line, which says what it holds.
    f.close(app());
    driver().frame(2);
    driver().click_at(ImVec2(line.min.x + 20.0f, line.centre().y));
    driver().frame(2);
    sent();
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sent(), (std::vector<std::string>{"say hi!"}));
  }
}

// Letters and editing keys typed while the line waits for the keyboard, and a hotkey's text put into
// the line: the line the player sees is the one the keys make.
class ChatEditingAroundClicks : public ChatTypingAroundClicks {
 protected:
  // What the strokes make in a line that holds the keyboard throughout: Enter, the strokes one a
  // frame, and the draft before the line is said.
  std::string made_by(std::span<const ChatStroke> strokes) {
    press(SDL_SCANCODE_RETURN);
    for (const ChatStroke& s : strokes) {
      stroke(s);
      driver().frame();
    }
    driver().frame(3);
    std::string draft = hud().chat_state.draft;
    press(SDL_SCANCODE_RETURN);
    sent();
    return draft;
  }

  // The chat line turned on with `text` typed into it, then the primary button pressed on the world
  // and held.
  void line_then_press_on_the_world(std::string_view text) {
    press(SDL_SCANCODE_RETURN);
    driver().type_text(text);
    driver().frame(2);
    const ImVec2 world = tile_centre(3, 6);
    driver().move_pointer(world.x, world.y);
    driver().frame();
    driver().pointer_down();
    driver().frame();
  }

  struct ClickRound {
    const char* where;
    ImVec2 at;
    std::span<const ChatStroke> strokes;
  };
  // Each round's strokes around its click (edit_around_a_click), `settle` frames after each; the
  // line, which still holds the keyboard, says its draft, and the same keys in a line that never lost
  // the keyboard make the same line. The draft.
  std::string edit_around_clicks(std::span<const ClickRound> rounds, int settle) {
    std::vector<ChatStroke> all = {{"go "}};
    for (const ClickRound& round : rounds) {
      SCOPED_TRACE(round.where);
      edit_around_a_click(round.at, round.strokes);
      driver().frame(settle);
      all.insert(all.end(), round.strokes.begin(), round.strokes.end());
      EXPECT_TRUE(hud().chat_state.chat_on);
    }
    const std::string draft = hud().chat_state.draft;
    EXPECT_TRUE(active("chat_draft"));
    sent();
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sent(), (std::vector<std::string>{"say " + draft}));
    EXPECT_EQ(draft, made_by(all));
    return draft;
  }
};

constexpr int k_backspace = SDL_SCANCODE_BACKSPACE;
constexpr int k_left = SDL_SCANCODE_LEFT;

TEST_F(ChatEditingAroundClicks, editing_keys_typed_while_the_line_waits_for_the_keyboard_act_in_it_in_order) {
  const ChatStroke on_the_world[] = {
      {"ab"}, {"c"}, {"", k_backspace}, {"d"}, {"", k_left}, {"e"}, {"", SDL_SCANCODE_END}, {"f"}, {"", k_backspace},
      {"g"}};
  const ChatStroke on_a_window[] = {{"", SDL_SCANCODE_HOME},
                                    {"h"},
                                    {"", SDL_SCANCODE_DELETE},
                                    {"", SDL_SCANCODE_END},
                                    {"ij"},
                                    {"", k_left},
                                    {"", k_left},
                                    {"k"},
                                    {"", k_backspace},
                                    {"l"}};
  const ChatStroke on_the_chat[] = {{"m"}, {"", k_backspace},      {"no"}, {"", k_left}, {"", k_backspace},
                                    {"p"}, {"", SDL_SCANCODE_END}, {"q"},  {"", k_left}, {"r"}};
  const ClickPlaces at = start_with_go();
  const ClickRound clicks[] = {
      {"the world", at.world, on_the_world},
      {"the HP/MP window's body", at.window_body, on_a_window},
      {"the chat's message area", at.chat_messages, on_the_chat},
  };
  // The toolkit takes one editing key a frame.
  EXPECT_EQ(edit_around_clicks(clicks, 12), "ho abedglpoijrq");
}

TEST_F(ChatEditingAroundClicks, editing_keys_typed_while_a_windows_opacity_menu_is_open_act_in_the_line) {
  press(SDL_SCANCODE_RETURN);
  driver().type_text("helo");
  driver().frame();
  const ImRect chat = window_rect(ui::kChatWindow);
  // The opacity menu opens from a secondary click on the Chat's title bar.
  driver().click_at(ImVec2(chat.Min.x + 60.0f, chat.Min.y + 8.0f), 1);
  driver().frame();
  ASSERT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
  const ChatStroke strokes[] = {{"", k_backspace}, {"lo"}, {"", k_left},           {"", k_left},
                                {"", k_backspace}, {"L"},  {"", SDL_SCANCODE_END}, {"!"}};
  for (const ChatStroke& s : strokes) {
    stroke(s);
    driver().frame();
  }
  EXPECT_TRUE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
  // Escape closes the menu; the line takes the keyboard back and the keys act in it.
  press(SDL_SCANCODE_ESCAPE);
  driver().frame(10);
  EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel));
  EXPECT_EQ(hud().chat_state.draft, "heLlo!");
  sent();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say heLlo!"}));
}

// The shortcuts typed in the frames of a press and a release (select all, copy, paste, cut, undo) act
// in the line with the modifiers they were typed with, and undo reaches back over the click: Ctrl+Z
// typed right after a click undoes what was typed before it.
TEST_F(ChatEditingAroundClicks, shortcuts_typed_around_clicks_act_in_the_line_as_typed) {
  const test::ClipboardTurn clipboard;
  const ChatStroke select_all{"", SDL_SCANCODE_A, {.ctrl = true}};
  const ChatStroke copy{"", SDL_SCANCODE_C, {.ctrl = true}};
  const ChatStroke paste{"", SDL_SCANCODE_V, {.ctrl = true}};
  const ChatStroke cut{"", SDL_SCANCODE_X, {.ctrl = true}};
  const ChatStroke shift_insert{"", SDL_SCANCODE_INSERT, {.shift = true}};
  const ChatStroke undo{"", SDL_SCANCODE_Z, {.ctrl = true}};
  // Two before the press within its frame, two after it, two in each of two frames while the button is
  // held, two before the release within its frame and two after it.
  const ChatStroke on_the_world[] = {select_all, {"Z"}, copy,        {"", SDL_SCANCODE_END}, {"y"}, undo, paste,
                                     select_all, cut,   shift_insert};
  const ChatStroke on_a_window[] = {
      {"ab"}, select_all, copy, {"", SDL_SCANCODE_END}, {"cd"}, {"", SDL_SCANCODE_HOME}, paste, {"Q"}, undo, undo};
  // Only the cursor moves until the release; the two undos after it take back the "d" and the "c"
  // typed around the click before.
  const ChatStroke on_the_chat[] = {{"", k_left},
                                    {"", SDL_SCANCODE_HOME},
                                    {"", SDL_SCANCODE_END},
                                    {"", k_left},
                                    {"", SDL_SCANCODE_HOME},
                                    {"", SDL_SCANCODE_RIGHT},
                                    {"", SDL_SCANCODE_END},
                                    {"", k_left},
                                    undo,
                                    undo};
  const ClickPlaces at = start_with_go();
  const ClickRound clicks[] = {
      {"the world", at.world, on_the_world},
      {"the HP/MP window's body", at.window_body, on_a_window},
      {"the chat's message area", at.chat_messages, on_the_chat},
  };
  // The toolkit takes one editing key a frame, and a shortcut's modifier let go waits for the next.
  EXPECT_EQ(edit_around_clicks(clicks, 20), "ZZab");
}

// "abc", a click on the world, then at once Ctrl+A and "Z": the line says "Z".
TEST_F(ChatEditingAroundClicks, select_all_and_a_letter_typed_right_after_a_click_replace_the_line) {
  line_then_press_on_the_world("abc");
  driver().pointer_up();
  stroke({"", SDL_SCANCODE_A, {.ctrl = true}});
  driver().type_text("Z");
  driver().frame(6);
  EXPECT_EQ(hud().chat_state.draft, "Z");
  sent();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say Z"}));
}

// A hotkey pressed after letters kept for the line acts after them: its text is the draft.
TEST_F(ChatEditingAroundClicks, a_hotkey_pressed_after_letters_kept_for_the_line_acts_after_them) {
  hud().hotkey_bar[0].text = "hello";
  hud().hotkey_bar[0].flag = false;
  line_then_press_on_the_world("x");
  driver().type_text("ab");
  driver().press_key(SDL_SCANCODE_F1);
  driver().frame();
  driver().pointer_up();
  driver().frame(6);
  EXPECT_EQ(hud().chat_state.draft, "hello");
  driver().type_text("Z");
  driver().frame(3);
  sent();
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), (std::vector<std::string>{"say helloZ"}));
}

// A hotkey's text put into the draft while the line holds the keyboard, or waits for it after a press
// on the world, shows in the line at once, and typing goes on after it.
TEST_F(ChatEditingAroundClicks, a_hotkeys_text_shows_in_a_line_that_holds_or_waits_for_the_keyboard) {
  hud().hotkey_bar[0].text = "hello";
  hud().hotkey_bar[0].flag = false;
  enum class While { Holding, HeldOnTheWorld, TypedInTheSameFrame };
  for (const While during : {While::Holding, While::HeldOnTheWorld, While::TypedInTheSameFrame}) {
    const bool held_on_the_world = during == While::HeldOnTheWorld;
    SCOPED_TRACE(static_cast<int>(during));
    press(SDL_SCANCODE_RETURN);
    driver().type_text("abc");
    driver().frame(2);
    ASSERT_TRUE(active("chat_draft"));
    if (held_on_the_world) {
      const ImVec2 at = tile_centre(3, 6);
      driver().move_pointer(at.x, at.y);
      driver().frame();
      driver().pointer_down();
      driver().frame();
    }
    if (during == While::TypedInTheSameFrame) {
      // F1 and the next letter read before one frame.
      driver().press_key(SDL_SCANCODE_F1);
      driver().type_text("Z");
      driver().frame();
    } else {
      press(SDL_SCANCODE_F1);
      driver().frame(3);
      EXPECT_EQ(hud().chat_state.draft, "hello");
      driver().type_text("Z");
      driver().frame();
    }
    if (held_on_the_world) {
      driver().pointer_up();
      driver().frame();
    }
    driver().frame(4);
    // What the line shows is the toolkit's own copy of the text it edits.
    ASSERT_TRUE(active("chat_draft"));
    const ImGuiInputTextState* line = ImGui::GetInputTextState(driver().active_id());
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line->TextA.Data, "helloZ");
    sent();
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(sent(), (std::vector<std::string>{"say helloZ"}));
    driver().frame(2);
  }
}

TEST_F(MapDrags, an_item_dragged_off_a_tile_moves_from_the_ground_with_the_maps_stack_positions) {
  driver().drag(tile_centre(6, 5), tile_centre(7, 5));
  EXPECT_EQ(sent(), (std::vector<std::string>{"move 101 x1 from (6,5,7) stack 1 to (7,5,7) stack 1"}));
}

TEST_F(MapDrags, a_creature_dragged_onto_a_free_neighbouring_tile_is_pushed_there) {
  driver().drag(tile_centre(5, 6), tile_centre(4, 6));
  EXPECT_EQ(sent(), (std::vector<std::string>{"move 99 x1 from (5,6,7) stack 0 to (4,6,7) stack 0"}));
}

// Every text field of the game's windows, opened with its real state: a click focuses it, "wasd" and
// Ctrl+Left are typed into it, then Enter. Nothing walks, turns, fires a hotkey or asks the chat
// for anything; the field holds the text; Enter does the field's own job and nothing else.
struct TextFieldCase {
  std::string name;
  std::function<void(App&)> open;
  std::string field;
  std::function<std::string(App&)> text;
  // What Enter sends, and what else it must have done.
  std::vector<std::string> enter_sends;
  std::function<void(App&)> after_enter = [](App&) {};
  // The widgets the player clicks in turn to reach the field (menu bar buttons, tabs).
  std::vector<std::string> clicks = {};
  // The server messages the window shows once it is open, as the session delivers them.
  std::function<void(net::EventSink&)> receive = [](net::EventSink&) {};
  // Then the player's clicks on what the server sent (a row, to see its detail).
  std::vector<std::string> clicks_after = {};
};

// The market as the server opens it: one offer of the demo item.
void receive_market(net::EventSink& events) {
  net::MarketData data;
  data.depot_town = "Thais";
  data.bank_balance = 1000;
  net::MarketOffer offer;
  offer.offer_id = 1;
  offer.item = net::MarketItem{.name = "Stone", .second_text = {}, .third_text = {}, .item_id = 101, .amount = 1};
  offer.price = 10;
  offer.seller = "Bo";
  data.offers.push_back(offer);
  events.send(net::ev::MarketData{data});
}

// The store's offers as the server lists them: a name change first, which asks for the new name.
void receive_store(net::EventSink& events) {
  net::StoreOffers offers;
  offers.offers.push_back(net::StoreOffer{.category = "Extras",
                                          .name = "Name Change",
                                          .description = "A new name.",
                                          .price = 250,
                                          .offer_id = 3,
                                          .icon_item_id = 101,
                                          .kind = 2});
  events.send(net::ev::StoreOffers{offers});
}

// The store's offers and the player's coins, which let "Send coins" open its dialog.
void receive_store_and_coins(net::EventSink& events) {
  receive_store(events);
  events.send(net::ev::CoinBalance{.coins = 500, .reserved_coins = 0});
}

// The houses of one town as the server lists them.
void receive_houses(net::EventSink& events) {
  net::HouseList list;
  list.towns.push_back(net::HouseTown{.id = 1, .name = "Thais", .house_count = 1});
  list.town = 1;
  net::HouseEntry house;
  house.id = 7;
  house.name = "Harbour Flat";
  house.size = 20;
  house.beds = 1;
  house.rent = 500;
  house.x1 = 3;
  house.y1 = 3;
  house.x2 = 6;
  house.y2 = 6;
  house.lowest_floor = 6;
  house.highest_floor = 7;
  house.start_floor = 7;
  list.houses.push_back(house);
  events.send(net::ev::HouseList{list});
}

// The NPC beside the player greeted, its trade panel opened by the server.
void open_npc_shop_beside(App& app) {
  open_npc_window_beside(app);
  app.interaction.last_greeted_npc = "Ferrin";
}
void receive_npc_shop(net::EventSink& events) {
  events.send(net::ev::NpcShopOpened{{net::NpcShopItem{"Stone", 10, 5, 101, 0}}, 0});
}

std::vector<TextFieldCase> text_field_cases() {
  return {
      {"npc_chat_line",
       [](App& app) { open_npc_window_beside(app); },
       "npc_chat",
       [](App& app) { return app.interaction.npc_windows.at(0).input; },
       {"say wasd"}},
      {"add_vip_name",
       [](App& app) { app.game_lists.vip.add_vip_name = std::string(); },
       "add_vip_name",
       [](App& app) { return app.game_lists.vip.add_vip_name.value_or("(closed)"); },
       {"add vip wasd"},
       [](App& app) { EXPECT_FALSE(app.game_lists.vip.add_vip_name.has_value()); }},
      {"writable_text_window",
       [](App& app) {
         TextWindowState window;
         window.writable = true;
         window.max_length = 100;
         app.extra_windows.text_window = window;
       },
       "text_window_text",
       [](App& app) {
         const std::string text = app.extra_windows.text_window ? app.extra_windows.text_window->text : "(closed)";
         return text.substr(0, text.find('\n'));
       },
       {},
       [](App& app) {
         // Ctrl+Left went back over the word: the line break comes before it.
         ASSERT_TRUE(app.extra_windows.text_window.has_value());
         EXPECT_EQ(app.extra_windows.text_window->text, "\nwasd");
       }},
      {"marker_editor",
       [](App& app) { app.minimap.marker_editor = windows::MarkerEditorState{}; },
       "Description",
       [](App& app) { return app.minimap.marker_editor ? app.minimap.marker_editor->description : "(closed)"; },
       {}},
      {"hotkey_text",
       [](App& app) {
         ui::GameHud& hud = *screen_hud(app.screen);
         hud.chat.open = hud.inventory.open = hud.minimap.open = hud.stats.open = false;
         hud.hotkeys_size = ui::Vec2f{300.0f, 400.0f};
         hud.apply_hotkeys_size = true;
       },
       "F1 text",
       [](App& app) { return screen_hud(app.screen)->hotkey_bar[0].text; },
       {}},
      {"chat_line",
       [](App&) {},
       "chat_draft",
       [](App& app) { return screen_hud(app.screen)->chat_state.draft; },
       {"say wasd"},
       [](App& app) { EXPECT_FALSE(screen_hud(app.screen)->chat_state.chat_on); }},
      {"channels_dialog_private_name",
       [](App& app) { screen_hud(app.screen)->chat_state.channel_dialog = ui::ChannelDialog{}; },
       "private_name",
       [](App& app) {
         const auto& dialog = screen_hud(app.screen)->chat_state.channel_dialog;
         return dialog ? dialog->private_name : std::string("(closed)");
       },
       {"open private wasd"},
       [](App& app) { EXPECT_FALSE(screen_hud(app.screen)->chat_state.channel_dialog.has_value()); }},
      {"invite_name_dialog",
       [](App& app) {
         screen_hud(app.screen)->chat_state.name_dialog = std::string();
         screen_hud(app.screen)->chat_state.name_dialog_mode = 1;
       },
       "name_dialog",
       [](App& app) { return screen_hud(app.screen)->chat_state.name_dialog.value_or("(closed)"); },
       {"invite wasd"}},
      {"market_search",
       [](App&) {},
       "Search item... (e.g. sword, rune, coins)",
       [](App& app) { return app.market ? app.market->search : std::string("(closed)"); },
       {},
       [](App& app) { EXPECT_TRUE(app.market.has_value()); },
       {},
       receive_market},
      {"npc_shop_search",
       open_npc_shop_beside,
       "npc_shop_search",
       [](App& app) {
         const auto& shop = app.interaction.npc_windows.at(0).shop;
         return shop ? shop->search : std::string("(no shop)");
       },
       {},
       [](App& app) { EXPECT_EQ(app.interaction.npc_windows.at(0).input, ""); },
       {},
       receive_npc_shop},
      {"layout_name",
       [](App&) {},
       "layout_preset_name",
       [](App& app) { return screen_hud(app.screen)->layout_preset_name_input; },
       {},
       [](App& app) {
         // Enter saved the layout under the typed name.
         EXPECT_EQ(screen_hud(app.screen)->layout_preset_names, std::vector<std::string>{"wasd"});
       },
       {"Layouts"}},
      {"store_new_name",
       [](App&) {},
       "New name",
       [](App& app) { return app.store ? app.store->new_name : std::string("(closed)"); },
       {},
       [](App& app) { EXPECT_TRUE(app.store.has_value()); },
       {"Store"},
       receive_store},
      {"send_coins_name",
       [](App&) {},
       "Name",
       [](App& app) {
         return app.store && app.store->send_form ? app.store->send_form->name : std::string("(closed)");
       },
       {},
       [](App& app) {
         // Enter sent no coins: the dialog stays for its own button.
         ASSERT_TRUE(app.store.has_value());
         EXPECT_TRUE(app.store->send_form.has_value());
       },
       {"Store"},
       receive_store_and_coins,
       {"Send coins"}},
      {"bestiary_search",
       [](App&) {},
       "Search creature... (e.g. rat, dragon)",
       [](App& app) { return app.cyclopedia.bestiary_search; },
       {},
       [](App& app) { EXPECT_TRUE(app.cyclopedia.open); },
       {"Cyclopedia"}},
      {"task_search",
       [](App&) {},
       "Search task or creature... (e.g. troll, dragon)",
       [](App& app) { return app.cyclopedia.task_search; },
       {},
       [](App& app) { EXPECT_TRUE(app.cyclopedia.open); },
       {"Cyclopedia", "Tasks "}},
      {"house_search",
       [](App&) {},
       "Search house or owner...",
       [](App& app) { return app.cyclopedia.house_search; },
       {},
       [](App& app) { EXPECT_TRUE(app.cyclopedia.open); },
       {"Cyclopedia", "Houses "},
       receive_houses},
      {"house_bid",
       [](App&) {},
       "Gold",
       [](App& app) { return app.cyclopedia.bid_text; },
       {},
       [](App& app) { EXPECT_TRUE(app.cyclopedia.open); },
       {"Cyclopedia", "Houses "},
       receive_houses,
       {"Harbour Flat"}},
  };
}

class TextFieldSweep : public KeyRouting, public ::testing::WithParamInterface<TextFieldCase> {};

TEST_P(TextFieldSweep, typing_stays_in_the_field_and_enter_does_the_fields_own_job) {
  const TextFieldCase& c = GetParam();
  open_as_played(c, 2);
  // What opening the window asked of the server is not the field's.
  sent();
  driver().click(c.field);
  ASSERT_TRUE(active(c.field));
  // A field the window filled in (the lowest bid) keeps that text before the typed one.
  const std::string filled_in = c.text(app());
  driver().type_text("wasd");
  driver().frame();
  press(SDL_SCANCODE_LEFT, {.ctrl = true});
  EXPECT_EQ(sent(), std::vector<std::string>{});
  EXPECT_EQ(c.text(app()), filled_in + "wasd");
  if (c.field != "chat_draft") {
    EXPECT_FALSE(hud().chat_state.chat_on);
    EXPECT_EQ(hud().chat_state.draft, "");
  }
  press(SDL_SCANCODE_RETURN);
  EXPECT_EQ(sent(), c.enter_sends);
  if (c.field != "chat_draft") {
    EXPECT_FALSE(hud().chat_state.chat_on);
  }
  c.after_enter(app());
}

INSTANTIATE_TEST_SUITE_P(GameWindows, TextFieldSweep, ::testing::ValuesIn(text_field_cases()),
                         [](const ::testing::TestParamInfo<TextFieldCase>& info) { return info.param.name; });

// Every clickable widget the widget registry knows, one window at a time over the bare HUD: with the
// pointer at its centre, that widget and not another of its window is the toolkit's hovered item.
struct HoverCase {
  std::string name;
  std::function<void(App&)> open;
  // As in the text-field sweep: the player's clicks that open the window, then the server's messages.
  std::vector<std::string> clicks = {};
  std::function<void(net::EventSink&)> receive = [](net::EventSink&) {};
  // Then the player's clicks on what the server sent (a row, to see its detail).
  std::vector<std::string> clicks_after = {};
};

void close_side_windows(ui::GameHud& hud) {
  hud.stats.open = hud.hotkeys.open = hud.chat.open = hud.minimap.open = hud.inventory.open = hud.options.open =
      hud.skills.open = hud.open_key_bindings = false;
}

std::vector<HoverCase> hover_cases() {
  const auto hud = [](App& app) -> ui::GameHud& { return *screen_hud(app.screen); };
  return {
      {"stats", [=](App& app) { hud(app).stats.open = true; }},
      // The sizes a layout gives: without one the toolkit fits the window to a list it has not
      // filled yet.
      {"hotkeys",
       [=](App& app) {
         hud(app).hotkeys.open = true;
         hud(app).hotkeys_size = ui::Vec2f{300.0f, 400.0f};
         hud(app).apply_hotkeys_size = true;
       }},
      {"chat", [=](App& app) { hud(app).chat.open = true; }},
      {"minimap", [=](App& app) { hud(app).minimap.open = true; }},
      {"inventory", [=](App& app) { hud(app).inventory.open = true; }},
      {"options", [=](App& app) { hud(app).options.open = true; }},
      {"skills",
       [=](App& app) {
         hud(app).skills.open = true;
         hud(app).skills_size = ui::Vec2f{220.0f, 300.0f};
         hud(app).apply_skills_size = true;
       }},
      {"keyboard_shortcuts", [=](App& app) { hud(app).open_key_bindings = true; }},
      {"channels_dialog", [=](App& app) { hud(app).chat_state.channel_dialog = ui::ChannelDialog{}; }},
      {"name_dialog", [=](App& app) { hud(app).chat_state.name_dialog = std::string(); }},
      {"vip_list", [](App& app) { app.side_windows.vip_list_open = true; }},
      {"battle_list", [](App& app) { app.panels.battle_list.open = true; }},
      {"ignore_list", [](App& app) { app.side_windows.ignore_list_open = true; }},
      {"add_vip", [](App& app) { app.game_lists.vip.add_vip_name = std::string(); }},
      {"npc_window", [](App& app) { open_npc_window_beside(app); }},
      {"text_window",
       [](App& app) {
         TextWindowState window;
         window.writable = true;
         app.extra_windows.text_window = window;
       }},
      {"marker_editor", [](App& app) { app.minimap.marker_editor = windows::MarkerEditorState{}; }},
      {"logout_dialog", [](App& app) { app.logout_confirm_open = true; }},
      {"market", [](App&) {}, {}, receive_market},
      {"npc_shop", open_npc_shop_beside, {}, receive_npc_shop},
      {"layouts_menu", [](App&) {}, {"Layouts"}},
      {"store", [](App&) {}, {"Store"}, receive_store},
      {"cyclopedia_bestiary", [](App&) {}, {"Cyclopedia"}},
      {"cyclopedia_tasks", [](App&) {}, {"Cyclopedia", "Tasks "}},
      {"cyclopedia_houses", [](App&) {}, {"Cyclopedia", "Houses "}, receive_houses},
      // The house's detail with its picture drawn and the "Map", "^" and "v" buttons over it.
      {"cyclopedia_house_detail", [](App&) {}, {"Cyclopedia", "Houses "}, receive_houses, {"Harbour Flat"}},
  };
}

class HoverSweep : public KeyRouting, public ::testing::WithParamInterface<HoverCase> {
 protected:
  // The bare HUD from its first frames on.
  void before_first_frames() override { close_side_windows(hud()); }
};

TEST_P(HoverSweep, each_widget_is_the_hovered_item_at_its_centre) {
  std::set<unsigned> bare;
  for (const test::WidgetRect& w : driver().widgets()) bare.insert(w.id);
  const HoverCase& c = GetParam();
  open_as_played(c, 3);
  const std::vector<test::WidgetRect> widgets = driver().widgets();
  std::map<unsigned, std::string> mine;
  for (const test::WidgetRect& w : widgets) {
    if (w.id != 0 && !bare.contains(w.id)) mine.emplace(w.id, w.label);
  }
  ASSERT_FALSE(mine.empty()) << "the window drew no widget";
  for (const test::WidgetRect& w : widgets) {
    if (!mine.contains(w.id) || w.max.x <= w.min.x || w.max.y <= w.min.y) continue;
    driver().move_pointer(w.centre().x, w.centre().y);
    driver().frame();
    const unsigned hovered = driver().hovered_id();
    if (hovered != w.id && mine.contains(hovered)) {
      ADD_FAILURE() << "\"" << w.label << "\" lies under \"" << mine.at(hovered) << "\"";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GameWindows, HoverSweep, ::testing::ValuesIn(hover_cases()),
                         [](const ::testing::TestParamInfo<HoverCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kavra::app
