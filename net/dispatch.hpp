#pragma once
// The server message dispatcher: one call per opcode of a deciphered game-server message.
//
// A message is a run of opcodes, each a byte followed by a payload whose form the opcode alone
// decides; nothing says where a payload ends. dispatch_message reads one opcode's payload, changes
// the session model and sends the resulting events, and tells the session loop whether to go on with
// the next opcode, to drop the rest of the message, or to end the session. An opcode it does not know
// makes the rest of the message unreadable: it logs the bytes around it and drops the rest.
//
// Payloads cut short have no effect (see dispatch.cpp for the few that keep what was read) and log one
// warning naming the opcode, the offset and the missing field. A position off the map (a floor
// outside 0 to 15) is a protocol error: the message is refused with a warning and the rest of it is
// dropped, since nothing after a wrong position can be trusted. Only those, an unknown opcode, a
// failed window-family reader, a truncated 0xF0, an unknown speak type and a broken own-move tail
// drop the rest of a message, and only 0x14 ends the session.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/session_model.hpp"
#include "net/wire.hpp"

namespace kavra::net {

inline constexpr std::string_view kDisconnectedByServer = "Disconnected by server";

// The floors of the world; a position the server sends on any other floor is refused.
inline constexpr int kLowestFloor = 0;
inline constexpr int kHighestFloor = 15;

// Whether a position read from the wire lies on the map: x and y are the wire's 16-bit numbers, so
// only the floor can be off.
constexpr bool on_map(core::Position position) { return position.z >= kLowestFloor && position.z <= kHighestFloor; }

// Outcome of dispatching one opcode.
struct DispatchResult {
  enum class Kind { Continue, AbandonMessage, End } kind = Kind::Continue;
  std::string reason;  // for End
  static DispatchResult go_on() { return {}; }
  static DispatchResult abandon() { return {Kind::AbandonMessage, {}}; }
  static DispatchResult end(std::string why) { return {Kind::End, std::move(why)}; }
  friend bool operator==(const DispatchResult&, const DispatchResult&) = default;
};

// How often the dispatcher warns about broken messages: a server that sends a burst of them gets at
// most one line per opcode and kind of fault per second, and that line counts the ones left out.
class WarningLimit {
 public:
  // True when a warning for `opcode` may be logged at `now`; `suppressed` is then how many were left
  // out since the last one logged.
  bool allow(std::uint8_t opcode, std::chrono::steady_clock::time_point now, std::size_t& suppressed);

 private:
  struct Slot {
    std::optional<std::chrono::steady_clock::time_point> last;
    std::size_t suppressed = 0;
  };
  std::array<Slot, 256> slots_{};
};

// The fields of the session's link that the server's messages touch.
struct LinkState {
  // When the latency probe now awaiting its answer was sent.
  std::optional<std::chrono::steady_clock::time_point> outstanding_ping;
  // The server asked for a keep-alive (0x1E); the session thread sends it and clears the flag.
  bool keep_alive_requested = false;
  // Payloads that ended inside their own fields, and positions off the map.
  WarningLimit cut_short_warnings;
  WarningLimit refused_position_warnings;
};

// Handles one opcode; the reader stands after the opcode byte. `now` is the session clock's time,
// used for the latency of a probe answer.
DispatchResult dispatch_message(std::uint8_t opcode, MessageReader& reader, SessionModel& model, LinkState& link,
                                std::chrono::steady_clock::time_point now);

// Dispatches opcode after opcode until the message is read, dropped or ends the session; returns the
// reason of an End.
std::optional<std::string> dispatch_rest(MessageReader& reader, SessionModel& model, LinkState& link,
                                         std::chrono::steady_clock::time_point now);

}  // namespace kavra::net
