#include "net/session.hpp"

#include <utility>

#include "core/log.hpp"
#include "core/text.hpp"
#include "net/encode.hpp"
#include "net/events.hpp"
#include "net/login.hpp"
#include "net/mapdesc.hpp"
#include "platform/wipe.hpp"

namespace kavra::net {
namespace {

constexpr std::string_view kSessionTarget = "kavra_net::game";
constexpr auto kReadTimeout = std::chrono::milliseconds(5);
constexpr auto kKeepAlivePeriod = std::chrono::seconds(10);
constexpr auto kPingPeriod = std::chrono::seconds(2);

using Clock = std::chrono::steady_clock;

std::expected<void, std::string> write_bytes(GameSession& session, std::span<const std::uint8_t> bytes) {
  if (auto written = session.socket.write_all(bytes); !written) {
    if (written.error().kind == platform::SocketError::Kind::Closed) return std::unexpected(std::string(kServerClosed));
    return std::unexpected(written.error().message);
  }
  return {};
}

std::expected<void, std::string> send_one_byte_message(GameSession& session, std::uint8_t opcode) {
  const std::uint8_t payload[1] = {opcode};
  auto frame = write_frame(session.key, payload);
  if (!frame) return std::unexpected(frame.error());
  return write_bytes(session, *frame);
}

// Sends every command queued by now. A drained channel whose sender is gone means a newer session
// took over (or the client shut down): the session notes it and ends.
std::expected<void, std::string> send_commands(GameSession& session) {
  const FrameSink sink = [&session](std::span<const std::uint8_t> frame) { return write_bytes(session, frame); };
  std::vector<std::uint8_t> open;
  open.reserve(session.model.containers.size());
  for (const auto& [index, container] : session.model.containers) open.push_back(index);
  const std::uint8_t free_index = free_container_index(open);
  if (auto sent = send_queued_commands(session.commands, session.key, free_index, sink); !sent) return sent;
  auto next = session.commands.try_recv();
  if (next) {
    // A command that arrived after the drain: send it through a one-command queue.
    auto [tx, rx] = core::make_channel<ClientCommand>();
    (void)tx.try_send(std::move(*next));
    return send_queued_commands(rx, session.key, free_index, sink);
  }
  if (next.error() == core::RecvError::Disconnected) {
    // The client, closing, lets go of the sender as well: its flag tells the two apart.
    if (session.client_closing && session.client_closing->load()) return std::unexpected(std::string(kClientClosing));
    session.replaced = true;
    return std::unexpected(std::string(kSessionReplaced));
  }
  return {};
}

// Fills `out` from the socket; while no data comes, queued commands and keep-alives go out. With a
// deadline, still missing bytes past it fails with kNoFirstReply, also when a few keep arriving.
std::expected<void, std::string> read_exact_serviced(GameSession& session, std::span<std::uint8_t> out,
                                                     std::optional<Clock::time_point> deadline) {
  std::size_t filled = 0;
  while (filled < out.size()) {
    // Checked before every read, not only when one times out: a server that sends a byte every few
    // milliseconds would otherwise hold the login open for minutes.
    if (deadline && session.now() >= *deadline) return std::unexpected(std::string(kNoFirstReply));
    auto got = session.socket.read_some(out.subspan(filled), kReadTimeout);
    if (got) {
      filled += *got;
      continue;
    }
    switch (got.error().kind) {
      case platform::SocketError::Kind::Closed:
        return std::unexpected(std::string(kServerClosed));
      case platform::SocketError::Kind::Failed:
        return std::unexpected(got.error().message);
      case platform::SocketError::Kind::TimedOut:
        break;
    }
    if (auto sent = send_commands(session); !sent) return sent;
    if (auto sent = send_keep_alive(session); !sent) return sent;
  }
  return {};
}

std::expected<Bytes, std::string> recv_message(GameSession& session, std::optional<Clock::time_point> deadline) {
  std::uint8_t header[2];
  if (auto r = read_exact_serviced(session, header, deadline); !r) return std::unexpected(r.error());
  const std::size_t length = std::size_t(header[0]) | (std::size_t(header[1]) << 8);
  Bytes body(length);
  if (auto r = read_exact_serviced(session, body, deadline); !r) return std::unexpected(r.error());
  log::debug(kSessionTarget, "recv_message: {} bytes", length);
  return body;
}

std::string run_until_end(SessionStart& start, core::Receiver<ClientCommand>& commands, EventSink& events) {
  // The password is needed for the login message only; it goes as soon as that is sealed (and with
  // the record on every other way out).
  const auto account = parse_account(start.account);
  if (!account) return std::string(kAccountNotNumeric);
  const auto key = SessionKey::generate();
  if (!key) return "could not draw a session key";
  auto login = build_game_login(*account, start.character, start.password.view(), *key, start.rsa_modulus);
  start.password.clear();
  if (!login) return login.error();
  auto socket = platform::TcpStream::connect_any(start.host, start.port, start.connect_timeout);
  if (!socket) return socket.error();

  const auto connected = start.clock();
  GameSession session{.socket = std::move(*socket),
                      .key = *key,
                      .commands = std::move(commands),
                      .model = SessionModel(std::move(start.inputs), events),
                      .now = start.clock,
                      .keep_alive_sent = connected,
                      .ping_sent = connected,
                      .link = {},
                      .client_closing = start.client_closing};
  if (auto w = write_bytes(session, *login); !w) return w.error();

  auto first = recv_message(session, connected + start.first_message_timeout);
  if (!first) return first.error();
  auto payload = decrypt_frame(session.key, *first);
  if (!payload) return payload.error();
  MessageReader reader(*payload);
  auto burst = read_login_burst(reader, session);
  if (!burst) return burst.error();
  session.model.put_own_creature_first(burst->position);
  if (auto end = dispatch_rest(reader, session.model, session.link, session.now())) return *end;
  session.model.emit_creatures();

  for (;;) {
    auto body = recv_message(session, std::nullopt);
    if (!body) return body.error();
    if (auto r = send_commands(session); !r) return r.error();
    if (auto r = send_keep_alive(session); !r) return r.error();
    if (auto r = send_ping(session); !r) return r.error();
    auto message = decrypt_frame(session.key, *body);
    if (!message) {
      log::warn(kSessionTarget, "dropping a server message of {} bytes that did not decipher: {}", body->size(),
                message.error());
      continue;
    }
    MessageReader body_reader(*message);
    if (auto end = dispatch_rest(body_reader, session.model, session.link, session.now())) return *end;
  }
}

}  // namespace

std::optional<std::uint32_t> parse_account(std::string_view text) { return core::parse_u32(core::trim(text)); }

std::expected<Bytes, std::string> build_game_login(std::uint32_t account, std::string_view character,
                                                   std::string_view password, const SessionKey& key,
                                                   std::string_view rsa_modulus) {
  // Key, a zero byte, the account, then both texts with their lengths, after a leading zero byte.
  if (16 + 1 + 4 + 2 + character.size() + 2 + password.size() >= kRsaBlockSize) {
    return std::unexpected(std::string(kLoginTooLong));
  }
  RsaBlock block{};
  std::size_t at = 1;
  auto put = [&](std::uint8_t b) { block[at++] = b; };
  auto put16 = [&](std::uint16_t v) {
    put(std::uint8_t(v));
    put(std::uint8_t(v >> 8));
  };
  for (std::uint8_t b : key.bytes) put(b);
  put(0);
  put16(std::uint16_t(account));
  put16(std::uint16_t(account >> 16));
  put16(std::uint16_t(character.size()));
  for (char c : character) put(std::uint8_t(c));
  put16(std::uint16_t(password.size()));
  for (char c : password) put(std::uint8_t(c));
  auto sealed = rsa_encrypt_block(block, rsa_modulus);
  platform::wipe(block);
  if (!sealed) return std::unexpected(sealed.error());
  MessageWriter out;
  out.u16(133).u8(0x0A).u16(2).u16(kProtocolVersion).bytes(*sealed);
  return std::move(out).finish();
}

std::expected<BurstResult, std::string> read_login_burst(MessageReader& reader, GameSession& session) {
  const auto opcode = reader.read_u8();
  if (!opcode) return std::unexpected(std::string(kEmptyReply));
  if (*opcode == 0x14) {
    auto text = reader.read_string();
    return std::unexpected(text ? std::move(*text) : std::string(kLoginRejected));
  }
  BurstResult result;
  if (*opcode != 0x0A) {
    // Some servers open with another message; the player stands nowhere until the rest of the
    // message (dispatched by the caller) or a later one places them.
    log::warn(kSessionTarget, "unexpected first opcode 0x{:02X}", *opcode);
    session.events().send(ev::EnteredWorld{result.own_id, result.position});
    return result;
  }
  result.own_id = reader.read_u32().value_or(0);
  reader.skip(3);
  SessionModel& model = session.model;
  // The own id is known before the map description, which may describe the own creature.
  model.own_id = result.own_id;
  const auto next = reader.read_u8();
  if (next != 0x64) {
    log::warn(kSessionTarget,
              "couldn't find the map-description opcode right after the self-info one; using a fallback position");
  } else if (auto at = reader.read_position(); at && !on_map(*at)) {
    // Nothing after a position off the map can be trusted: the rest of the burst goes with it.
    log::warn(kSessionTarget,
              "refused the login burst's map description: position ({}, {}) on floor {} is off the map (floors {} to "
              "{}); using a fallback position and dropping the rest of this message",
              at->x, at->y, static_cast<std::uint8_t>(at->z), kLowestFloor, kHighestFloor);
    reader.skip(reader.remaining());
  } else if (at) {
    result.position = *at;
    model.tracked_position = *at;
    parse_map_description(reader, model, *at);
  } else {
    log::warn(kSessionTarget, "truncated position after the map-description opcode; using a fallback position");
  }
  model.tracked_position = result.position;
  session.events().send(ev::EnteredWorld{result.own_id, result.position});
  return result;
}

std::expected<void, std::string> send_keep_alive(GameSession& session) {
  // The period counts from the moment the keep-alive was decided on: reading the clock again after
  // the send would push the next one back by however long the send took.
  const auto now = session.now();
  if (session.link.keep_alive_requested) {
    if (auto sent = send_one_byte_message(session, kKeepAliveOpcode); !sent) return sent;
    session.link.keep_alive_requested = false;
    session.keep_alive_sent = now;
  }
  if (now - session.keep_alive_sent >= kKeepAlivePeriod) {
    if (auto sent = send_one_byte_message(session, kKeepAliveOpcode); !sent) return sent;
    session.keep_alive_sent = now;
  }
  return {};
}

std::expected<void, std::string> send_ping(GameSession& session) {
  const auto now = session.now();
  if (now - session.ping_sent < kPingPeriod) return {};
  if (auto sent = send_one_byte_message(session, kPingOpcode); !sent) return sent;
  session.ping_sent = now;
  session.link.outstanding_ping = now;
  return {};
}

void run_game_session(SessionStart start, core::Receiver<ClientCommand> commands, EventSink events) {
  const std::string reason = run_until_end(start, commands, events);
  { auto release = std::move(commands); }
  log::warn(kSessionTarget, "game session ended: {}", reason);
  events.send(ev::Disconnected{reason});
}

}  // namespace kavra::net
