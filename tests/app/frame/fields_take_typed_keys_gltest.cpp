// The text fields that ask for the keyboard as they open, met as the player meets them: the action
// that opens the field (the program's start, a click, a drag, a server's message), then keys typed at
// once, one a frame, from the frame of that action on, or only once the field shows, when the keys
// typed with the action would have acted. The toolkit hands the keyboard over a frame after the
// field asks and drops the text typed in the frame it arrives; still every key ends in the field, in
// the order typed, editing keys too, and a text the field held and selects as it takes the keyboard
// gives way to what was typed. Whole frames of the program at 1280 × 720, keys, text and clicks as
// SDL events.

#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/screens/remembered_login.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/map_loading.hpp"
#include "app/shell/server_key.hpp"
#include "net/events.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/test_rsa.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

// The address the last login used, which the login box shows again.
constexpr const char* k_known_email = "tester@example.com";
// The demo item, a stack of which lies in the backpack.
constexpr std::uint16_t k_stacked_item = 101;
constexpr std::uint32_t k_lena = 0x80000010u;

// A key the player types: text as the system delivers it with the keys that typed it, or a key
// pressed and let go; read before the same frame as the next stroke when `joined`. Or a pause: no
// key until a frame has drawn the field.
struct Stroke {
  std::string text;
  int key = SDL_SCANCODE_UNKNOWN;
  bool joined = false;
  bool until_shown = false;
};
Stroke typed(std::string text) { return Stroke{std::move(text)}; }
Stroke pressed(int key) { return Stroke{{}, key}; }
// Frames with nothing typed until one has drawn the field: the next stroke is read after it. Keys
// typed with the action act in that frame (the one after the action's frame, or later when the
// action's window opens a frame after it), so what follows is typed a frame after them.
Stroke once_shown() {
  Stroke pause;
  pause.until_shown = true;
  return pause;
}
// The stroke, and the next one with it before one frame.
Stroke with_next(Stroke stroke) {
  stroke.joined = true;
  return stroke;
}

class FieldsTakeTypedKeys;

struct OpeningField {
  std::string name;
  // Brings the program, through whole frames, to where the player takes the action that opens the
  // field.
  std::function<void(FieldsTakeTypedKeys&)> prepare;
  // The action, read before the frame that takes it: in that frame the first stroke is typed.
  std::function<void(FieldsTakeTypedKeys&)> act;
  // The field's widget and its text as the program holds it.
  std::string field;
  std::function<std::string(App&)> text;
  // One a frame from the frame of the action on.
  std::vector<Stroke> strokes;
  // What the field holds once the keys have acted, and what they sent.
  std::string holds;
  std::vector<std::string> sends = {};
  // What the field shows after the action's frame, before any typed key acts in it.
  std::optional<std::string> opens_with = std::nullopt;
  // The field still holds the keyboard once the keys have acted (an Enter may have closed it or
  // handed the form in).
  bool keeps_keyboard = true;
  // The address a login the keys handed in asks the login server for.
  std::optional<std::string> logs_in_as = std::nullopt;
};

void PrintTo(const OpeningField& c, std::ostream* out) { *out << c.name; }

class FieldsTakeTypedKeys : public testing::CharacterListAppGlTest, public ::testing::WithParamInterface<OpeningField> {
 public:
  using CharacterListAppGlTest::log_out;
  using CharacterListAppGlTest::press_ctrl;

  // The server's messages, as the session delivers them.
  net::EventSink& server() { return session_->events; }

  // The program as it starts after the splash: the login screen, its HUD set aside for an entry, and
  // no frame run yet.
  void start_at_login() {
    ASSERT_NO_FATAL_FAILURE(take(demo_app(), 1280, 720));
    env_.unset("PELMORA_MAP_PREVIEW");
    GameScreen* game = std::get_if<GameScreen>(&app().screen);
    ASSERT_NE(game, nullptr);
    app().reserved_hud = std::move(game->hud);
    app().screen = LoginForm{};
    driver_ = std::make_unique<test::AppDriver>(app());
  }

  // The login remembered from an earlier start, in the settings the program reads at its start.
  void remember_login() {
    env_.set("XDG_DATA_HOME", (data_.path() / "user").string());
    save_remembered_login(k_known_email, "secret");
  }

