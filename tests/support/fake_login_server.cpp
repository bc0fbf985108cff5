/*
 * Answers login requests on a loopback port, one request per connection, on its own thread. Each
 * request is read and its RSA block opened with the test key, then the handler picks what follows:
 * a payload sealed under the request's own key, raw bytes, silence or a close. Requests are
 * recorded under a mutex, and waiting tests are woken before the answer is written.
 * LoginReplyBuilder puts together payloads for such answers.
 */
#include "tests/support/fake_login_server.hpp"

#include <stdexcept>

#include "platform/socket.hpp"
#include "tests/support/test_rsa.hpp"

namespace kavra::test {

using namespace std::chrono_literals;

// [SECTION] Reply builder

LoginReplyBuilder& LoginReplyBuilder::error(std::string_view text) {
  out_.u8(0x0A).str(text);
  return *this;
}
LoginReplyBuilder& LoginReplyBuilder::motd(std::string_view text) {
  out_.u8(0x14).str(text);
  return *this;
}
LoginReplyBuilder& LoginReplyBuilder::account_id(std::uint32_t id) {
  out_.u8(0x28).u32(id);
  return *this;
}
// The count is one byte, so a list holds at most 255 entries; the premium days come once, after
// the last of them.
LoginReplyBuilder& LoginReplyBuilder::characters(const std::vector<Character>& list, std::uint16_t premium_days) {
  out_.u8(0x64).u8(static_cast<std::uint8_t>(list.size()));
  for (const auto& c : list) {
    out_.str(c.name).str(c.world);
    for (auto octet : c.address) out_.u8(octet);
    out_.u16(c.port);
  }
  out_.u16(premium_days);
  return *this;
}
LoginReplyBuilder& LoginReplyBuilder::details(const std::vector<Details>& list) {
  out_.u8(0x29).u8(static_cast<std::uint8_t>(list.size()));
  for (const auto& d : list) {
    out_.str(d.name).u32(d.level).str(d.vocation).u16(d.looktype).u8(d.head).u8(d.body).u8(d.legs).u8(d.feet);
  }
  return *this;
}
LoginReplyBuilder& LoginReplyBuilder::raw(std::span<const std::uint8_t> bytes) {
  out_.raw(bytes);
  return *this;
}

// [SECTION] Request reader

namespace {

// A reader whose ok stays false after the first read past the end. Such reads give 0 or an empty
// string, so callers can read on and check ok once.
struct Cursor {
  std::span<const std::uint8_t> data;
  std::size_t at = 0;
  bool ok = true;

  std::uint8_t u8() {
    if (at + 1 > data.size()) {
      ok = false;
      return 0;
    }
    return data[at++];
  }
  std::uint16_t u16() {
    // Read in its own statement because the two operands of | may be evaluated in either order.
    const std::uint16_t lo = u8();
    return std::uint16_t(lo | u8() << 8);
  }
  std::string str() {
    const std::size_t n = u16();
    if (!ok || at + n > data.size()) {
      ok = false;
      return {};
    }
    std::string s(reinterpret_cast<const char*>(data.data() + at), n);
    at += n;
    return s;
  }
};

}  // namespace

std::optional<LoginRequestSeen> read_login_request(std::span<const std::uint8_t> raw) {
  Cursor c{raw};
  const std::size_t length = c.u16();
  // The stated length must match exactly. Without the optional fields the message is 147 bytes: 19
  // up to the block and 128 in it.
  if (!c.ok || raw.size() != length + 2) return std::nullopt;
  LoginRequestSeen seen;
  seen.raw.assign(raw.begin(), raw.end());
  if (c.u8() != 0x01) return std::nullopt;
  seen.marker.push_back(static_cast<char>(c.u8()));
  seen.marker.push_back(static_cast<char>(c.u8()));
  seen.version = c.u16();
  for (int i = 0; i < 12; ++i) c.u8();
  // These two fields stand only behind this marker; a name of 3 letters adds 6 bytes before the
  // block.
  if (seen.marker == "DR") {
    seen.name = c.str();
    seen.sex = c.u8();
  }
  if (!c.ok || raw.size() - c.at != 128) return std::nullopt;

  const auto plain = test_rsa_decrypt(raw.subspan(c.at, 128));
  Cursor p{plain};
  const bool zero_first = p.u8() == 0;
  // The key is followed directly by the email, at offset 17. Fields are filled in even when a
  // check fails; only block_well_formed tells.
  for (auto& b : seen.key) b = p.u8();
  seen.email = p.str();
  seen.password = p.str();
  bool zero_tail = true;
  for (std::size_t i = p.at; i < plain.size(); ++i) zero_tail = zero_tail && plain[i] == 0;
  seen.block_well_formed = zero_first && p.ok && zero_tail;
  return seen;
}

// [SECTION] Server

struct FakeLoginServer::Listener {
  platform::TcpListener socket;
};

FakeLoginServer::FakeLoginServer(Handler handler, std::chrono::milliseconds lifetime)
    : handler_(std::move(handler)), listener_(std::make_unique<Listener>()) {
  auto bound = platform::TcpListener::bind_loopback(0);
  if (!bound) throw std::runtime_error("fake login server cannot listen: " + bound.error());
  listener_->socket = std::move(*bound);
  // The port is known before the thread starts, so it can be read as soon as the constructor
  // returns.
  port_ = listener_->socket.port();
  const auto deadline = std::chrono::steady_clock::now() + lifetime;
  thread_ = std::thread([this, deadline] { run(deadline); });
}

FakeLoginServer::~FakeLoginServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

std::vector<LoginRequestSeen> FakeLoginServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool FakeLoginServer::wait_for_requests(std::size_t n, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= n; });
}

void FakeLoginServer::run(std::chrono::steady_clock::time_point deadline) {
  // Silent connections are kept open until the server stops, so the client sees no close.
  std::vector<platform::TcpStream> held;
  while (!stop_ && std::chrono::steady_clock::now() < deadline) {
    auto stream = listener_->socket.accept(50ms);
    if (!stream) continue;
    ++connections_;

    ByteVec raw(2);
    if (!stream->read_exact(raw, 5s)) continue;
    const std::size_t length = raw[0] | raw[1] << 8;
    raw.resize(2 + length);
    if (length > 0 && !stream->read_exact(std::span(raw).subspan(2), 5s)) continue;

    auto seen = read_login_request(raw);
    // An unreadable request is still shown to the handler and recorded, with only raw filled in.
    if (!seen) {
      seen = LoginRequestSeen{};
      seen->raw = raw;
    }
    // Runs on the server's thread without the lock, and before the request is recorded: once
    // wait_for_requests() returns true, the handler has run for those requests.
    const LoginAction action = handler_(*seen);
    const FakeKey key = seen->key;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(*seen));
    }
    changed_.notify_all();

    if (auto* reply = std::get_if<LoginAction::Reply>(&action.what)) {
      (void)stream->write_all(fake_seal(key, reply->payload), 5s);
    } else if (auto* bytes = std::get_if<LoginAction::Raw>(&action.what)) {
      (void)stream->write_all(bytes->bytes, 5s);
    } else if (std::holds_alternative<LoginAction::Silent>(action.what)) {
      held.push_back(std::move(*stream));
    }
    // Reply, Raw and Close end the connection here: the stream closes when it goes out of scope.
  }
}

}  // namespace kavra::test
