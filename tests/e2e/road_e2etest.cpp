// The whole program on one road, played as a person would against the fake servers: the login form
// filled by typing, a character created with the form and chosen, walks by key and by click, a chat
// line, then every window the server or the menu bar opens, a preference set in the options, the
// logout with its confirmation back to the characters screen, and the quit. Each stop keeps a named screen dump in the
// road folder (KAVRA_ROAD_DIR when set, for scripts/screens) and is checked on its pixels or its log line.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/screens/login_window.hpp"
#include "default_view.hpp"
#include "game_session_run.hpp"
#include "login_on_display.hpp"
#include "net/protocol_types.hpp"
#include "road_stops.hpp"
#include "screen_shots.hpp"
#include "tests/support/demo_world.hpp"
#include "tests/support/family_messages.hpp"
#include "tests/support/server_messages.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

// The HUD's default game view (default_view.hpp), with the middle of the player's tile at its centre.
constexpr int k_view_x = k_view_centre_x;
constexpr int k_view_y = k_view_centre_y;
constexpr int k_road_tile = k_view_tile;

bool grass(const Rgb& p) { return p[1] > p[0] + 30 && p[1] > p[2] + 30; }
// The village's dirt road.
bool dirt(const Rgb& p) { return p[0] > 110 && p[0] > p[1] + 15 && p[1] > p[2] + 15; }

namespace village = test::village;

// The characters screen's selected row: one large group of its fill, as wide as the panel's list.
std::optional<Box> road_selected_row(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {74, 54, 28}, 2); })) {
    if (box.width() >= 300 && box.height() >= 60) return box;
  }
  return std::nullopt;
}

// "Create new character": the one button of the panel's full width, in the panel buttons' fill.
std::optional<Box> create_button(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {58, 42, 25}, 3); })) {
    if (box.width() >= 300 && box.height() >= 24) return box;
  }
  return std::nullopt;
}

// The left of the panel's half-width buttons ("Create character" on the creation form).
std::optional<Box> half_button(const Shot& shot) {
  std::optional<Box> found;
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {58, 42, 25}, 3); })) {
    if (box.width() >= 120 && box.width() < 300 && box.height() >= 28 && (!found || box.x0 < found->x0)) found = box;
  }
  return found;
}

// The title bar of a toolkit window in its active blue (an NPC's window), at least 150 wide.
std::optional<Box> npc_title(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {41, 74, 122}, 2); })) {
    if (box.width() >= 150 && box.height() >= 12 && box.height() <= 30) return box;
  }
  return std::nullopt;
}

// The options window's lists (their frame 0x1e324a, 80 to 130 wide) when all three show: the
// lowest, the release notes' language.
std::optional<Box> language_list(const Shot& shot) {
  std::vector<Box> lists;
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, {29, 48, 73}, 4); })) {
    if (box.width() >= 80 && box.width() <= 130 && box.height() >= 14 && box.height() <= 26) lists.push_back(box);
  }
  if (lists.size() != 3) return std::nullopt;
  return *std::ranges::max_element(lists, {}, &Box::y0);
}

template <class Test>
int road_count_pixels(const Shot& shot, int x0, int y0, int x1, int y1, Test test) {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) n += test(shot.at(x, y)) ? 1 : 0;
  }
  return n;
}
// Light pixels of typed text (or a password's dots) inside a field.
int typed_pixels(const Shot& shot, const Box& field) {
  return road_count_pixels(shot, field.x0, field.y0, field.x1, field.y1,
                           [](const Rgb& p) { return p[0] > 100 && p[1] > 90 && p[2] > 70; });
}
int count_colour(const Shot& shot, const Rgb& colour) {
  return road_count_pixels(shot, 0, 0, shot.width, shot.height, [&](const Rgb& p) { return p == colour; });
}
int changed_pixels(const Shot& a, const Shot& b, int x0, int y0, int x1, int y1) {
  if (a.width != b.width || a.height != b.height) return 0;
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, a.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, a.width); ++x) n += a.at(x, y) != b.at(x, y) ? 1 : 0;
  }
  return n;
}

// A window of the given size centred on the shot: its top-left corner, and the close button of
// its title bar (22 points wide, 12 points in from the right edge, on the 38-point bar's middle).
struct Centred {
  int left = 0;
  int top = 0;
  int width = 0;
  Centred(const Shot& shot, int w, int h) : left((shot.width - w) / 2), top((shot.height - h) / 2), width(w) {}
  Box close_button() const { return Box{left + width - 34, top + 19 - 11, left + width - 12, top + 19 + 11, 0}; }
};

// The cyclopedia's tabs not chosen (their fill 0x2e2e2e), left to right, in the strip under its title.
std::vector<Box> unchosen_tabs(const Shot& shot) {
  const Centred window(shot, 980, 660);
  std::vector<Box> tabs;
  for (const Box& box : boxes_of(
           shot,
           [](const Rgb& c) {
             return c == Rgb{0x2e, 0x2e, 0x2e};
           },
           window.left, window.top + 38, window.left + 980, window.top + 140)) {
    // "Refresh", in the tabs' fill too, stands at the strip's right end.
    if (box.width() >= 40 && box.height() >= 14 && box.x1 < window.left + 980 - 100) tabs.push_back(box);
  }
  std::ranges::sort(tabs, {}, &Box::x0);
  return tabs;
}