  // The character list a login with the known address led to.
  void at_character_list() {
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app(), 1280, 720));
    app().login_email = k_known_email;
    driver().frame(2);
  }

  // Ana in the world on the demo's grass, as she entered it from the character list.
  void in_world(AssetSet assets = build_demo_assets()) {
    WorldMap world;
    world.tiles = demo_world_tiles();
    ASSERT_NO_FATAL_FAILURE(start_at_character_list(demo_app_with(std::move(assets), std::move(world)), 1280, 720));
    app().login_email = k_known_email;
    ASSERT_NO_FATAL_FAILURE(enter_world());
    driver().frame(2);
  }

  // The pointer on `at` and `button` pressed there, each in a frame of its own; the release is the
  // case's action.
  void press_at(ImVec2 at, int button = 0) {
    driver().move_pointer(at.x, at.y);
    driver().frame();
    driver().pointer_down(button);
    driver().frame();
  }
  void press_on(std::string_view label, int button = 0) { press_at(driver().widget(label).centre(), button); }

  // The requests sent since the last call, as texts.
  std::vector<std::string> sent() {
    std::vector<net::ClientCommand> commands;
    if (session_) {
      while (auto command = session_->commands.try_recv()) commands.push_back(std::move(*command));
    }
    return testing::sent_texts(commands);
  }

  void type(const Stroke& stroke) {
    if (stroke.key != SDL_SCANCODE_UNKNOWN) driver().press_key(stroke.key);
    if (!stroke.text.empty()) driver().type_text(stroke.text);
  }

  // A login server on loopback that the program's logins go to; it reads each request and closes.
  test::FakeLoginServer& login_server() {
    if (!login_server_) {
      install_server_rsa_modulus(test::test_rsa_modulus());
      login_server_ = std::make_unique<test::FakeLoginServer>(
          [](const test::LoginRequestSeen&) { return test::LoginAction::close(); });
      env_.set("PELMORA_LOGIN_HOST", "127.0.0.1").set("PELMORA_LOGIN_PORT", std::to_string(login_server_->port()));
    }
    return *login_server_;
  }

 private:
  std::unique_ptr<test::FakeLoginServer> login_server_;
};

// "zedd", Backspace, "@example.org": the address typed into the login box, an editing key among it.
std::vector<Stroke> typed_address() {
  return {typed("z"), typed("e"), typed("d"), typed("d"), pressed(SDL_SCANCODE_BACKSPACE), typed("@example.org")};
}

std::string login_email(App& app) {
  const LoginForm* form = std::get_if<LoginForm>(&app.screen);
  return form != nullptr ? form->email : std::string("(no login box)");
}

// Cancel on Character Selection, pressed; its release leads back to the login box.
void press_cancel_on_character_selection(FieldsTakeTypedKeys& t) {
  ASSERT_TRUE(std::holds_alternative<CharacterScreen>(t.app().screen));
  t.press_on("Cancel");
}

void release_primary(FieldsTakeTypedKeys& t) { t.driver().pointer_up(0); }

// Cancel on Character Selection pressed, the list reached by a login with the known address.
void prepare_cancel(FieldsTakeTypedKeys& t) {
  ASSERT_NO_FATAL_FAILURE(t.at_character_list());
  press_cancel_on_character_selection(t);
}

// The same with the program's logins going to a login server on loopback.
void prepare_login_after_cancel(FieldsTakeTypedKeys& t) {
  t.login_server();
  prepare_cancel(t);
}

// Lena beside Ana in the world.
void place_lena(FieldsTakeTypedKeys& t) {
  ASSERT_NO_FATAL_FAILURE(t.in_world());
  net::CreatureInfo lena;
  lena.id = k_lena;
  lena.name = "Lena";
  lena.position = {6, 5, 7};
  t.app().world_map.creatures.insert_or_assign(k_lena, lena);
  t.driver().frame(2);
}

// The secondary button pressed on Lena; its release opens her window.
void prepare_lena(FieldsTakeTypedKeys& t) {
  ASSERT_NO_FATAL_FAILURE(place_lena(t));
  t.press_at(testing::tile_centre(t.app(), 6, 5), 1);
}

std::string npc_line(App& app) {
  return app.interaction.npc_windows.empty() ? "(closed)" : app.interaction.npc_windows[0].input;
}

// The VIP list's "Add new VIP", pressed; its release opens the name dialog.
void prepare_add_vip(FieldsTakeTypedKeys& t) {
  ASSERT_NO_FATAL_FAILURE(t.in_world());
  t.press_ctrl(SDL_SCANCODE_P);
  ASSERT_TRUE(t.app().side_windows.vip_list_open);
  t.driver().click_at(t.driver().widget("vip_list_bg").centre(), 1);
  t.driver().frame();
  t.press_on("Add new VIP");
}

std::string vip_name(App& app) { return app.game_lists.vip.add_vip_name.value_or("(closed)"); }

