// Where keys and drags go in the real program, in a game session against the fake servers: typed
// into the NPC window's line, "trade" and Enter reach the server as one say with no walk; a drag
// from a map tile moves its item from the ground (its stack position on that tile); a drag from a
// monster onto the tile beside it pushes the monster there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "game_session_run.hpp"
#include "net/protocol_types.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e::routing {
namespace {

namespace fs = std::filesystem;

// The HUD's default game view shows the world from (20, 36), 960 × 704 of the window, one point a
// pixel, with the middle of the player's tile (5, 5) at its centre and a tile 64 pixels wide.
constexpr int k_player_x = 20 + 960 / 2;
constexpr int k_player_y = 36 + 704 / 2;
constexpr int k_tile = 2 * 32;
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

test::ByteVec say(std::string_view text) {
  return test::WireBuilder().u8(0x96).u8(net::speak_type_wire_byte(net::SpeakType::Say)).str(std::string(text)).take();
}

class InputRouting : public GameSessionRun {
 protected:
  // The first frames of the world settle the HUD's windows; a screen dump marks that they ran and
  // tells where the program's window lies on the screen (centred).
  bool settle(ScreenDumps& dumps) {
    keyboard_->point_at_centre();
    const std::optional<Shot> shot = dumps.next();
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

}  // namespace
}  // namespace kavra::e2e::routing