// The tile offset an auto-walk's steps lead to (east, north-east, ... counted as on the wire).
std::pair<int, int> road_walk_offset(const test::ByteVec& request) {
  static constexpr int dx[] = {0, 1, 1, 0, -1, -1, -1, 0, 1};
  static constexpr int dy[] = {0, 0, -1, -1, -1, 0, 1, 1, 1};
  int x = 0;
  int y = 0;
  for (std::size_t i = 2; i < request.size(); ++i) {
    if (request[i] >= 1 && request[i] <= 8) {
      x += dx[request[i]];
      y += dy[request[i]];
    }
  }
  return {x, y};
}

test::ByteVec family(std::uint8_t opcode, const test::ByteVec& body) {
  test::ByteVec message{opcode};
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

constexpr const char* k_created = "Mira";

class Road : public GameSessionRun {
 protected:
  // Holds the login server's answers until the test opens it, so that a dump can show the form
  // while it waits ("Connecting...", "Creating..."), when no field holds the keyboard. It holds at
  // most 6 s: the client gives up reading after 8.
  struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
    // On the server's thread: marks that a request came and waits until it may be answered.
    void wait() {
      std::unique_lock lock(mutex);
      reached = true;
      changed.notify_all();
      changed.wait_for(lock, std::chrono::seconds(6), [&] { return open; });
    }
    bool wait_reached(std::chrono::seconds limit) {
      std::unique_lock lock(mutex);
      return changed.wait_for(lock, limit, [&] { return reached; });
    }
    void let_through() {
      const std::lock_guard lock(mutex);
      open = true;
      changed.notify_all();
    }
  };

  // The demo village (its pictures and map written for the program); the login server lists "Ana"
  // and every character created since, a creation adding the new one.
  void start_road_servers() {
    test::write_demo_world_files(root_ / "village" / "assets", root_ / "village" / "data");
    test::FakeGameServer::Options world = test::demo_village_options(k_created);
    world.lifetime = std::chrono::minutes(10);
    game_.emplace(std::move(world));
    const std::uint16_t port = game_->port();
    login_.emplace(
        [this, port](const test::LoginRequestSeen& seen) {
          (seen.marker == "DR" ? creation_gate_ : login_gate_).wait();
          if (seen.marker == "DR" && seen.name) created_.push_back(*seen.name);
          return test::LoginAction::reply(test::demo_village_login_reply(port, created_));
        },
        std::chrono::minutes(10));
  }

  std::vector<test::ByteVec> requests_with(std::uint8_t opcode) const {
    std::vector<test::ByteVec> seen;
    for (const test::ByteVec& request : game_->requests()) {
      if (!request.empty() && request[0] == opcode) seen.push_back(request);
    }
    return seen;
  }
  // Waits up to 30 s until `done` holds.
  static bool wait_until(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  // Sends the messages and waits until the frame has applied them, which it logs with `line` (one
  // more time than before).
  bool send_and_apply(const std::vector<test::ByteVec>& messages, std::string_view line) {
    const std::size_t before = occurrences(err_path(), line);
    for (const test::ByteVec& message : messages) game_->send(message);
    return wait_for_count(err_path(), line, before + 1);
  }

  // Sends the messages, then an item on a tile the log names: once the log shows it, every message
  // sent before it has been read.
  bool send_and_read(const std::vector<test::ByteVec>& messages) {
    for (const test::ByteVec& message : messages) {
      if (!message.empty() && message[0] == 0x6A) ++tile_adds_;
      game_->send(message);
    }
    test::WireBuilder marker;
    marker.u8(0x6A).pos(3, 3, 7);
    test::FakeMap::write_thing(marker, test::FakeItem{.id = 101, .count = std::nullopt});
    game_->send(marker.take());
    ++tile_adds_;
    return wait_for_count(err_path(), "0x6A at ", tile_adds_);
  }

  // A click at a point of the program's window: the pointer enters the window anew from its middle.
  void click_at(int x, int y) {
    keyboard_->point_at_centre();
    keyboard_->point_at(left_ + x, top_ + y);
    keyboard_->click(std::chrono::milliseconds(100));
  }
  void click_at(const Box& box) { click_at(box.middle_x(), box.middle_y()); }

  // Clicks the button until a dump shows its effect (`done` may look at the server's requests too):
  // at most three clicks. Now and then the toolkit misses a click that comes a frame after a
  // window moved or changed under the pointer; a second one lands.
  std::optional<Shot> click_until(RoadPictures& pictures, const Box& button,
                                  const std::function<bool(const Shot&)>& done) {
    for (int tries = 0; tries < 3; ++tries) {
      click_at(button);
      keyboard_->point_at_centre();
      if (auto shown = pictures.until(done, std::chrono::seconds(15))) return std::move(shown->second);
    }
    return std::nullopt;
  }

  Gate login_gate_;
  Gate creation_gate_;
  std::vector<std::string> created_;  // only the login server's thread touches it
  std::size_t tile_adds_ = 0;
  int left_ = 0;
  int top_ = 0;
};

TEST_F(Road, from_the_login_form_through_every_window_to_the_quit) {
  start_road_servers();
  ProgramOptions options = client_options();
  options.env["DISPLAY"] = display_->name();
  options.env["PELMORA_LOG"] = "debug";
  options.env["PELMORA_LOGIN_HOST"] = "127.0.0.1";
  options.env["PELMORA_LOGIN_PORT"] = std::to_string(login_->port());
  options.env["PELMORA_AUTOLOGIN_NOSELECT"] = std::nullopt;
  options.env["KAVRA_ASSETS_DIR"] = (root_ / "village" / "assets").string();
  options.env["PELMORA_DATA_DIR"] = (root_ / "village" / "data").string();
  const fs::path road = road_folder(root_);
  FakeKeyboard& keys = *keyboard_;
  RoadPictures pictures(keys, root_ / "work" / "frame-dumps", road);

  // What each stop found; the road stops at the first stop that fails.
  std::string failed_at;
  std::vector<std::string> checked;
  const auto check = [&](const std::string& stop, bool ok) {
    if (ok) checked.push_back(stop);
    if (!ok && failed_at.empty()) {
      failed_at = stop;
      pictures.keep_newest("failed-" + stop);
    }
    return ok;
  };
  bool finished = false;
  std::optional<test::ByteVec> key_step;
  std::optional<test::ByteVec> click_walk;
  std::vector<test::ByteVec> says;

  const pid_t pid = spawn_program(k_pelmora_test_key, options, root_);
  ASSERT_NE(pid, 0);
  [&] {
    // The login form: its panel over the title art, filled by typing and sent with Enter.
    keys.point_at_centre();
    // The display shows the form before any dump can: until the e-mail field takes the keyboard in
    // the form's second frame, an F10 held from the start reaches the program only by chance (the
    // splash drops input).
    const std::optional<Shot> first = login_form_on_display(display_->name(), std::chrono::seconds(60));
    if (!check("login screen", first.has_value())) return;
    left_ = (keys.screen_width() - first->width) / 2;
    top_ = (keys.screen_height() - first->height) / 2;
    const std::vector<Box> fields = text_fields(*first);
    if (!check("login fields", fields.size() == 2)) return;
    // The password first; then the e-mail, Enter in its field sending the form. A field takes the
    // Enter only from its second frame on: typing the e-mail gives it those frames. Keys typed
    // after a click reach the field it focused, however the frames fall.
    click_at(fields[1]);
    type_text(keys, "secret");
    click_at(fields[0]);
    type_text(keys, "ann@example.org");
    keys.tap("Return", std::chrono::milliseconds(100));
    if (!check("login request", login_gate_.wait_reached(std::chrono::seconds(60)))) return;
    // While the answer is held the form waits, its fields filled and let go.
    const std::optional<Shot> login = pictures.stop(
        "login",
        [&](const Shot& shot) {
          return login_panel_shown(shot) && typed_pixels(shot, fields[0]) > 40 && typed_pixels(shot, fields[1]) > 10;
        },
        true);
    login_gate_.let_through();
    if (!check("login", login.has_value())) return;

    // The characters screen lists "Ana"; "Create new character" opens the form.
    const std::optional<Shot> characters =
        pictures.stop("characters", [](const Shot& shot) { return road_selected_row(shot) && create_button(shot); });
    if (!check("characters", characters.has_value())) return;
    const Box first_row = *road_selected_row(*characters);
    // The form's first frames dump before its name field takes the keyboard: the field and the
    // "Create character" button (the left of the two half-width buttons) are found there.
    const std::optional<Shot> form = click_until(pictures, *create_button(*characters),
                                                 [](const Shot& shot) { return text_fields(shot).size() == 1; });
    if (!check("create form", form.has_value())) return;
    const std::vector<Box> name_field = text_fields(*form);
    const std::optional<Box> create = half_button(*form);
    if (!check("create form parts", name_field.size() == 1 && create.has_value())) return;
    type_text(keys, k_created);
    click_at(*create);
    if (!check("creation request", creation_gate_.wait_reached(std::chrono::seconds(30)))) return;
    const std::optional<Shot> named = pictures.stop(
        "create", [&](const Shot& shot) { return typed_pixels(shot, name_field[0]) > 20; }, true);
    creation_gate_.let_through();
    if (!check("create", named.has_value())) return;
    keys.point_at(left_ + 8, top_ + 8);
    // Back on the list, the new character is chosen: its row, the second, is the selected one.
    const auto chosen = pictures.until([&](const Shot& shot) {
      const std::optional<Box> row = road_selected_row(shot);
      return row && row->y0 > first_row.y1;
    });
    if (!check("created and chosen", chosen.has_value())) return;
    keys.tap("Return", std::chrono::milliseconds(100));
    if (!check("entered", wait_for_text(err_path(), "entered world: ", std::chrono::seconds(60)))) return;

    // The village: the player at the crossing of its roads, the road left and right; the server's
    // arrival (statistics, equipment, daylight) fills the HUD.
    const auto world_shown = [](const Shot& shot) {
      return dirt(shot.at(k_view_x - 2 * k_road_tile, k_view_y)) && dirt(shot.at(k_view_x + 2 * k_road_tile, k_view_y));
    };
    if (!check("arrival", send_and_read(test::demo_village_arrival()))) return;
    if (!check("world", pictures.stop("world", world_shown).has_value())) return;

    // A key walk: D held until the server has a step east.
    keys.key("d", true);
    wait_until([&] { return !requests_with(0x66).empty(); });
    keys.key("d", false);
    const std::vector<test::ByteVec> steps = requests_with(0x66);
    if (!check("key walk", !steps.empty())) return;
    key_step = steps.front();
    // A click walk: two tiles west and one south of the player asks for one auto-walk that leads there.
    if (!pictures.next() || !pictures.next()) return;
    const std::size_t auto_walks = requests_with(0x64).size();
    keys.point_at(left_ + k_view_x - 2 * k_road_tile, top_ + k_view_y + k_road_tile);
    if (!pictures.next()) return;
    keys.click(std::chrono::milliseconds(100));
    wait_until([&] { return requests_with(0x64).size() > auto_walks; });
    if (!check("click walk", requests_with(0x64).size() > auto_walks)) return;
    click_walk = requests_with(0x64)[auto_walks];
    keys.point_at_centre();

    // A chat line: Enter, the text, Enter.
    keys.tap("Return", std::chrono::milliseconds(100));
    type_text(keys, "hello");
    keys.tap("Return", std::chrono::milliseconds(100));
    wait_until([&] { return !requests_with(0x96).empty(); });
    says = requests_with(0x96);
    const std::optional<Shot> chat = pictures.stop("chat", [](const Shot&) { return true; });
    if (!check("chat", !says.empty() && chat.has_value())) return;

    // The chat window (the window's bottom-right part) shows the private message.
    const auto wire = [](net::SpeakType kind) { return net::speak_type_wire_byte(kind); };
    if (!send_and_apply({test::WireBuilder()
                             .u8(0xAA)
                             .u32(2)
                             .str("Bo")
                             .u8(wire(net::SpeakType::PrivateTo))
                             .str("meet me at the old well")
                             .take()},
                        "private message from Bo")) {
      return;
    }
    const std::optional<Shot> private_message = pictures.stop("private", [&](const Shot& shot) {
      return changed_pixels(*chat, shot, 980, 400, shot.width, shot.height - 40) > 100;
    });
    if (!check("private", private_message.has_value())) return;

    // A status message: white text over the game view, left of the player.
    if (!send_and_apply({test::WireBuilder().u8(0xB4).u8(19).str("Welcome to the road, Mira. Mind the rats.").take()},
                        "server message of type 19")) {
      return;
    }
    const auto white_text = [](const Shot& shot) {
      return road_count_pixels(shot, k_view_x - 150, k_view_y - 14, k_view_x - 40, k_view_y + 14,
                               [](const Rgb& p) { return p[0] >= 240 && p[1] >= 240 && p[2] >= 240; }) > 20;
    };
    if (!check("status", pictures.stop("status", white_text).has_value())) return;

    // Creatures step into view: a rat on the road south of the crossing, a wolf on the road east;
    // the rat squeaks and the shopkeeper calls out.
    const test::FakePos here = game_->player_position();
    if (!send_and_read(
            {test::demo_village_creature(0x40000001, "Rat", village::k_rat, {16, here.y + 2, 7}),
             test::demo_village_creature(0x40000002, "Wolf", village::k_wolf, {here.x + 4, 12, 7}),
             test::demo_village_speech(11, "Rat", 16, {16, here.y + 2, 7}, "Squeak!"),
             test::demo_village_speech(12, "Lena", 1, village::k_shopkeeper_at, "Fresh apples and cheese!")})) {
      return;
    }
    const bool rat_seen = wait_for_text(err_path(), "name=Rat just-appeared", std::chrono::seconds(30)) &&
                          wait_for_text(err_path(), "name=Wolf just-appeared", std::chrono::seconds(30));
    const std::optional<Shot> creature = pictures.stop("creature", [](const Shot&) { return true; });
    if (!check("creature", rat_seen && creature.has_value())) return;

    // The chest's contents in a container window (a close button of its grey (60, 60, 60) more):
    // the README's picture of the world.
    const int grey_before = count_colour(*creature, {60, 60, 60});
    if (!send_and_apply({test::demo_village_chest()}, "containers: 1 open")) return;
    const std::optional<Shot> container = pictures.stop("container", [&](const Shot& shot) {
      return count_colour(shot, {60, 60, 60}) > grey_before + 60;
    });
    if (!check("container", container.has_value())) return;
    if (!send_and_read({test::WireBuilder().u8(0x6F).u8(0).take()})) return;

    // An NPC shop: a secondary click on the shopkeeper by the house opens her window and greets
    // her, and the shop the server then sends fills that window. The server's close ends it.
    const test::FakePos at = game_->player_position();
    const int npc_dx = village::k_shopkeeper_at.x - at.x;
    const int npc_dy = village::k_shopkeeper_at.y - at.y;
    if (!pictures.next() || !pictures.next()) return;
    const std::size_t said = requests_with(0x96).size();
    keys.point_at(left_ + k_view_x + npc_dx * k_road_tile, top_ + k_view_y + npc_dy * k_road_tile);
    if (!pictures.next()) return;
    keys.click(3, std::chrono::milliseconds(100));
    wait_until([&] { return requests_with(0x96).size() > said; });
    keys.point_at_centre();
    // The NPC's window shows in a frame before its text line takes the keyboard; a click on its
    // title bar lets go of the line, so that the dump key works again.
    const auto npc_window = pictures.until([](const Shot& shot) { return npc_title(shot).has_value(); });
    if (!check("npc greeted",
               npc_window.has_value() && requests_with(0x96).size() > said &&
                   read_all(err_path()).find("handle_secondary_click: found Lena") != std::string::npos)) {
      return;
    }
    const Box title = *npc_title(npc_window->second);
    click_at(title.x0 + 60, title.middle_y());
    const std::optional<Shot> greeted = pictures.next();
    if (!greeted) return;
    if (!send_and_apply({test::demo_village_shop()}, "npc shop of Lena: 4 goods")) return;
    const std::optional<Shot> shop = pictures.stop(
        "shop", [&](const Shot& shot) { return changed_pixels(*greeted, shot, 0, 0, shot.width, shot.height) > 5000; });
    if (!check("shop", shop.has_value() && npc_title(*shop).has_value())) return;
    if (!send_and_read({test::WireBuilder().u8(0x7C).take()})) return;
    // The window's own close button, at its title bar's right end, closes it.
    const Box shop_title = *npc_title(*shop);
    if (!check("npc window closed",
               click_until(pictures, Box{shop_title.x1 - 20, shop_title.y0, shop_title.x1 - 4, shop_title.y1, 0},
                           [](const Shot& s) { return !npc_title(s).has_value(); })
                   .has_value())) {
      return;
    }

    // A trade: both offers open the window, its slots of fill 0x282828.
    const std::optional<Shot> before_trade = pictures.next();
    if (!before_trade) return;
    const int slots_before = count_colour(*before_trade, {0x28, 0x28, 0x28});
    test::WireBuilder own;
    own.u8(0x7D).str(k_created).u8(2);
    test::FakeMap::write_thing(own, test::FakeItem{.id = village::k_apple, .count = 3});
    test::FakeMap::write_thing(own, test::FakeItem{.id = village::k_coins, .count = 20});
    test::WireBuilder partner;
    partner.u8(0x7E).str("Bo").u8(2);
    test::FakeMap::write_thing(partner, test::FakeItem{.id = village::k_sword, .count = std::nullopt});
    test::FakeMap::write_thing(partner, test::FakeItem{.id = village::k_shield, .count = std::nullopt});
    if (!send_and_apply({own.take(), partner.take()}, "trade offer from Bo: 2 items")) return;
    const std::optional<Shot> trade = pictures.stop("trade", [&](const Shot& shot) {
      return count_colour(shot, {0x28, 0x28, 0x28}) > slots_before + 18 * 28 * 28;
    });
    if (!check("trade", trade.has_value())) return;
    if (!send_and_read({test::WireBuilder().u8(0x7F).take()})) return;

    // The store, from the menu bar: "Chat" brings the bar in front of the chat window, "Store" is the
    // button before "Logout" at its right end; the offers cover the game view.
    const auto bar_now = pictures.until(hud_settled());
    if (!bar_now) return;
    const auto bar_in_front = [](const Shot& shot) {
      const std::vector<Box> buttons = menu_bar_row(shot);
      // "Store" and "Logout" side by side at the right end: nothing of the chat window over them.
      return buttons.size() >= 14 && buttons.back().x1 >= shot.width - 20 &&
             buttons[buttons.size() - 2].x1 >= buttons.back().x0 - 20 && !any_held(shot, buttons);
    };
    std::optional<Shot> bar = click_until(pictures, menu_bar_row(bar_now->second)[4], bar_in_front);
    if (!check("menu bar in front", bar.has_value())) return;
    const std::vector<Box> buttons = menu_bar_row(*bar);
    if (!check("store request", click_until(pictures, buttons[buttons.size() - 2], [&](const Shot&) {
                                  return !requests_with(0xFA).empty();
                                }).has_value())) {
      return;
    }
    if (!send_and_apply({family(0xE9, test::store_offers_body(test::demo_village_looks()))}, "store offers: 2")) return;
    const auto grass_share = [](const Shot& shot) {
      int green = 0;
      int seen = 0;
      for (int y = shot.height / 2 - 250; y < shot.height / 2 + 250; y += 4) {
        for (int x = shot.width / 2 - 380; x < shot.width / 2 + 380; x += 4) {
          ++seen;
          green += grass(shot.at(x, y)) ? 1 : 0;
        }
      }
      return static_cast<double>(green) / seen;
    };
    if (!check("store", pictures.stop("store", [&](const Shot& s) { return grass_share(s) < 0.05; }).has_value())) {
      return;
    }
    keys.tap("Escape", std::chrono::milliseconds(100));
    if (!check("store closed", pictures.until([&](const Shot& s) { return grass_share(s) > 0.3; }).has_value())) return;

    // The market: its data and offers open it on the Buy tab, its categories pane 0x202020.
    const auto market_pane = [](const Shot& shot) {
      const Centred window(shot, 980, 660);
      return shot.at(window.left + 80, window.top + 640) == Rgb{0x20, 0x20, 0x20};
    };
    if (!send_and_apply({family(0xE4, test::market_data_body(test::demo_village_looks())),
                         family(0xE5, test::market_offers_body(test::demo_village_looks()))},
                        "market offers: 2")) {
      return;
    }
    const std::optional<Shot> market = pictures.stop("market", market_pane);
    if (!check("market", market.has_value())) return;
    if (!check("market closed", click_until(pictures, Centred(*market, 980, 660).close_button(), [&](const Shot& s) {
                                  return !market_pane(s);
                                }).has_value())) {
      return;
    }

    // The forge: a result opens it (its slot panel 0x202020), the server's close ends it.
    const std::optional<Shot> before_forge = pictures.next();
    if (!before_forge) return;
    const int panel_before = count_colour(*before_forge, {0x20, 0x20, 0x20});
    if (!send_and_apply({family(0xEE, test::forge_result_body(2, test::demo_village_looks()))}, "forge result: "))
      return;
    const std::optional<Shot> forge = pictures.stop("forge", [&](const Shot& shot) {
      return count_colour(shot, {0x20, 0x20, 0x20}) > panel_before + 100000;
    });
    if (!check("forge", forge.has_value() &&
                            read_all(err_path()).find("forge result: tab 4, outcome 1, 2 rows") != std::string::npos)) {
      return;
    }
    if (!send_and_read({family(0xEE, test::forge_result_body(0))})) return;
    if (!check("forge closed", wait_for_text(err_path(), "forge closed by the server", std::chrono::seconds(30))))
      return;

    // A lootbox: its reel with the gold centre marker.
    const auto gold_marker = [](const Shot& shot) {
      return road_count_pixels(shot, shot.width / 2 - 4, shot.height / 2 - 120, shot.width / 2 + 4,
                               shot.height / 2 + 120, [](const Rgb& p) {
                                 return near(p, {0xd9, 0xb2, 0x4a}, 6);
                               });
    };
    test::WireBuilder reward;
    reward.u8(0xE6).str("Gilded box").u16(3);
    reward.u16(village::k_apple).u8(1).str("apple");
    reward.u16(village::k_sword).u8(3).str("short sword");
    reward.u16(village::k_shield).u8(2).str("wooden shield");
    reward.u16(1).str("A rare find");
    if (!send_and_apply({reward.take()}, "lootbox opening: ")) return;
    const std::optional<Shot> lootbox = pictures.stop("lootbox", [&](const Shot& s) { return gold_marker(s) > 100; });
    if (!check("lootbox",
               lootbox.has_value() &&
                   read_all(err_path()).find("lootbox opening: 3 prizes, prize index 1") != std::string::npos)) {
      return;
    }
    if (!check("lootbox closed", click_until(pictures, Centred(*lootbox, 760, 330).close_button(), [&](const Shot& s) {
                                   return gold_marker(s) == 0;
                                 }).has_value())) {
      return;
    }

    // The cyclopedia, from the menu bar's tenth button: it asks for its lists; with them every tab
    // shows, each chosen by a click on it.
    auto front = pictures.until(bar_in_front);
    if (!front) return;
    const std::size_t asked_before = requests_with(0xFC).size();
    if (!check("cyclopedia requests", click_until(pictures, menu_bar_row(front->second)[9], [&](const Shot&) {
                                        return requests_with(0xFC).size() >= asked_before + 3;
                                      }).has_value())) {
      return;
    }
    if (!send_and_apply(
            {family(0xE1, test::bestiary_list_body(test::demo_village_looks())),
             family(0xE2, test::kill_tasks_body(1, test::demo_village_looks())), family(0xED, test::quest_log_body()),
             family(0xE8, test::house_list_body(1, test::demo_village_looks())), family(0xEC, test::title_list_body())},
            "titles: 2")) {
      return;
    }
    const auto four_unchosen = [](const Shot& shot) { return unchosen_tabs(shot).size() == 4; };
    const std::optional<Shot> bestiary = pictures.stop("cyclopedia-bestiary", [&](const Shot& shot) {
      const Centred window(shot, 980, 660);
      return four_unchosen(shot) && road_count_pixels(shot, window.left + 184, window.top + 134, window.left + 740,
                                                      window.top + 604, [](const Rgb& p) {
                                                        return p == Rgb{0x23, 0x23, 0x23};
                                                      }) > 8000;
    });
    if (!check("cyclopedia-bestiary", bestiary.has_value())) return;
    // Tabs in order: Bestiary, Tasks, Quests, Houses, Titles; the chosen one is not among the unchosen.
    const std::vector<std::string> tab_names = {"tasks", "quests", "houses", "titles"};
    std::optional<Shot> latest = bestiary;
    for (std::size_t tab = 1; tab <= tab_names.size(); ++tab) {
      const std::vector<Box> tabs = unchosen_tabs(*latest);
      if (tabs.size() != 4) return;
      // The unchosen tabs skip the chosen one, the tab before this.
      const Box target = tabs[tab - 1];
      const auto chosen = [&](const Shot& shot) {
        const std::vector<Box> now = unchosen_tabs(shot);
        return now.size() == 4 && std::ranges::none_of(now, [&](const Box& b) { return b.x0 == target.x0; });
      };
      if (!click_until(pictures, target, chosen)) return;
      if (tab_names[tab - 1] == "houses") {
        // The house's row (the list's first, 164 points under the window's top) chosen: the pane on
        // the right shows the house on the village's map.
        const std::optional<Shot> listed = pictures.next();
        if (!listed) return;
        const Centred window(*listed, 980, 660);
        const Box row{window.left + 200, window.top + 158, window.left + 400, window.top + 170, 0};
        if (!check("house preview", click_until(pictures, row, [&](const Shot& s) {
                                      return changed_pixels(*listed, s, window.left + 730, window.top + 110,
                                                            window.left + 970, window.top + 420) > 4000;
                                    }).has_value())) {
          return;
        }
      }
      latest = pictures.stop("cyclopedia-" + tab_names[tab - 1], chosen);
      if (!check("cyclopedia-" + tab_names[tab - 1], latest.has_value())) return;
    }
    if (!check("cyclopedia closed", click_until(pictures, Centred(*latest, 980, 660).close_button(), [](const Shot& s) {
                                      return unchosen_tabs(s).empty();
                                    }).has_value())) {
      return;
    }

    // The guild window, from the menu bar's eleventh button: the request, then the server's answer
    // fills its member panel (0x202020 on the right).
    front = pictures.until(bar_in_front);
    if (!front) return;
    if (!check("guild request", click_until(pictures, menu_bar_row(front->second)[10], [&](const Shot&) {
                                  return !requests_with(0xF9).empty();
                                }).has_value())) {
      return;
    }
    test::WireBuilder guild;
    // Founded on 14 November 2023; the player is its recruit.
    guild.u8(0xE7).u8(1).u32(42).str("Oakshield").str("Raid at 8").u32(1'700'000'000).u8(1).u16(2);
    guild.str("Dara").u8(3).str("Leader").u16(80).str("Sorcerer").u8(0);
    guild.str("Mira").u8(1).str("Recruit").u16(1).str("None").u8(1);
    guild.u8(0);
    if (!send_and_apply({guild.take()}, "guild state: in guild 42")) return;
    const auto member_panel = [](const Shot& shot) {
      const Centred window(shot, 820, 540);
      return shot.at(window.left + 820 - 130, window.top + 540 - 80) == Rgb{0x20, 0x20, 0x20};
    };
    const std::optional<Shot> guild_shown = pictures.stop("guild", member_panel);
    if (!check("guild",
               guild_shown.has_value() &&
                   read_all(err_path()).find("guild state: in guild 42 with 2 members") != std::string::npos)) {
      return;
    }
    if (!check("guild closed",
               click_until(pictures, Centred(*guild_shown, 820, 540).close_button(), [&](const Shot& s) {
                 return !member_panel(s);
               }).has_value())) {
      return;
    }

    // The options window, from the menu bar's ninth button: its last list, the release notes'
    // language, set to its first entry (Portuguese) is kept in preferences.cfg.
    front = pictures.until(bar_in_front);
    if (!front) return;
    const fs::path preferences = root_ / "layouts" / "preferences.cfg";
    const std::optional<Shot> options_open = click_until(pictures, menu_bar_row(front->second)[8],
                                                         [](const Shot& s) { return language_list(s).has_value(); });
    if (!check("options", options_open.has_value())) return;
    const Box language = *language_list(*options_open);
    const std::optional<Shot> choices = click_until(pictures, language, [&](const Shot& s) {
      return changed_pixels(*options_open, s, language.x0, language.y1 + 2, language.x1, language.y1 + 40) > 500;
    });
    if (!check("options list", choices.has_value())) return;
    if (!check("options picture", pictures.stop("options", [](const Shot&) { return true; }).has_value())) return;
    const Box first_entry{language.x0, language.y1 + 4, language.x1, language.y1 + 20, 0};
    if (!check("preferences",
               click_until(pictures, first_entry, [&](const Shot&) { return fs::exists(preferences); }).has_value())) {
      return;
    }
    if (!check("options closed", click_until(pictures, menu_bar_row(front->second)[8], [](const Shot& s) {
                                   return !language_list(s).has_value();
                                 }).has_value())) {
      return;
    }

    // A hint: its button at its place in the default layout (default_view.hpp), in its accent colour.
    if (!send_and_apply({test::WireBuilder().u8(0xEF).u8(1).u16(41).str("Welcome").str("Press OK once read.").take()},
                        "hint 41 shown")) {
      return;
    }
    const auto accent = [](const Shot& shot) {
      return road_count_pixels(shot, k_hint_button_left - 10, k_hint_button_top - 8, k_hint_button_right + 8,
                               k_hint_button_bottom + 10,
                               [](const Rgb& p) { return p[0] > 200 && p[1] > 140 && p[1] < 215 && p[2] < 100; }) > 10;
    };
    const std::optional<Shot> hint = pictures.stop("hint", accent);
    if (!check("hint", hint.has_value() && read_all(err_path()).find("hint 41 shown") != std::string::npos)) return;

    // A read-only text window in the middle of the screen; Escape closes it.
    // The letter fills its room (its length is the window's limit): it can be read, not written.
    const std::string letter =
        "Dear Mira,\n\nthe rats are back in the cellar,\nand Lena says a wolf walks\nthe east road at dusk.\n"
        "Mind the chest in the house:\nthe key is under the stone.\n\nWenna";
    if (!send_and_apply({test::WireBuilder()
                             .u8(0x96)
                             .u32(77)
                             .u16(2818)
                             .u16(static_cast<std::uint16_t>(letter.size()))
                             .str(letter)
                             .str("Wenna")
                             .str("12 Mar")
                             .take()},
                        "text window 77: Show Text")) {
      return;
    }
    const std::optional<Shot> text = pictures.stop("text", [&](const Shot& shot) {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      return changed_pixels(*hint, shot, cx - 150, cy - 60, cx + 150, cy + 60) > 300 * 120 / 2;
    });
    if (!check("text",
               text.has_value() && read_all(err_path()).find("text window 77: Show Text") != std::string::npos)) {
      return;
    }
    keys.tap("Escape", std::chrono::milliseconds(100));
    if (!pictures.next() || !pictures.next()) return;

    // The logout: "Logout" ends the bar; its confirmation's "Yes" (blue, left of the centre under
    // the question) sends the request; the server's close brings back the characters screen.
    front = pictures.until(bar_in_front);
    if (!front) return;
    const auto yes_in = [](const Shot& shot) -> std::optional<Box> {
      const int cx = shot.width / 2;
      const int cy = shot.height / 2;
      std::vector<Box> blue = boxes_of(
          shot, [](const Rgb& c) { return c[2] >= c[0] + 40 && c[2] >= c[1] + 20; }, cx - 120, cy, cx - 2, cy + 60);
      if (blue.empty()) return std::nullopt;
      return *std::ranges::max_element(blue, {}, &Box::pixels);
    };
    const auto confirming = [&](const Shot& s) { return yes_in(s).has_value(); };
    if (!click_until(pictures, menu_bar_row(front->second).back(), confirming)) return;
    const std::optional<Shot> confirm = pictures.stop("logout", confirming);
    if (!check("logout", confirm.has_value())) return;
    if (!check("logout request", click_until(pictures, *yes_in(*confirm), [&](const Shot&) {
                                   return !requests_with(0x14).empty();
                                 }).has_value())) {
      return;
    }
    game_->close_connection();
    if (!check("back on the characters screen",
               wait_for_text(err_path(), "left the game for the characters screen: ", std::chrono::seconds(30)) &&
                   pictures.until([](const Shot& shot) { return road_selected_row(shot).has_value(); }).has_value())) {
      return;
    }
    finished = true;
  }();

  // The quit: the window's close request ends the program.
  kill(pid, SIGTERM);
  int status = 0;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool exited = false;
  while (!(exited = waitpid(pid, &status, WNOHANG) == pid) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!exited) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  const std::string err = read_all(err_path());
  ASSERT_TRUE(failed_at.empty() && finished)
      << "the road stopped at "
      << (failed_at.empty() ? "a step after " + (checked.empty() ? "the start" : checked.back()) : failed_at) << "\n"
      << err;
  ASSERT_TRUE(exited) << err;
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(WEXITSTATUS(status), 0) << err;

  // Every stop left its picture, in the road's order.
  const std::vector<std::string> stops = {"login",
                                          "characters",
                                          "create",
                                          "world",
                                          "chat",
                                          "private",
                                          "status",
                                          "creature",
                                          "container",
                                          "shop",
                                          "trade",
                                          "store",
                                          "market",
                                          "forge",
                                          "lootbox",
                                          "cyclopedia-bestiary",
                                          "cyclopedia-tasks",
                                          "cyclopedia-quests",
                                          "cyclopedia-houses",
                                          "cyclopedia-titles",
                                          "guild",
                                          "options",
                                          "hint",
                                          "logout"};
  std::vector<std::string> expected = stops;
  expected.insert(expected.end() - 1, "text");
  EXPECT_EQ(pictures.kept(), expected);
  for (const std::string& stop : expected) EXPECT_TRUE(fs::exists(road / (stop + ".png"))) << stop;

  // The login server saw the typed account and password, then the creation with the typed name.
  const std::vector<test::LoginRequestSeen> seen = login_->requests();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0].marker, "CR");
  EXPECT_EQ(seen[0].email, "ann@example.org");
  EXPECT_EQ(seen[0].password, "secret");
  EXPECT_EQ(seen[1].marker, "DR");
  EXPECT_EQ(seen[1].name, std::optional<std::string>(k_created));
  // After the logout the list was fetched again.
  EXPECT_EQ(seen[2].marker, "CR");
  ASSERT_TRUE(game_->login().has_value());
  EXPECT_EQ(game_->login()->character, k_created);

  // The walks, the chat line and the logout reached the game server as their requests.
  ASSERT_TRUE(key_step.has_value());
  EXPECT_EQ(*key_step, test::ByteVec{0x66}) << "a step east";
  ASSERT_TRUE(click_walk.has_value());
  EXPECT_EQ((*click_walk)[1], click_walk->size() - 2) << "the step count leads the steps";
  EXPECT_EQ(road_walk_offset(*click_walk), (std::pair{-2, 1}));
  ASSERT_EQ(says.size(), 1u);
  EXPECT_EQ(says[0],
            test::WireBuilder().u8(0x96).u8(net::speak_type_wire_byte(net::SpeakType::Say)).str("hello").take());

  // The road in the log, in order.
  const std::vector<std::string> log_road = {
      "login succeeded: 1 character(s)",
      "connecting to game world 127.0.0.1:" + std::to_string(game_->port()) + " as " + k_created,
      "entered world: ",
      "forge result: tab 4, outcome 1, 2 rows",
      "lootbox opening: 3 prizes",
      "guild state: in guild 42 with 2 members",
      "hint 41 shown",
      "text window 77: Show Text",
      "left the game for the characters screen: ",
  };
  std::size_t at = 0;
  for (const std::string& line : log_road) {
    const std::size_t found = err.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << err;
    at = found + line.size();
  }

  // The quit wrote the window's placement; the logout the character's layout and hotkeys; the
  // options the preferences, with the language chosen.
  const fs::path layouts = root_ / "layouts";
  EXPECT_TRUE(fs::exists(layouts / "window.cfg"));
  EXPECT_EQ(read_all(layouts / "preferences.cfg"), "release_notes_language=pt-BR\n");
  EXPECT_TRUE(fs::exists(layouts / (std::string(k_created) + ".layout")));
  EXPECT_TRUE(fs::exists(layouts / (std::string(k_created) + ".hotkeys")));
}

}  // namespace
}  // namespace kavra::e2e