// Forty of the demo item in the backpack's first slot, dragged to its second with Ctrl held; the
// button's release asks how many to move.
void prepare_move_count(FieldsTakeTypedKeys& t) {
  AssetSet assets = build_demo_assets();
  assets.things.items.at(k_stacked_item - assets::k_first_item_id).stackable = true;
  ASSERT_NO_FATAL_FAILURE(t.in_world(std::move(assets)));
  net::OpenContainer backpack;
  backpack.index = 0;
  backpack.container_item_id = 102;
  backpack.name = "Backpack";
  backpack.capacity = 20;
  backpack.items = {net::SlotItem{.item_id = k_stacked_item, .count = 40}};
  t.server().send(net::ev::ContainersChanged{{backpack}});
  t.driver().frame(3);
  const ImVec2 from = t.driver().widget("container_slot 0.0").centre();
  const ImVec2 to = t.driver().widget("container_slot 0.1").centre();
  t.driver().key_down(SDL_SCANCODE_LCTRL, ui::KeyModifiers{.ctrl = true});
  t.press_at(from);
  for (int step = 1; step <= 4; ++step) {
    const float along = static_cast<float>(step) / 4.0f;
    t.driver().move_pointer(from.x + (to.x - from.x) * along, from.y + (to.y - from.y) * along);
    t.driver().frame();
  }
}

// The drag's release, Ctrl let go with it.
void release_ctrl_drag(FieldsTakeTypedKeys& t) {
  t.driver().pointer_up(0);
  t.driver().key_up(SDL_SCANCODE_LCTRL);
}

std::string move_amount(App& app) {
  return app.interaction.move_count_prompt ? app.interaction.move_count_prompt->amount_text : "(closed)";
}

