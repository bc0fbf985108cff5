#pragma once
// The game session: one thread per connection to a game world, from the login message until the
// connection ends. The thread alone owns the socket, the session key and the session state; it talks
// to the rest of the client only through its command receiver and its event sink, and every session
// ends with exactly one Disconnected event.
//
// How the messages of the world are understood is handed in as SessionHooks, so the session loop
// stands on its own: the burst's map description, the dispatcher of every later opcode, and what
// happens once the burst has been read.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel.hpp"
#include "core/types.hpp"
#include "net/client.hpp"
#include "net/commands.hpp"
#include "net/rsa.hpp"
#include "net/wire.hpp"
#include "platform/socket.hpp"

namespace kavra::net {

inline constexpr std::string_view kAccountNotNumeric = "Account must be a numeric id for this server";
inline constexpr std::string_view kLoginTooLong = "Character name/password too long";
inline constexpr std::string_view kLoginRejected = "Login rejected by the game server";
inline constexpr std::string_view kServerClosed = "server closed the connection";
inline constexpr std::string_view kEmptyReply = "empty reply from game server";
inline constexpr std::string_view kUnexpectedReply = "unexpected reply from game server";
inline constexpr std::string_view kNoFirstReply = "no reply from game server within 30 seconds";
inline constexpr std::string_view kSessionReplaced = "session replaced by a newer one";
inline constexpr std::string_view kDisconnectedByServer = "Disconnected by server";

inline constexpr std::uint16_t kProtocolVersion = 772;
inline constexpr std::uint8_t kKeepAliveOpcode = 0x1E;
inline constexpr std::uint8_t kPingOpcode = 0x1D;

using SessionClock = std::function<std::chrono::steady_clock::time_point()>;

// Outcome of dispatching one opcode.
struct DispatchResult {
  enum class Kind { Continue, AbandonMessage, End } kind = Kind::Continue;
  std::string reason;  // for End
  static DispatchResult go_on() { return {}; }
  static DispatchResult abandon() { return {Kind::AbandonMessage, {}}; }
  static DispatchResult end(std::string why) { return {Kind::End, std::move(why)}; }
};

// The state one session thread owns once its connection stands.
struct GameSession {
  platform::TcpStream socket;
  SessionKey key;
  core::Receiver<ClientCommand> commands;
  EventSink& events;
  SessionClock now;
  std::chrono::steady_clock::time_point keep_alive_sent;
  std::chrono::steady_clock::time_point ping_sent;
  std::optional<std::chrono::steady_clock::time_point> outstanding_ping;
  bool keep_alive_requested = false;
  std::uint32_t own_id = 0;
  core::Position tracked_position{};
  // Container indices the server has open; use messages ask for the lowest free one.
  std::vector<std::uint8_t> open_containers;
  // Set when the command sender was replaced by a newer session's.
  bool replaced = false;
};

struct SessionHooks {
  // Reads the map description of the login burst (after its position) into the session state.
  // Absent: the rest of the burst is left for dispatch.
  std::function<void(MessageReader&, core::Position, GameSession&)> map_description;
  // Called once after the first message was read and dispatched.
  std::function<void(GameSession&)> after_burst;
  // Dispatches one opcode; the reader stands after it. Absent: the session-level opcodes only
  // (see dispatch_session_opcode).
  std::function<DispatchResult(std::uint8_t, MessageReader&, GameSession&)> dispatch;
};

struct SessionStart {
  std::string host;
  std::uint16_t port = 0;
  std::string account;
  std::string password;
  std::string character;
  // The RSA modulus (decimal) the login block is sealed with.
  std::string rsa_modulus = std::string(built_in_rsa_modulus());
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds first_message_timeout = std::chrono::seconds(30);
  // The monotonic clock of the keep-alive, probe and first-message timers.
  SessionClock clock = [] { return std::chrono::steady_clock::now(); };
};

// The account text: trimmed, then an optional '+' and decimal digits fitting 32 bits.
std::optional<std::uint32_t> parse_account(std::string_view text);

// The 135-byte game-world login message, or kLoginTooLong.
std::expected<Bytes, std::string> build_game_login(std::uint32_t account, std::string_view character,
                                                   std::string_view password, const SessionKey& key,
                                                   std::string_view rsa_modulus);

// Reads the first message's login part. On success returns the own id and position and has sent
// EnteredWorld; the reader stands where dispatch goes on.
struct BurstResult {
  std::uint32_t own_id = 0;
  core::Position position{};
};
std::expected<BurstResult, std::string> read_login_burst(MessageReader& reader, GameSession& session,
                                                         const SessionHooks& hooks);

// The opcodes the session itself answers: 0x1E (keep-alive wanted), 0x1D (probe answer), 0x14
// (disconnect with a text). Anything else abandons the rest of the message.
DispatchResult dispatch_session_opcode(std::uint8_t opcode, MessageReader& reader, GameSession& session);

// Sends the keep-alive when the server asked for one or 10 s have passed since the last.
std::expected<void, std::string> send_keep_alive(GameSession& session);
// Sends the latency probe when 2 s have passed since the last.
std::expected<void, std::string> send_ping(GameSession& session);

// The whole session; returns after the one Disconnected event was sent.
void run_game_session(SessionStart start, core::Receiver<ClientCommand> commands, EventSink events,
                      SessionHooks hooks = {});

}  // namespace kavra::net
