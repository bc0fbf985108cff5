// [SECTION] Errors and validation
// [SECTION] Request
// [SECTION] Reply
// [SECTION] Exchange
// [SECTION] Workers

#include "net/login.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/log.hpp"
#include "core/text.hpp"
#include "net/length_prefixed.hpp"
#include "platform/socket.hpp"
#include "platform/wipe.hpp"

namespace kavra::net {

namespace {

constexpr std::string_view kLoginTarget = "kavra_net";

// Input errors are displayed without a prefix, so these texts reach the user as written.
constexpr std::string_view kEnterEmail = "Enter the e-mail of your account";
constexpr std::string_view kTooLong = "E-mail or password too long";
constexpr std::string_view kNameTooLong = "Character name too long";
constexpr std::string_view kTruncatedDetails = "truncated character details";
constexpr std::string_view kTruncatedEntry = "truncated character entry";

// Everything after the outer length, up to the RSA block: 0x01, marker, version, three zero words.
constexpr std::size_t kRequestHeader = 1 + 2 + 2 + 12;

LoginError input_error(std::string_view text) { return {LoginErrorKind::Input, std::string(text)}; }
LoginError io_error(std::string text) { return {LoginErrorKind::Io, std::move(text)}; }
LoginError protocol_error(std::string text) { return {LoginErrorKind::Protocol, std::move(text)}; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Errors and validation
// ---------------------------------------------------------------------------------------------

std::string LoginError::display() const {
  // Input and Server messages leave the switch and are returned bare, since they are complete
  // sentences for the user or the server's own words.
  switch (kind) {
    case LoginErrorKind::Io:
      return "Connection failed: " + message;
    case LoginErrorKind::Protocol:
      return "Protocol error: " + message;
    case LoginErrorKind::Input:
    case LoginErrorKind::Server:
      break;
  }
  return message;
}

std::expected<std::string, LoginError> validate_login_email(std::string_view email) {
  const std::string_view trimmed = core::trim(email);
  if (trimmed.empty()) return std::unexpected(input_error(kEnterEmail));
  // " 123456 " is returned as "123456". "4294967296" is refused, being one past the 32-bit range
  // and without an at sign.
  if (core::parse_u32(trimmed) || trimmed.find('@') != std::string_view::npos) return std::string(trimmed);
  return std::unexpected(input_error(kEnterEmail));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Request
// ---------------------------------------------------------------------------------------------

std::expected<Bytes, LoginError> build_login_request(std::string_view trimmed_email, std::string_view password,
                                                     const std::optional<NewCharacter>& create, const SessionKey& key,
                                                     std::string_view rsa_modulus) {
  const std::size_t e = trimmed_email.size();
  const std::size_t p = password.size();
  // The 21 bytes are the leading zero, 16 for the key and two for each string's length; a 10-byte
  // e-mail and an 8-byte password need 39. This check must stay ahead of the copies below, which
  // do not test bounds themselves.
  if (e + 19 > kRsaBlockSize || e + p + 21 > kRsaBlockSize) return std::unexpected(input_error(kTooLong));

  // Byte 0 stays zero so that the number is below the modulus.
  RsaBlock plain{};
  // Index of the next free byte; it starts at 1 to keep byte 0 zero, and whatever lies past the
  // last string stays zero as well.
  std::size_t at = 1;
  std::copy(key.bytes.begin(), key.bytes.end(), plain.begin() + at);
  at += key.bytes.size();
  // Writes a string as its length, low byte first, then its text, and advances the index. A length
  // of 300 would be written as 0x2C 0x01.
  auto put_string = [&](std::string_view s) {
    plain[at++] = std::uint8_t(s.size());
    plain[at++] = std::uint8_t(s.size() >> 8);
    std::copy(s.begin(), s.end(), plain.begin() + static_cast<std::ptrdiff_t>(at));
    at += s.size();
  };
  put_string(trimmed_email);
  put_string(password);

  auto block = rsa_encrypt_block(plain, rsa_modulus);
  // The plain block holds the session key and the password, so it is erased before the result is
  // tested; that way the failure path erases it too.
  platform::wipe(plain);
  if (!block) return std::unexpected(io_error(block.error()));

  // The outer length does not count its own two bytes. A creation adds the name's two length
  // bytes, the name and the sex byte, so a 5-letter name adds 8.
  const std::size_t length = kRequestHeader + (create ? 2 + create->name.size() + 1 : 0) + kRsaBlockSize;
  // Without this test the cast to 16 bits below would wrap and announce a shorter packet than the
  // one sent.
  if (length > 0xFFFF) return std::unexpected(input_error(kNameTooLong));

  MessageWriter w;
  w.u16(static_cast<std::uint16_t>(length)).u8(0x01);
  if (create) {
    w.u8('D').u8('R');
  } else {
    w.u8('C').u8('R');
  }
  w.u16(kProtocolVersion).u32(0).u32(0).u32(0);
  // This optional part stands between the fixed header and the RSA block, and must match what the
  // length above counted for it.
  if (create) w.string(create->name).u8(create->sex);
  w.bytes(*block);
  auto bytes = std::move(w).finish();
  // The name is the only string handed to the writer, so a writer failure is reported as a name
  // that is too long.
  if (!bytes) return std::unexpected(input_error(kNameTooLong));
  return std::move(*bytes);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Reply
// ---------------------------------------------------------------------------------------------

namespace {

// 0x29: details attach to the first listed character of the same name; unknown names are dropped.
std::expected<void, LoginError> read_character_details(MessageReader& r, LoginReply& reply) {
  // A missing count byte is read as zero entries, not as an error.
  const std::uint8_t count = r.read_u8().value_or(0);
  for (std::uint8_t i = 0; i < count; ++i) {
    auto name = r.read_string();
    // Each read runs only when the one before it succeeded, so a gap anywhere leaves all later
    // values empty. Testing the last one, feet, therefore covers all eight fields.
    auto level = name ? r.read_u32() : std::nullopt;
    auto vocation = level ? r.read_string() : std::nullopt;
    auto looktype = vocation ? r.read_u16() : std::nullopt;
    auto head = looktype ? r.read_u8() : std::nullopt;
    auto body = head ? r.read_u8() : std::nullopt;
    auto legs = body ? r.read_u8() : std::nullopt;
    auto feet = legs ? r.read_u8() : std::nullopt;
    if (!feet) return std::unexpected(protocol_error(std::string(kTruncatedDetails)));
    // Only characters already listed can match, so details that arrive before the character list
    // are dropped.
    auto it = std::find_if(reply.characters.begin(), reply.characters.end(),
                           [&](const CharacterEntry& c) { return c.name == *name; });
    // The entry's fields were all read above, so skipping it leaves the reader at the start of the
    // next entry.
    if (it == reply.characters.end()) continue;
    // The look type is read before the colours but is the last member here, so the order differs
    // from the wire. A second entry for the same name replaces the first.
    it->details = CharacterDetails{std::move(*vocation), *level, *head, *body, *legs, *feet, *looktype};
  }
  return {};
}

// 0x64: the character list, then the premium days when two bytes remain.
std::expected<void, LoginError> read_character_list(MessageReader& r, LoginReply& reply) {
  const std::uint8_t count = r.read_u8().value_or(0);
  // A further list record appends to the characters already read, hence the current size in the
  // sum.
  reply.characters.reserve(reply.characters.size() + count);
  for (std::uint8_t i = 0; i < count; ++i) {
    auto name = r.read_string();
    if (!name) return std::unexpected(protocol_error(std::string(kTruncatedEntry)));
    // A missing world name does not fail the entry by itself, unlike the name, address and port.
    std::string world = r.read_string().value_or(std::string());
    CharacterEntry entry{std::move(*name), std::move(world), std::nullopt, {}, 0};
    for (auto& octet : entry.address) {
      auto b = r.read_u8();
      if (!b) return std::unexpected(protocol_error(std::string(kTruncatedEntry)));
      octet = *b;
    }
    auto port = r.read_u16();
    if (!port) return std::unexpected(protocol_error(std::string(kTruncatedEntry)));
    entry.port = *port;
    reply.characters.push_back(std::move(entry));
  }
  // Reset first, so that a list without the trailing bytes reports 0 even when an earlier list had
  // set a value.
  reply.premium_days = 0;
  // Two bytes behind the last entry are always taken as the premium days, so any further record
  // starts after them. A single leftover byte is not consumed and becomes the next opcode.
  if (r.remaining() >= 2) reply.premium_days = *r.read_u16();
  return {};
}

}  // namespace

std::expected<LoginReply, LoginError> parse_login_reply(std::span<std::uint8_t> body, const SessionKey& key) {
  auto payload = decrypt_frame(key, body);
  if (!payload) return std::unexpected(protocol_error(std::move(payload.error())));

  LoginReply reply;
  MessageReader r(*payload);
  while (r.has_remaining()) {
    // The loop condition guarantees at least one byte, so the result can be dereferenced untested.
    const std::uint8_t opcode = *r.read_u8();
    switch (opcode) {
      case 0x0A:
        // A server error ends the parsing at once and discards the records read so far; if its
        // text is cut short the message is empty.
        return std::unexpected(LoginError{LoginErrorKind::Server, r.read_string().value_or(std::string())});
      case 0x14:
        // A cut-short text leaves the message unset instead of failing the reply; the account id
        // below behaves the same way.
        reply.motd = r.read_string();
        break;
      case 0x28:
        reply.account_id = r.read_u32();
        break;
      case 0x29:
        if (auto ok = read_character_details(r, reply); !ok) return std::unexpected(std::move(ok.error()));
        break;
      case 0x64:
        if (auto ok = read_character_list(r, reply); !ok) return std::unexpected(std::move(ok.error()));
        break;
      default:
        // Records carry no length of their own, so an unknown one cannot be skipped and the whole
        // reply fails.
        return std::unexpected(protocol_error(fmt::format("unexpected opcode 0x{:02X}", opcode)));
    }
  }
  return reply;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Exchange
// ---------------------------------------------------------------------------------------------

std::expected<LoginReply, LoginError> login_exchange(const LoginServer& server, std::string_view email,
                                                     std::string_view password,
                                                     const std::optional<NewCharacter>& create) {
  // Validation, key and request all come before the connection, so bad input is reported without
  // any network traffic.
  auto trimmed = validate_login_email(email);
  if (!trimmed) return std::unexpected(std::move(trimmed.error()));

  auto key = SessionKey::generate();
  if (!key) return std::unexpected(io_error("the system's random source failed"));

  // The key travels to the server inside the RSA block of this request, and the reply is
  // deciphered with the same key at the end, so it must live through the whole exchange.
  auto request = build_login_request(*trimmed, password, create, *key, server.rsa_modulus);
  if (!request) return std::unexpected(std::move(request.error()));

  // The stream closes itself on every path out of here.
  auto stream = platform::TcpStream::connect_any(server.host, server.port, server.connect_timeout);
  if (!stream) return std::unexpected(io_error(std::move(stream.error())));

  if (auto sent = stream->write_all(*request); !sent) return std::unexpected(io_error(std::move(sent.error().message)));

  auto body = read_length_prefixed(*stream, server.read_timeout);
  if (!body) {
    // A failure within the two length bytes means no reply had begun; the user then sees
    // "Connection failed: server closed the connection (...)". A failure later, in the body, shows
    // the socket's message alone.
    if (!body.error().in_body) {
      return std::unexpected(io_error("server closed the connection (" + body.error().error.message + ")"));
    }
    return std::unexpected(io_error(std::move(body.error().error.message)));
  }
  return parse_login_reply(*body, *key);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Workers
// ---------------------------------------------------------------------------------------------

void login_thread(LoginRequest request) {
  auto reply = fetch_character_list(request.server, request.account, request.password.view());
  // The exchange only borrowed a view of the password, so it can be cleared once the call has
  // returned, and is cleared before the outcome is looked at so that both paths do it.
  request.password.clear();
  if (!reply) {
    // Built once, so the log line and the event carry the same text.
    const std::string text = reply.error().display();
    log::warn(kLoginTarget, "login failed: {}", text);
    request.events.send(ev::Disconnected{text});
    return;
  }
  if (reply->motd) log::info(kLoginTarget, "login server MOTD: {}", *reply->motd);
  // The count must be logged before the characters are moved into the event below.
  log::info(kLoginTarget, "login succeeded: {} character(s), {} premium day(s)", reply->characters.size(),
            reply->premium_days);
  if (reply->account_id) request.events.send(ev::AccountId{*reply->account_id});
  request.events.send(ev::CharacterList{std::move(reply->characters)});
}

void refresh_characters_thread(LoginRequest request) {
  auto reply = fetch_character_list(request.server, request.account, request.password.view());
  request.password.clear();
  if (!reply) {
    log::warn(kLoginTarget, "character list refresh failed: {}", reply.error().display());
    return;
  }
  // Only the characters are passed on; the reply's message of the day, account id and premium days
  // are dropped here.
  request.events.send(ev::CharacterListRefreshed{std::move(reply->characters)});
}

void create_character_thread(CreateCharacterRequest request) {
  auto reply = create_character(request.login.server, request.login.account, request.login.password.view(),
                                std::move(request.character));
  // The password lives in the nested login request and is cleared there, after the exchange has
  // finished with the view of it.
  request.login.password.clear();
  if (!reply) {
    const std::string text = reply.error().display();
    log::warn(kLoginTarget, "character creation failed: {}", text);
    request.login.events.send(ev::CharacterCreationFailed{text});
    return;
  }
  // The list comes from the creation reply itself, so no second exchange is needed to show the new
  // state.
  request.login.events.send(ev::CharacterCreated{std::move(reply->characters)});
}

}  // namespace kavra::net
