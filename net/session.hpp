#pragma once
// The game session: one thread per connection to a game world, from the login message until the
// connection ends. The thread alone owns the socket, the session key and the session state; it talks
// to the rest of the client only through its command receiver and its event sink, and every session
// ends with exactly one Disconnected event.
//
// Everything the server says is kept in the session's own model of the world (SessionModel) and
// read by the server message dispatcher (net/dispatch.hpp).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel.hpp"
#include "core/types.hpp"
#include "net/client.hpp"
#include "net/commands.hpp"
#include "net/dispatch.hpp"
#include "net/rsa.hpp"
#include "net/session_model.hpp"
#include "net/wire.hpp"
#include "platform/secret_text.hpp"
#include "platform/socket.hpp"

namespace kavra::net {

inline constexpr std::string_view kAccountNotNumeric = "Account must be a numeric id for this server";
inline constexpr std::string_view kLoginTooLong = "Character name/password too long";
inline constexpr std::string_view kLoginRejected = "Login rejected by the game server";
inline constexpr std::string_view kServerClosed = "server closed the connection";
inline constexpr std::string_view kEmptyReply = "empty reply from game server";
inline constexpr std::string_view kNoFirstReply = "no reply from game server within 30 seconds";
inline constexpr std::string_view kSessionReplaced = "session replaced by a newer one";
inline constexpr std::string_view kClientClosing = "client closing";

inline constexpr std::uint8_t kKeepAliveOpcode = 0x1E;
inline constexpr std::uint8_t kPingOpcode = 0x1D;

using SessionClock = std::function<std::chrono::steady_clock::time_point()>;

// The state one session thread owns once its connection stands.
struct GameSession {
  platform::TcpStream socket;
  SessionKey key;
  core::Receiver<ClientCommand> commands;
  // The own creature, the tiles, creatures, containers, inventory and VIP list; its event sink is
  // the session's.
  SessionModel model;
  SessionClock now;
  std::chrono::steady_clock::time_point keep_alive_sent;
  std::chrono::steady_clock::time_point ping_sent;
  // The outstanding probe and the server's keep-alive request.
  LinkState link;
  // Set when the command sender was replaced by a newer session's.
  bool replaced = false;
  // Set by the client when it shuts down; its command sender then goes away without a newer one.
  std::shared_ptr<const std::atomic<bool>> client_closing;

  EventSink& events() { return model.events(); }
};

struct SessionStart {
  std::string host;
  std::uint16_t port = 0;
  std::string account;
  platform::SecretText password;
  std::string character;
  // The item-type tables and the local map's tables, shared read-only with the main thread.
  SessionInputs inputs;
  // The RSA modulus (decimal) the login block is sealed with.
  std::string rsa_modulus = std::string(built_in_rsa_modulus());
  std::chrono::milliseconds connect_timeout = std::chrono::seconds(10);
  std::chrono::milliseconds first_message_timeout = std::chrono::seconds(30);
  // The monotonic clock of the keep-alive, probe and first-message timers.
  SessionClock clock = [] { return std::chrono::steady_clock::now(); };
  // The client's shutdown flag (NetClient::start_session hands it out): a session whose command
  // sender goes away while it is set ends with kClientClosing, not as a replaced one.
  std::shared_ptr<const std::atomic<bool>> client_closing;
};

// The account text: trimmed, then an optional '+' and decimal digits fitting 32 bits.
std::optional<std::uint32_t> parse_account(std::string_view text);

// The 135-byte game-world login message, or kLoginTooLong.
std::expected<Bytes, std::string> build_game_login(std::uint32_t account, std::string_view character,
                                                   std::string_view password, const SessionKey& key,
                                                   std::string_view rsa_modulus);

// Reads the first message's login part: the self information and the map description around the
// own creature. On success the session's model holds the own id and position, EnteredWorld has been
// sent and the reader stands where dispatch goes on. A first message that is neither the self
// information nor the rejection (0x14) enters the world as id 0 at (0, 0, 0); its opcode is taken
// and the caller dispatches the rest.
struct BurstResult {
  std::uint32_t own_id = 0;
  core::Position position{};
};
std::expected<BurstResult, std::string> read_login_burst(MessageReader& reader, GameSession& session);

// Sends the keep-alive when the server asked for one or 10 s have passed since the last.
std::expected<void, std::string> send_keep_alive(GameSession& session);
// Sends the latency probe when 2 s have passed since the last.
std::expected<void, std::string> send_ping(GameSession& session);

// The whole session; returns after the one Disconnected event was sent.
void run_game_session(SessionStart start, core::Receiver<ClientCommand> commands, EventSink events);

}  // namespace kavra::net
