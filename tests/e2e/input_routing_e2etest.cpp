// Where keys and drags go in the real program, in a game session against the fake servers: typed
// into the NPC window's line, "trade" and Enter reach the server as one say with no walk; a drag
// from a map tile moves its item from the ground (its stack position on that tile); a drag from a
// monster onto the tile beside it pushes the monster there; "Add VIP", opened from the VIP list's
// menu, takes a typed name at once and Enter sends it.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "default_view.hpp"
#include "game_session_run.hpp"
#include "net/protocol_types.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e::routing {
namespace {

namespace fs = std::filesystem;

// The HUD's default game view (default_view.hpp), with the middle of the player's tile (5, 5) at its
// centre.
constexpr int k_player_x = k_view_centre_x;
constexpr int k_player_y = k_view_centre_y;
constexpr int k_tile = k_view_tile;
int screen_x(int tile_x) { return k_player_x + (tile_x - 5) * k_tile; }
int screen_y(int tile_y) { return k_player_y + (tile_y - 5) * k_tile; }

bool is_walk_request(const test::ByteVec& request) {
  if (request.empty()) return false;
  const std::uint8_t op = request[0];
  return op == 0x64 || (op >= 0x65 && op <= 0x68) || (op >= 0x6A && op <= 0x6D);
}

std::vector<test::ByteVec> requests_of(test::FakeGameServer& game, std::uint8_t opcode) {
  std::vector<test::ByteVec> out;
  for (const test::ByteVec& request : game.requests()) {
    if (!request.empty() && request[0] == opcode) out.push_back(request);
  }
  return out;
}

// Waits up to 30 s for `n` requests of the opcode.
bool wait_for_requests(test::FakeGameServer& game, std::uint8_t opcode, std::size_t n) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (requests_of(game, opcode).size() < n) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// The largest group of side-by-side pixels that differ between two dumps of one size: a window that
// opened between them (small changes elsewhere, such as the readouts, stay groups of their own).
std::optional<Box> changed_box(const Shot& before, const Shot& after) {
  if (before.width != after.width || before.height != after.height) return std::nullopt;
  Shot changes{after.width, after.height, std::vector<std::uint8_t>(after.rgba.size(), 0)};
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      if (before.at(x, y) == after.at(x, y)) continue;
      const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(after.width) + x) * 4;
      changes.rgba[i] = 255;
    }
  }
  std::optional<Box> largest;
  for (const Box& box : boxes_of(changes, [](const Rgb& c) { return c[0] == 255; })) {
    if (!largest || box.pixels > largest->pixels) largest = box;
  }
  return largest;
}

test::ByteVec say(std::string_view text) {
  return test::WireBuilder().u8(0x96).u8(net::speak_type_wire_byte(net::SpeakType::Say)).str(std::string(text)).take();
}

class InputRouting : public GameSessionRun {
 protected:
  // Waits for a dump that shows the HUD's windows settled; it tells where the program's window lies
  // on the screen (centred).
  bool settle(ScreenDumps& dumps) {
    keyboard_->point_at_centre();
    const std::optional<Shot> shot = dumps.until(hud_settled());
    if (!shot) return false;
    left_ = (keyboard_->screen_width() - shot->width) / 2;
    top_ = (keyboard_->screen_height() - shot->height) / 2;
    return true;
  }
  // The pointer to a point of the program's window.
  void point_at(int x, int y) { keyboard_->point_at(left_ + x, top_ + y); }

  // A drag with the primary button from one point of the window to another, a frame passing at
  // each step (a frame dump marks it), so that the program sees the button held while the pointer
  // moves.
  bool drag(ScreenDumps& dumps, int from_x, int from_y, int to_x, int to_y) {
    point_at(from_x, from_y);
    if (!dumps.next()) return false;
    keyboard_->button(1, true);
    if (!dumps.next()) return false;
    for (int step = 1; step <= 4; ++step) {
      point_at(from_x + (to_x - from_x) * step / 4, from_y + (to_y - from_y) * step / 4);
      if (!dumps.next()) return false;
    }
    keyboard_->button(1, false);
    return true;
  }

  int left_ = 0;
  int top_ = 0;
};

TEST_F(InputRouting, trade_typed_into_the_npc_line_and_enter_is_said_to_the_npc_without_a_step) {
  test::FakeGameServer::Options world = test::demo_world_options();
  world.map.put({6, 5, 7}, test::FakeCreature{.id = 0x80000010, .name = "Ferrin"});
  start_servers(std::move(world));
  const fs::path err_path = this->err_path();
  test::FakeGameServer& game = *game_;
  FakeKeyboard& keyboard = *keyboard_;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    ScreenDumps dumps(keyboard, root_ / "work" / "frame-dumps");
    if (!settle(dumps)) return;
    point_at(screen_x(6), screen_y(5));
    if (!dumps.next()) return;
    keyboard.click(3, 100ms);
    if (!wait_for_text(err_path, "npc window Ferrin: the chat line has the keyboard", 30s)) return;
    for (const char* letter : {"t", "r", "a", "d", "e"}) keyboard.tap(letter, 60ms);
    keyboard.tap("Return", 100ms);
    wait_for_requests(game, 0x96, 2);
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });
  ASSERT_NE(err.find("handle_secondary_click: found Ferrin"), std::string::npos) << err;
  EXPECT_EQ(requests_of(game, 0x96), (std::vector<test::ByteVec>{say("hi"), say("trade")})) << err;
  const std::vector<test::ByteVec> all = game.requests();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), is_walk_request), 0) << err;
}