std::vector<OpeningField> opening_fields() {
  return {
      {"login_email_at_start",
       [](FieldsTakeTypedKeys& t) { t.start_at_login(); },
       // The program's first frame shows the login box.
       [](FieldsTakeTypedKeys&) {},
       "##email",
       login_email,
       typed_address(),
       "zed@example.org",
       {},
       ""},
      {"login_email_at_start_with_a_remembered_address",
       [](FieldsTakeTypedKeys& t) {
         t.remember_login();
         t.start_at_login();
       },
       [](FieldsTakeTypedKeys&) {},
       "##email",
       login_email,
       typed_address(),
       "zed@example.org",
       {},
       k_known_email},
      {"login_email_after_cancel_on_character_selection",
       prepare_cancel,
       release_primary,
       "##email",
       login_email,
       typed_address(),
       "zed@example.org",
       {},
       k_known_email},
      // The address was typed into the box before the player logged in (the toolkit keeps that edit's
      // cursor); it is replaced all the same.
      {"login_email_after_cancel_with_the_address_typed_before",
       [](FieldsTakeTypedKeys& t) {
         ASSERT_NO_FATAL_FAILURE(t.at_character_list());
         press_cancel_on_character_selection(t);
         release_primary(t);
         t.driver().frame(3);
         t.driver().type_text(k_known_email);
         // A frame takes one press of each key.
         t.driver().frame(8);
         ASSERT_EQ(login_email(t.app()), k_known_email);
         // The login server's list leads back to Character Selection.
         t.app().screen = new_character_screen(t.app().character_list);
         t.driver().frame(3);
         press_cancel_on_character_selection(t);
       },
       release_primary,
       "##email",
       login_email,
       typed_address(),
       "zed@example.org",
       {},
       k_known_email},
      {"login_email_after_a_logout",
       [](FieldsTakeTypedKeys& t) {
         ASSERT_NO_FATAL_FAILURE(t.in_world());
         ASSERT_NO_FATAL_FAILURE(t.log_out());
         t.driver().frame(2);
         press_cancel_on_character_selection(t);
       },
       release_primary,
       "##email",
       login_email,
       typed_address(),
       "zed@example.org",
       {},
       k_known_email},
      // The address and Enter typed at once hand in the address typed.
      {"login_email_and_enter_after_cancel",
       prepare_login_after_cancel,
       release_primary,
       "##email",
       login_email,
       {typed("zed"), with_next(typed("@example.org")), pressed(SDL_SCANCODE_RETURN)},
       "zed@example.org",
       {},
       k_known_email,
       false,
       "zed@example.org"},
      {"login_email_and_enter_after_cancel_in_one_frame",
       prepare_login_after_cancel,
       release_primary,
       "##email",
       login_email,
       {with_next(typed("zed@example.org")), pressed(SDL_SCANCODE_RETURN)},
       "zed@example.org",
       {},
       k_known_email,
       false,
       "zed@example.org"},
      // The server ends the session while the player types in the chat line, which still holds the
      // keyboard as the login box opens (the frame takes the session's end after its windows): an
      // Enter typed as the box opens hands the login in.
      {"login_email_and_enter_after_a_disconnect_while_typing_in_the_chat",
       [](FieldsTakeTypedKeys& t) {
         t.login_server();
         ASSERT_NO_FATAL_FAILURE(t.in_world());
         t.driver().press_key(SDL_SCANCODE_RETURN);
         t.driver().type_text("hi");
         t.driver().frame(4);
         ASSERT_TRUE(t.active("chat_draft"));
       },
       [](FieldsTakeTypedKeys& t) {
         t.server().send(net::ev::Disconnected{"Connection lost."});
         t.driver().frame();
       },
       "##email",
       login_email,
       {pressed(SDL_SCANCODE_RETURN)},
       k_known_email,
       {},
       k_known_email,
       true,
       k_known_email},
      // A right click on Lena beside the player opens her window and greets her with "hi"; the player
      // says "hi" again at once: the letters act as the window shows, the Enter a frame after them.
      {"npc_chat_line",
       prepare_lena,
       [](FieldsTakeTypedKeys& t) { t.driver().pointer_up(1); },
       "npc_chat",
       npc_line,
       {typed("h"), typed("i"), pressed(SDL_SCANCODE_RETURN)},
       "",
       {"say hi", "say hi"}},
      // "hi" and Enter read before one frame: with the click's release, and once her window shows, a
      // frame after those typed with the release act.
      {"npc_chat_line_hi_and_enter_at_once",
       prepare_lena,
       [](FieldsTakeTypedKeys& t) { t.driver().pointer_up(1); },
       "npc_chat",
       npc_line,
       {with_next(typed("hi")), pressed(SDL_SCANCODE_RETURN)},
       "",
       {"say hi", "say hi"}},
      {"npc_chat_line_hi_and_enter_in_the_next_frame",
       prepare_lena,
       [](FieldsTakeTypedKeys& t) { t.driver().pointer_up(1); },
       "npc_chat",
       npc_line,
       {once_shown(), with_next(typed("hi")), pressed(SDL_SCANCODE_RETURN)},
       "",
       {"say hi", "say hi"}},
      // A walking key held since before the right click types nothing into her line: its repeats
      // come as her window opens, and it is let go in the frame after. A creature stands where it
      // would step, so the view stays put under the pointer however long a frame takes.
      {"npc_chat_line_after_a_held_walking_key",
       [](FieldsTakeTypedKeys& t) {
         ASSERT_NO_FATAL_FAILURE(place_lena(t));
         net::CreatureInfo rat;
         rat.id = k_lena + 1;
         rat.name = "Rat";
         rat.position = {5, 4, 7};
         t.app().world_map.creatures.insert_or_assign(rat.id, rat);
         t.driver().key_down(SDL_SCANCODE_W);
         t.driver().frame();
         t.driver().repeat_key(SDL_SCANCODE_W, "w");
         t.press_at(testing::tile_centre(t.app(), 6, 5), 1);
       },
       [](FieldsTakeTypedKeys& t) {
         t.driver().pointer_up(1);
         t.driver().repeat_key(SDL_SCANCODE_W, "w");
         t.driver().key_up(SDL_SCANCODE_W);
       },
       "npc_chat",
       npc_line,
       {with_next(typed("hi")), pressed(SDL_SCANCODE_RETURN)},
       "",
       {"say hi", "say hi"}},
      {"add_vip_name",
       prepare_add_vip,
       release_primary,
       "add_vip_name",
       vip_name,
       {typed("T"), typed("o"), typed("b"), typed("b"), pressed(SDL_SCANCODE_BACKSPACE), typed("y")},
       "Toby"},
      // The name and Enter read before one frame: with the button's release, and once the dialog
      // shows, a frame after those typed with the release act; and the name with the release, the
      // Enter once the dialog shows, a frame after the name acts.
      {"add_vip_name_and_enter_at_once",
       prepare_add_vip,
       release_primary,
       "add_vip_name",
       vip_name,
       {with_next(typed("Toby")), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"add vip Toby"},
       std::nullopt,
       false},
      {"add_vip_name_and_enter_in_the_next_frame",
       prepare_add_vip,
       release_primary,
       "add_vip_name",
       vip_name,
       {once_shown(), with_next(typed("Toby")), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"add vip Toby"},
       std::nullopt,
       false},
      {"add_vip_name_then_enter_in_the_next_frame",
       prepare_add_vip,
       release_primary,
       "add_vip_name",
       vip_name,
       {typed("Toby"), once_shown(), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"add vip Toby"},
       std::nullopt,
       false},
      {"chat_invite_name",
       [](FieldsTakeTypedKeys& t) {
         ASSERT_NO_FATAL_FAILURE(t.in_world());
         t.server().send(net::ev::PrivateChannelCreated{"Ana", 9});
         t.driver().frame(2);
         t.driver().click_at(t.driver().widget("Ana").centre(), 1);
         t.driver().frame();
         t.press_on("Invite Player...");
       },
       release_primary,
       "name_dialog",
       [](App& app) { return screen_hud(app.screen)->chat_state.name_dialog.value_or("(closed)"); },
       {typed("F"), typed("i"), typed("n"), typed("x"), pressed(SDL_SCANCODE_BACKSPACE), typed("n")},
       "Finn"},
      // Forty of the demo item dragged from the backpack's first slot to its second with Ctrl held,
      // which asks how many to move; Ctrl is let go with the button.
      {"move_count",
       prepare_move_count,
       release_ctrl_drag,
       "move_amount",
       move_amount,
       {typed("3"), typed("7"), pressed(SDL_SCANCODE_BACKSPACE), typed("5")},
       "35"},
      // "12" and Enter read before one frame move 12: with the drag's release, and once the prompt
      // shows, a frame after those typed with the release act; and so do "12" with the release and
      // Enter once the prompt shows, a frame after "12" acts.
      {"move_count_and_enter_at_once",
       prepare_move_count,
       release_ctrl_drag,
       "move_amount",
       move_amount,
       {with_next(typed("12")), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"move 12 of 101"},
       std::nullopt,
       false},
      {"move_count_and_enter_in_the_next_frame",
       prepare_move_count,
       release_ctrl_drag,
       "move_amount",
       move_amount,
       {once_shown(), with_next(typed("12")), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"move 12 of 101"},
       std::nullopt,
       false},
      {"move_count_then_enter_in_the_next_frame",
       prepare_move_count,
       release_ctrl_drag,
       "move_amount",
       move_amount,
       {typed("12"), once_shown(), pressed(SDL_SCANCODE_RETURN)},
       "(closed)",
       {"move 12 of 101"},
       std::nullopt,
       false},
      // The server opens a blank sheet to write on.
      {"writable_text_window",
       [](FieldsTakeTypedKeys& t) { ASSERT_NO_FATAL_FAILURE(t.in_world()); },
       [](FieldsTakeTypedKeys& t) {
         net::ev::TextWindow sheet;
         sheet.window_id = 9;
         sheet.item_id = k_stacked_item;
         sheet.max_length = 100;
         sheet.writable = true;
         t.server().send(sheet);
       },
       "text_window_text",
       [](App& app) { return app.extra_windows.text_window ? app.extra_windows.text_window->text : "(closed)"; },
       {typed("H"), typed("i"), typed(" "), typed("B"), typed("o"), typed("b"), typed("b"),
        pressed(SDL_SCANCODE_BACKSPACE)},
       "Hi Bob"},
  };
}

