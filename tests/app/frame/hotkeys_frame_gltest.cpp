// The hotkeys through whole frames of the program: the character's file is read when the world is
// entered, the Hotkeys window (opened by the character's layout) shows and edits that bar, the logout writes the edit
// back, and a second character of the same run starts with its own file.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/screens/character_screen.hpp"
#include "app/shell/character_files.hpp"
#include "core/atomic_file.hpp"
#include "net/encode.hpp"
#include "tests/app/demo_app_fixture.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {
namespace {

namespace fs = std::filesystem;

// The widgets the frames note, by label, as the program draws them.
class Widgets final : public ui::ItemRectSink {
 public:
  void item(unsigned, std::string_view label, const ImVec2& min, const ImVec2& max) override {
    seen.push_back({std::string(label), min, max});
  }
  struct Seen {
    std::string label;
    ImVec2 min;
    ImVec2 max;
  };
  const Seen* find(std::string_view label) const {
    for (const Seen& s : seen) {
      if (s.label == label) return &s;
    }
    return nullptr;
  }
  std::vector<Seen> seen;
};

class HotkeysFrameGl : public testing::DemoAppGlTest {
 protected:
  void SetUp() override {
    DemoAppGlTest::SetUp();
    if (HasFatalFailure()) return;
    // A window of a usual size: the HUD's windows and its menu bar lie apart on it.
    SDL_SetWindowSize(gpu_.gl->window(), 1280, 720);
    app_.emplace(demo_app());
    ASSERT_NO_FATAL_FAILURE(give_surface(*app_));
    // At the character list, the HUD set aside for the entry, as the start-up leaves it.
    GameScreen* game = std::get_if<GameScreen>(&app().screen);
    ASSERT_NE(game, nullptr);
    app().reserved_hud = std::move(game->hud);
    app().character_list = {character("Ana"), character("Bo")};
    app().screen = new_character_screen(app().character_list);
    ui::set_item_rect_sink(&widgets_);
    // The map preview's first frame starts its local echo (a session of its own); the test's
    // sessions come after it.
    frames();
  }
  void TearDown() override { ui::set_item_rect_sink(nullptr); }

  static net::CharacterEntry character(std::string name) {
    net::CharacterEntry entry;
    entry.name = std::move(name);
    entry.world = "Aurora";
    entry.address = {127, 0, 0, 1};
    entry.port = 7172;
    return entry;
  }

  App& app() { return *app_; }
  fs::path layouts() const { return settings_.path() / "layouts"; }

  void frames(int count = 1) {
    for (int i = 0; i < count; ++i) {
      widgets_.seen.clear();
      frame_update(app());
    }
  }

  // The game server lets the character in: its session's entry reaches the next frame.
  net::SessionChannels enter_world(const std::string& name) {
    app().character_name = name;
    net::SessionChannels session = app().net->start_session();
    session.events.send(net::ev::EnteredWorld{268435456, {5, 5, 7}});
    frames(3);
    return session;
  }

  void logout(net::SessionChannels& session) {
    app().logout_requested = true;
    session.events.send(net::ev::Disconnected{"Logged out."});
    frames(2);
  }

  void send(SDL_Event event) { feed_ui_input(app(), event); }
  void move_to(ImVec2 at) {
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = static_cast<int>(at.x);
    motion.motion.y = static_cast<int>(at.y);
    send(motion);
    frames();
  }
  // Point, press and let go, each in a frame of its own.
  void click(ImVec2 at) {
    move_to(at);
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.clicks = 1;
    press.button.x = static_cast<int>(at.x);
    press.button.y = static_cast<int>(at.y);
    send(press);
    frames();
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    release.button.state = SDL_RELEASED;
    send(release);
    frames();
  }
  void type(const char* text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    std::snprintf(typed.text.text, sizeof typed.text.text, "%s", text);
    send(typed);
    frames();
  }
  void press_key(SDL_Scancode key) {
    SDL_Event down{};
    down.type = SDL_KEYDOWN;
    down.key.state = SDL_PRESSED;
    down.key.keysym.scancode = key;
    down.key.keysym.sym = SDL_GetKeyFromScancode(key);
    send(down);
    frames();
    SDL_Event up = down;
    up.type = SDL_KEYUP;
    up.key.state = SDL_RELEASED;
    send(up);
    frames();
  }

