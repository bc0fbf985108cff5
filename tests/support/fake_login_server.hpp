#pragma once
// A fake login server on 127.0.0.1 (ephemeral port) for network tests.
//
// It accepts connections one after the other, reads one request each, opens its RSA block with the
// test key (tests/support/test_rsa) and records what it found, then acts as its handler says: reply
// with records enciphered under the request's key, send raw bytes, close, or stay silent. It stops
// when destroyed, or by itself when its lifetime is over.
//
//   FakeLoginServer server([](const LoginRequestSeen&) {
//     return LoginAction::reply(LoginReplyBuilder().account_id(7).characters({{"Ana", "Aurora"}}));
//   });
//   ... connect to 127.0.0.1:server.port() with test_rsa_modulus() ...
//   server.requests()[0].password

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_crypto.hpp"

namespace kavra::test {

// What the server read from one request.
struct LoginRequestSeen {
  ByteVec raw;         // the whole request, outer length included
  std::string marker;  // "CR" (log in) or "DR" (create a character)
  std::uint16_t version = 0;
  std::optional<std::string> name;  // creation only
  std::optional<std::uint8_t> sex;  // creation only
  FakeKey key{};
  std::string email;
  std::string password;
  bool block_well_formed = false;  // the RSA block opened to a plaintext of the expected layout
};

// Builds the record sequence of a reply payload.
class LoginReplyBuilder {
 public:
  struct Character {
    std::string name;
    std::string world;
    std::array<std::uint8_t, 4> address{127, 0, 0, 1};
    std::uint16_t port = 7172;
  };
  struct Details {
    std::string name;
    std::uint32_t level = 1;
    std::string vocation;
    std::uint16_t looktype = 128;
    std::uint8_t head = 0, body = 0, legs = 0, feet = 0;
  };

  LoginReplyBuilder& error(std::string_view text);
  LoginReplyBuilder& motd(std::string_view text);
  LoginReplyBuilder& account_id(std::uint32_t id);
  LoginReplyBuilder& characters(const std::vector<Character>& list, std::uint16_t premium_days = 0);
  LoginReplyBuilder& details(const std::vector<Details>& list);
  LoginReplyBuilder& raw(std::span<const std::uint8_t> bytes);

  const ByteVec& payload() const { return out_.bytes(); }

 private:
  WireBuilder out_;
};

// What the server does with one request.
struct LoginAction {
  struct Reply {
    ByteVec payload;  // framed and enciphered under the request's key
  };
  struct Raw {
    ByteVec bytes;  // sent as they are
  };
  struct Close {};
  struct Silent {};  // keeps the connection open and sends nothing
  std::variant<Reply, Raw, Close, Silent> what;

  static LoginAction reply(const LoginReplyBuilder& b) { return {Reply{b.payload()}}; }
  static LoginAction reply(ByteVec payload) { return {Reply{std::move(payload)}}; }
  static LoginAction raw(ByteVec bytes) { return {Raw{std::move(bytes)}}; }
  static LoginAction close() { return {Close{}}; }
  static LoginAction silent() { return {Silent{}}; }
};

class FakeLoginServer {
 public:
  using Handler = std::function<LoginAction(const LoginRequestSeen&)>;

  // The lifetime only bounds a test that never stops the server (a program under test may take
  // minutes to start on a busy machine).
  explicit FakeLoginServer(Handler handler, std::chrono::milliseconds lifetime = std::chrono::minutes(10));
  ~FakeLoginServer();
  FakeLoginServer(const FakeLoginServer&) = delete;
  FakeLoginServer& operator=(const FakeLoginServer&) = delete;

  std::uint16_t port() const { return port_; }
  // Every request read so far, in order.
  std::vector<LoginRequestSeen> requests() const;
  // Waits until `n` requests have been read; false on time-out.
  bool wait_for_requests(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // How many connections were accepted.
  std::size_t connections() const { return connections_.load(); }

 private:
  void run(std::chrono::steady_clock::time_point deadline);

  Handler handler_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> connections_{0};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<LoginRequestSeen> requests_;
  struct Listener;
  std::unique_ptr<Listener> listener_;
  std::thread thread_;
};

// Opens a login request's bytes (outer length included) with the test key. Absent when the bytes
// are not a whole request.
std::optional<LoginRequestSeen> read_login_request(std::span<const std::uint8_t> raw);

}  // namespace kavra::test