TEST_P(FieldsTakeTypedKeys, keys_typed_as_the_field_opens_end_in_it_in_order) {
  const OpeningField& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(c.prepare(*this));
  sent();
  c.act(*this);
  bool first_frame = true;
  const auto run_frame = [&] {
    driver().frame();
    if (first_frame && c.opens_with) {
      EXPECT_EQ(c.text(app()), *c.opens_with) << "as the field opened";
    }
    first_frame = false;
  };
  for (const Stroke& stroke : c.strokes) {
    if (stroke.until_shown) {
      for (int waited = 0; waited < 10 && !driver().has_widget(c.field); ++waited) run_frame();
      ASSERT_TRUE(driver().has_widget(c.field)) << "the field never showed";
      continue;
    }
    type(stroke);
    if (!stroke.joined) run_frame();
  }
  // Frames enough for every key to act: the toolkit takes one press of each key a frame.
  driver().frame(20);
  EXPECT_EQ(c.text(app()), c.holds);
  EXPECT_EQ(sent(), c.sends);
  EXPECT_EQ(active(c.field), c.keeps_keyboard);
  if (c.logs_in_as) {
    ASSERT_TRUE(login_server().wait_for_requests(1));
    EXPECT_EQ(login_server().requests().at(0).email, *c.logs_in_as);
  }
}

INSTANTIATE_TEST_SUITE_P(OpeningFields, FieldsTakeTypedKeys, ::testing::ValuesIn(opening_fields()),
                         [](const ::testing::TestParamInfo<OpeningField>& info) { return info.param.name; });

}  // namespace
}  // namespace kavra::app