  Widgets widgets_;
  std::optional<App> app_;
};

TEST_F(HotkeysFrameGl, the_file_shows_in_the_window_an_edit_is_saved_at_logout_and_each_character_has_its_own) {
  fs::create_directories(layouts());
  ASSERT_TRUE(core::write_file_atomic(layouts() / "Ana.hotkeys", "1|exura\n"));
  ui::WindowLayout layout;
  layout.screen_size = ui::Vec2f{1280, 720};
  layout.hotkeys = ui::WindowGeometry{ui::Vec2f{300, 120}, ui::Vec2f{420, 300}, 1.0f, true};
  ASSERT_TRUE(core::write_file_atomic(layouts() / "Ana.layout", ui::write_window_layout(layout)));
  net::SessionChannels ana = enter_world("Ana");
  ASSERT_TRUE(is_game_screen(app().screen));

  // The layout opens the Hotkeys window; its F1 field holds the file's text.
  const Widgets::Seen* field = widgets_.find("F1 text");
  ASSERT_NE(field, nullptr) << "the Hotkeys window shows no F1 field";
  // Into the field, to the end of its text, and a word more.
  click(ImVec2(field->max.x - 4.0f, (field->min.y + field->max.y) / 2));
  press_key(SDL_SCANCODE_END);
  type(" vita");
  press_key(SDL_SCANCODE_RETURN);
  EXPECT_EQ(screen_hud(app().screen)->hotkey_bar[0], (HotkeySlot{"exura vita", true}));

  logout(ana);
  ASSERT_FALSE(is_game_screen(app().screen));
  EXPECT_EQ(parse_hotkeys(core::read_file(layouts() / "Ana.hotkeys").value_or(""))[0],
            (HotkeySlot{"exura vita", true}));

  // Bo, in the same run, starts with his own empty file, not with Ana's bar.
  app().screen = new_character_screen(app().character_list);
  net::SessionChannels bo = enter_world("Bo");
  ASSERT_TRUE(is_game_screen(app().screen));
  EXPECT_EQ(screen_hud(app().screen)->hotkey_bar, HotkeyBar{});
  logout(bo);
  EXPECT_EQ(parse_hotkeys(core::read_file(layouts() / "Bo.hotkeys").value_or("")), HotkeyBar{});
  EXPECT_EQ(parse_hotkeys(core::read_file(layouts() / "Ana.hotkeys").value_or(""))[0],
            (HotkeySlot{"exura vita", true}));
}

// A file written elsewhere holds hotkey texts longer than one say carries: each is read as the start
// that fits, cut between characters, and its key sends it or puts it into the chat line whole.
TEST_F(HotkeysFrameGl, a_text_in_the_file_longer_than_a_say_carries_is_read_as_the_start_that_fits) {
  const std::size_t limit = net::say_text_budget(net::SpeakType::Say, {});
  // The limit falls inside the two bytes of the "\u00e9".
  const std::string kept(limit - 1, 'h');
  const std::string written = kept + "\u00e9" + std::string(70000, 'h');
  fs::create_directories(layouts());
  ASSERT_TRUE(core::write_file_atomic(layouts() / "Ana.hotkeys", "1|" + written + "\n0|" + written + "\n"));
  net::SessionChannels ana = enter_world("Ana");
  ASSERT_TRUE(is_game_screen(app().screen));
  ui::GameHud& hud = *screen_hud(app().screen);
  EXPECT_EQ(hud.hotkey_bar[0], (HotkeySlot{kept, true}));
  EXPECT_EQ(hud.hotkey_bar[1], (HotkeySlot{kept, false}));

  // What the entry itself asks the server for.
  while (ana.commands.try_recv()) {
  }
  press_key(SDL_SCANCODE_F1);
  std::vector<net::ClientCommand> sent;
  while (auto command = ana.commands.try_recv()) sent.push_back(std::move(*command));
  ASSERT_EQ(sent.size(), 1u);
  const auto* said = std::get_if<net::cmd::Say>(&sent.front());
  ASSERT_NE(said, nullptr);
  EXPECT_EQ(said->kind, net::SpeakType::Say);
  EXPECT_EQ(said->text, kept);

  press_key(SDL_SCANCODE_F2);
  EXPECT_TRUE(hud.chat_state.chat_on);
  EXPECT_EQ(hud.chat_state.draft, kept);
  EXPECT_FALSE(ana.commands.try_recv().has_value());
}

}  // namespace
}  // namespace kavra::app
