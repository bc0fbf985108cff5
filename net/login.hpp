#pragma once
// The login-server exchange: one short TCP connection per request (connect, send one request, read
// one enciphered reply, close) that logs in, refreshes the character list or creates a character,
// and the worker bodies that run one exchange each on a short-lived thread and report through events.

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/character.hpp"
#include "net/client.hpp"
#include "net/rsa.hpp"
#include "net/wire.hpp"
#include "platform/secret_text.hpp"

namespace kavra::net {

inline constexpr std::uint16_t kProtocolVersion = 772;

enum class LoginErrorKind : std::uint8_t { Input = 0, Io = 1, Server = 2, Protocol = 3 };

struct LoginError {
  LoginErrorKind kind = LoginErrorKind::Io;
  std::string message;

  // What the user sees: Io gets "Connection failed: " and Protocol "Protocol error: " in front.
  std::string display() const;
  friend bool operator==(const LoginError&, const LoginError&) = default;
};

struct LoginReply {
  std::vector<CharacterEntry> characters;  // in the order received
  std::optional<std::string> motd;
  std::optional<std::uint32_t> account_id;
  std::uint16_t premium_days = 0;
};

// The character a creation request asks for.
struct NewCharacter {
  std::string name;
  std::uint8_t sex = 0;  // 1 male, 0 female
};

// Where and how to reach the login server.
struct LoginServer {
  std::string host;
  std::uint16_t port = 0;
  // The servers' public key; tests give their own.
  std::string rsa_modulus = std::string(built_in_rsa_modulus());
  std::chrono::milliseconds connect_timeout{10'000};  // per resolved address
  std::chrono::milliseconds read_timeout{8'000};
};

// Trims the e-mail and accepts it when it is an unsigned 32-bit decimal number (account numbers are
// accepted in the e-mail field) or holds an at sign. Returns the trimmed text.
std::expected<std::string, LoginError> validate_login_email(std::string_view email);

// Builds the request packet (outer length included) for the key: "CR" for a log-in, "DR" with the
// name and sex for a creation. Fails with kind Input when the credentials do not fit the RSA block.
std::expected<Bytes, LoginError> build_login_request(std::string_view trimmed_email, std::string_view password,
                                                     const std::optional<NewCharacter>& create, const SessionKey& key,
                                                     std::string_view rsa_modulus);

// Opens the reply frame (the bytes after its outer length) in place and reads its records.
std::expected<LoginReply, LoginError> parse_login_reply(std::span<std::uint8_t> body, const SessionKey& key);

// One whole exchange; blocking. Nothing is logged inside it.
std::expected<LoginReply, LoginError> login_exchange(const LoginServer& server, std::string_view email,
                                                     std::string_view password,
                                                     const std::optional<NewCharacter>& create);

inline std::expected<LoginReply, LoginError> fetch_character_list(const LoginServer& server, std::string_view email,
                                                                  std::string_view password) {
  return login_exchange(server, email, password, std::nullopt);
}

inline std::expected<LoginReply, LoginError> create_character(const LoginServer& server, std::string_view email,
                                                              std::string_view password, NewCharacter character) {
  return login_exchange(server, email, password, std::optional<NewCharacter>(std::move(character)));
}

// [SECTION] Worker bodies (one exchange each; results only as events)

struct LoginRequest {
  EventSink events;  // from NetClient::begin_login_attempt
  LoginServer server;
  std::string account;  // the e-mail field as typed
  platform::SecretText password;
};

struct CreateCharacterRequest {
  LoginRequest login;
  NewCharacter character;
};

// Success: AccountId (when the reply has one), then CharacterList. Failure: Disconnected.
void login_thread(LoginRequest request);
// Success: CharacterListRefreshed. Failure: no event (the screen keeps its list).
void refresh_characters_thread(LoginRequest request);
// Success: CharacterCreated. Failure: CharacterCreationFailed.
void create_character_thread(CreateCharacterRequest request);

}  // namespace kavra::net