TEST_F(InputRouting, an_item_dragged_off_a_tile_moves_from_the_ground_and_a_dragged_monster_is_pushed) {
  test::FakeGameServer::Options world = test::demo_world_options();
  world.map.put({6, 5, 7}, test::FakeItem{.id = 101, .count = std::nullopt});
  world.map.put({7, 5, 7}, test::FakeItem{.id = 101, .count = std::nullopt});
  world.map.put({5, 7, 7}, test::FakeCreature{.id = 0x40000010, .name = "Rat"});
  start_servers(std::move(world));
  const fs::path err_path = this->err_path();
  test::FakeGameServer& game = *game_;
  FakeKeyboard& keyboard = *keyboard_;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    ScreenDumps dumps(keyboard, root_ / "work" / "frame-dumps");
    if (!settle(dumps)) return;
    if (!drag(dumps, screen_x(6), screen_y(5), screen_x(7), screen_y(5))) return;
    if (!wait_for_requests(game, 0x78, 1)) return;
    if (!drag(dumps, screen_x(5), screen_y(7), screen_x(4), screen_y(7))) return;
    wait_for_requests(game, 0x78, 2);
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });
  ASSERT_NE(err.find("entered world: "), std::string::npos) << err;
  const test::ByteVec item_move = test::WireBuilder().u8(0x78).pos(6, 5, 7).u16(101).u8(1).pos(7, 5, 7).u8(1).take();
  const test::ByteVec push = test::WireBuilder().u8(0x78).pos(5, 7, 7).u16(99).u8(0).pos(4, 7, 7).u8(1).take();
  EXPECT_EQ(requests_of(game, 0x78), (std::vector<test::ByteVec>{item_move, push})) << err;
}

TEST_F(InputRouting, add_vip_from_the_vip_lists_menu_takes_a_name_typed_at_once_and_enter_adds_it) {
  start_servers();
  const fs::path err_path = this->err_path();
  test::FakeGameServer& game = *game_;
  FakeKeyboard& keyboard = *keyboard_;
  std::optional<Box> list;
  std::optional<Box> menu;
  const std::string err = run_session(session_options(), [&] {
    if (!wait_for_text(err_path, "entered world: ", 60s)) return;
    ScreenDumps dumps(keyboard, root_ / "work" / "frame-dumps");
    if (!settle(dumps)) return;
    // The pointer rests in a corner, over no window, while the VIP list opens (Ctrl+P).
    keyboard.point_at(1, keyboard.screen_height() - 2);
    const std::optional<Shot> before = dumps.next();
    if (!before) return;
    keyboard.key("Control_L", true);
    keyboard.tap("p", 100ms);
    keyboard.key("Control_L", false);
    const std::optional<Shot> opened = dumps.until([&](const Shot& shot) {
      list = changed_box(*before, shot);
      return list && list->width() >= 100 && list->height() >= 100;
    });
    if (!opened) return;
    // A right click on the list's empty lower part opens its menu at the pointer.
    const int x = list->middle_x();
    const int y = list->y0 + list->height() * 3 / 4;
    point_at(x, y);
    const std::optional<Shot> pointed = dumps.next();
    if (!pointed) return;
    keyboard.click(3, 100ms);
    if (!dumps.until([&](const Shot& shot) {
          menu = changed_box(*pointed, shot);
          return menu && menu->height() >= 40;
        })) {
      return;
    }
    // "Add new VIP" is the first of the menu's five items.
    point_at(menu->x0 + 30, menu->y0 + menu->height() / 10 + 4);
    if (!dumps.next()) return;
    keyboard.click(1, 100ms);
    if (!wait_for_text(err_path, "add vip: the name field has the keyboard", 30s)) return;
    for (const char* letter : {"z", "e", "d"}) keyboard.tap(letter, 60ms);
    keyboard.tap("Return", 100ms);
    wait_for_requests(game, 0xDC, 1);
    game.close_connection();
    wait_for_text(err_path, "left the game for the ", 30s);
  });
  ASSERT_TRUE(list.has_value()) << "the VIP list did not show\n" << err;
  ASSERT_TRUE(menu.has_value()) << "the VIP list's menu did not show (list " << list->x0 << "," << list->y0 << " - "
                                << list->x1 << "," << list->y1 << ")\n"
                                << err;
  ASSERT_NE(err.find("add vip: the name field has the keyboard"), std::string::npos)
      << "list " << list->x0 << "," << list->y0 << " - " << list->x1 << "," << list->y1 << ", menu " << menu->x0 << ","
      << menu->y0 << " - " << menu->x1 << "," << menu->y1 << "\n"
      << err;
  EXPECT_EQ(requests_of(game, 0xDC), (std::vector<test::ByteVec>{test::WireBuilder().u8(0xDC).str("zed").take()}))
      << err;
  const std::vector<test::ByteVec> all = game.requests();
  EXPECT_EQ(std::count_if(all.begin(), all.end(), is_walk_request), 0) << err;
}

}  // namespace
}  // namespace kavra::e2e::routing
