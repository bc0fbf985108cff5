#pragma once
// A scriptable fake game server on 127.0.0.1 (ephemeral port) for network tests.
//
// It accepts one connection at a time, reads the game-world login message, opens its RSA block with
// the test key and records account, character, password and session key. Then it sends the login
// burst it was given (by default: self information and a full map description of its small map) and
// keeps the connection: every client frame is deciphered with its own XTEA code and recorded, walks
// are answered with the own-move message and the map strips that come into view, and any server
// message can be sent at any time with send(). It stops when destroyed, or by itself when its
// lifetime is over.
//
//   FakeGameServer server;                       // small map, player 0x10000000 at (100, 100, 7)
//   ... start a session against 127.0.0.1:server.port() with test_rsa_modulus() ...
//   server.wait_for_login();
//   server.send(WireBuilder().u8(0xB4).u8(0x13).str("hello"));
//   server.wait_for_messages(1);
//   server.client_messages()[0]

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <variant>
#include <vector>

#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_crypto.hpp"

namespace kavra::test {

struct FakePos {
  int x = 0, y = 0, z = 0;
  friend auto operator<=>(const FakePos&, const FakePos&) = default;
};

// An item on a tile, written as its id, the count byte when present, and the attribute byte.
struct FakeItem {
  std::uint16_t id = 0;
  std::optional<std::uint8_t> count{};
  std::uint8_t attributes = 0;  // the tier is its low six bits
};

// A creature described in full (the new-creature form).
struct FakeCreature {
  std::uint32_t id = 0;
  std::string name;
  std::uint32_t remove_id = 0;
  std::uint8_t health = 100;
  std::uint8_t direction = 2;  // wire direction byte
  std::uint16_t looktype = 128;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;  // written when looktype is not 0
  std::uint16_t item_look = 0;                          // written when looktype is 0
  std::uint8_t light_level = 0, light_colour = 0;
  std::uint16_t speed = 220;
  std::uint8_t skull = 0, shield = 0, flag = 0;
};

using FakeThing = std::variant<FakeItem, FakeCreature>;

// The server's map: the things of each tile, bottom first (at most ten per tile).
class FakeMap {
 public:
  FakeMap& put(FakePos at, FakeThing thing);
  const std::vector<FakeThing>* tile(FakePos at) const;

  // The visit list of an area: floors by z (7..0 at or above floor 7, else z-2 .. min(z,13)+2), each
  // shifted by (z - floor), x outer, y inner.
  static std::vector<FakePos> area_positions(int base_x, int base_y, int z, int width, int height);
  // The tile descriptions of an area, with skip counts over the positions that hold nothing.
  ByteVec describe_area(int base_x, int base_y, int z, int width, int height) const;
  // The full-map description around a centre (18 x 14 from (x - 8, y - 6)).
  ByteVec describe_full(FakePos centre) const { return describe_area(centre.x - 8, centre.y - 6, centre.z, 18, 14); }

  // Writes one thing in its wire form.
  static void write_thing(WireBuilder& out, const FakeThing& thing);

 private:
  std::map<FakePos, std::vector<FakeThing>> tiles_;
};

// What the server read from the game-world login message.
struct GameLoginSeen {
  ByteVec raw;  // the whole message, outer length included
  std::uint16_t length = 0;
  std::uint8_t opcode = 0;
  std::uint16_t os = 0;
  std::uint16_t version = 0;
  FakeKey key{};
  std::uint32_t account = 0;
  std::string character;
  std::string password;
  bool block_well_formed = false;
};

class FakeGameServer {
 public:
  struct Options {
    std::uint32_t player_id = 0x10000000;
    FakePos start{100, 100, 7};
    // Sent right after the login; absent: the default burst (self information, then the full map).
    std::optional<ByteVec> burst;
    bool send_burst = true;
    bool answer_walks = true;
    // A server's own part, on the server's thread: told of each login, then of each client message
    // (keep-alives and probes too), it gives the messages to send at once, in order, after the
    // burst or the walk's answer.
    std::function<std::vector<ByteVec>(const GameLoginSeen&)> on_login;
    std::function<std::vector<ByteVec>(const ByteVec&)> on_message;
    // Only a bound for a test that never stops it: a whole-program run on a busy machine can take
    // minutes, and a server that leaves early fails it for no fault of the program.
    std::chrono::milliseconds lifetime = std::chrono::minutes(10);
    FakeMap map = small_map();
  };

  // A small map: the player's tile, a few items and one other creature around (100, 100, 7).
  static FakeMap small_map();

  FakeGameServer() : FakeGameServer(Options{}) {}
  explicit FakeGameServer(Options options);
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  std::uint16_t port() const { return port_; }

  // The default burst of these options: 0x0A, player id, three bytes, 0x64, position, full map.
  ByteVec default_burst() const;
  // The own-move answer to a step from `from` to `to`: 0x6D, both positions and the new strips.
  ByteVec walk_answer(FakePos from, FakePos to) const;

  // Queues one server message (a payload, opcode first) to be framed under the session key.
  void send(ByteVec payload);
  // Queues bytes to be written to the socket as they are (for broken frames).
  void send_raw(ByteVec bytes);
  // Closes the current connection (after what was queued before).
  void close_connection();

  bool wait_for_login(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::optional<GameLoginSeen> login() const;
  // Deciphered payloads of every client frame after the login, in order.
  std::vector<ByteVec> client_messages() const;
  // Client messages other than keep-alives (0x1E) and latency probes (0x1D).
  std::vector<ByteVec> requests() const;
  bool wait_for_messages(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Frames that did not decipher.
  std::size_t bad_frames() const;
  // Where the server believes the player stands.
  FakePos player_position() const;
  std::size_t connections() const { return connections_.load(); }

 private:
  struct Outgoing {
    enum class Kind { Frame, Raw, Close } kind;
    ByteVec bytes;
  };
  struct Listener;

  void run(std::chrono::steady_clock::time_point deadline);
  void handle_message(const ByteVec& payload, std::deque<Outgoing>& replies);
  void answer_walk(const ByteVec& payload, std::deque<Outgoing>& replies);

  Options options_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::optional<GameLoginSeen> login_;
  std::vector<ByteVec> messages_;
  std::size_t bad_frames_ = 0;
  std::deque<Outgoing> outgoing_;
  FakePos player_;
  std::unique_ptr<Listener> listener_;
  std::thread thread_;
};

// Opens a game-world login message (outer length included) with the test key.
std::optional<GameLoginSeen> read_game_login(std::span<const std::uint8_t> raw);

}  // namespace kavra::test
