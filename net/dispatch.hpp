#pragma once
// The server message dispatcher: one call per opcode of a deciphered game-server message.
//
// A message is a run of opcodes, each a byte followed by a payload whose form the opcode alone
// decides; nothing says where a payload ends. dispatch_message reads one opcode's payload, changes
// the session model and sends the resulting events, and tells the session loop whether to go on with
// the next opcode, to drop the rest of the message, or to end the session. An opcode it does not know
// makes the rest of the message unreadable: it logs the bytes around it and drops the rest.
//
// Payloads cut short have no effect (see dispatch.cpp for the few that keep what was read); only an
// unknown opcode, a failed window-family reader, a truncated 0xF0, an unknown speak type and a broken
// own-move tail drop the rest of a message, and only 0x14 ends the session.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/session_model.hpp"
#include "net/wire.hpp"

namespace kavra::net {

inline constexpr std::string_view kDisconnectedByServer = "Disconnected by server";

// Outcome of dispatching one opcode.
struct DispatchResult {
  enum class Kind { Continue, AbandonMessage, End } kind = Kind::Continue;
  std::string reason;  // for End
  static DispatchResult go_on() { return {}; }
  static DispatchResult abandon() { return {Kind::AbandonMessage, {}}; }
  static DispatchResult end(std::string why) { return {Kind::End, std::move(why)}; }
  friend bool operator==(const DispatchResult&, const DispatchResult&) = default;
};

// The two fields of the session's link that the server's messages touch.
struct LinkState {
  // When the latency probe now awaiting its answer was sent.
  std::optional<std::chrono::steady_clock::time_point> outstanding_ping;
  // The server asked for a keep-alive (0x1E); the session thread sends it and clears the flag.
  bool keep_alive_requested = false;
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
