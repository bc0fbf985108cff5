#pragma once
// Every server message the client reads, each with a complete body, and the scripts made from them.
//
// The catalogue is what the fake game server sends to reach every window, and what the hostile runs
// break: each entry knows where its counts and string lengths stand, so that a script can set them
// to their largest values. Bodies fit the end-to-end runs' world (the player 0x10000000 at (5, 5, 7),
// items 100 and 101 of the demo assets) and hold every optional part, so that cutting a body anywhere
// leaves it short.
//
//   for (const ServerMessage& m : every_server_message()) server.send(m.payload());

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tests/support/fake_bytes.hpp"

namespace kavra::test {

class FakeGameServer;

// Where a count or a string's length stands in a body, and how many bytes it takes.
struct CountField {
  std::size_t at = 0;
  std::uint8_t width = 1;  // 1 or 2
};

struct ServerMessage {
  std::string name;  // a file-name-safe label
  std::uint8_t opcode = 0;
  ByteVec body;  // the bytes after the opcode
  std::vector<CountField> counts;

  // The opcode followed by the body.
  ByteVec payload() const;
};

// One entry per form of every opcode the client reads, in opcode groups (world, containers and
// trade, chat and texts, player state, window families). The session-ending 0x14 comes last.
std::vector<ServerMessage> every_server_message();

// One message of a script: what it is (for the test's messages) and its payload.
struct ScriptedMessage {
  std::string label;
  ByteVec payload;
};

// The broken forms of the messages: first every body cut at every length, in the catalogue's order,
// then scrambled(). Messages that end the session (0x14) are left out.
std::vector<ScriptedMessage> hostile_script(std::span<const ServerMessage> messages, std::uint32_t seed);

// The body of `message` cut at every length shorter than the whole.
std::vector<ScriptedMessage> truncations(const ServerMessage& message);

// For each message but 0x14, in order: bodies of random bytes after the opcode (from `seed`, so a
// run repeats) and the whole body with each of its counts set to its largest value.
std::vector<ScriptedMessage> scrambled(std::span<const ServerMessage> messages, std::uint32_t seed);

// Queues the script's messages, one frame each, in order.
void send_script(FakeGameServer& server, std::span<const ScriptedMessage> script);

}  // namespace kavra::test
