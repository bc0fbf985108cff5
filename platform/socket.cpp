/*
 * Runs TCP streams and a loopback listener on non-blocking descriptors. Reads, writes and accepts
 * try the system call first and, when it would block, poll through wait_for until a deadline fixed
 * at the start, so retries and signals don't extend it. Connecting resolves the host, then tries
 * the addresses in order and keeps the first that answers. Each stream or listener owns one
 * descriptor, where -1 means closed, and a move hands it over. Name resolution isn't covered by
 * the time-out.
 */
#include "platform/socket.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace kavra::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Builds its text from errno, so call it directly after the failed system call.
SocketError failure(std::string_view what) {
  return {SocketError::Kind::Failed, fmt::format("{}: {}", what, std::strerror(errno))};
}

// Waits for `events` until `deadline`. 1 = ready, 0 = timed out, -1 = error (errno set).
int wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Round up so that a sub-millisecond remainder waits rather than spins.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // A deadline already past gives 0, so poll still checks once without waiting. The upper bound
    // keeps the value within an int; a longer wait just goes round the loop again.
    const int wait_ms = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, wait_ms);
    // Error and hang-up events count as ready too; the caller's next system call then reports what
    // happened.
    if (ready > 0) return 1;
    // An interrupted poll starts over with the time that is left.
    if (ready < 0 && errno != EINTR) return -1;
    if (ready == 0 && Clock::now() >= deadline) return 0;
  }
}

// Turns off Nagle's algorithm, so small messages go out without waiting for earlier data to be
// acknowledged.
void set_no_delay(int fd) {
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Connects one address with a time-out; the descriptor or -1 with `error` set to the system's text.
int connect_one(const SocketAddress& address, std::chrono::milliseconds timeout, std::string& error) {
  const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0) {
    // On a non-blocking socket EINPROGRESS means the attempt is under way; any other error is
    // final.
    if (errno != EINPROGRESS) {
      error = std::strerror(errno);
      ::close(fd);
      return -1;
    }
    const int ready = wait_for(fd, POLLOUT, Clock::now() + timeout);
    if (ready <= 0) {
      // The program's own time-out ends the attempt as the system's would have.
      error = std::strerror(ready == 0 ? ETIMEDOUT : errno);
      ::close(fd);
      return -1;
    }
    // Becoming writable only says that the attempt has ended. SO_ERROR tells whether it succeeded,
    // with 0 for a connection.
    int so_error = 0;
    socklen_t length = sizeof so_error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &so_error, &length) != 0 || so_error != 0) {
      error = std::strerror(so_error != 0 ? so_error : errno);
      ::close(fd);
      return -1;
    }
  }
  set_no_delay(fd);
  return fd;
}

// The address when `host` is an IPv4 or IPv6 literal.
std::optional<SocketAddress> address_literal(const std::string& host, std::uint16_t port) {
  SocketAddress out;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&out.storage);
  if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    // Ports are stored in network byte order: 7171 is 0x1C03 and goes out as 1C 03.
    v4->sin_port = htons(port);
    out.length = sizeof(sockaddr_in);
    return out;
  }
  // Start from a fresh address before the same storage is viewed as IPv6.
  out = SocketAddress{};
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&out.storage);
  if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    out.length = sizeof(sockaddr_in6);
    return out;
  }
  return std::nullopt;
}

}  // namespace

//-----------------------------------------------------------------------------
// TcpStream
//-----------------------------------------------------------------------------

std::expected<std::vector<SocketAddress>, std::string> resolve_addresses(std::string_view host, std::uint16_t port) {
  const std::string host_text(host);
  // A literal address needs no resolver, so it skips getaddrinfo.
  if (auto literal = address_literal(host_text, port)) return std::vector<SocketAddress>{*literal};
  const std::string port_text = std::to_string(port);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Asking for stream sockets only avoids getting the same address once per socket type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int status = ::getaddrinfo(host_text.c_str(), port_text.c_str(), &hints, &found); status != 0) {
    // EAI_SYSTEM means the real cause is in errno; the other codes have their own texts.
    return std::unexpected(std::string(status == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(status)));
  }
  std::vector<SocketAddress> addresses;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_addrlen > sizeof(sockaddr_storage)) continue;
    SocketAddress address;
    // The entry is copied because the list is freed before returning.
    std::memcpy(&address.storage, a->ai_addr, a->ai_addrlen);
    address.length = a->ai_addrlen;
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

std::expected<TcpStream, std::string> TcpStream::connect_any(std::string_view host, std::uint16_t port,
                                                             std::chrono::milliseconds timeout) {
  auto addresses = resolve_addresses(host, port);
  if (!addresses) return std::unexpected(std::move(addresses.error()));
  return connect_first(*addresses, timeout);
}

std::expected<TcpStream, std::string> TcpStream::connect_first(std::span<const SocketAddress> addresses,
                                                               std::chrono::milliseconds timeout) {
  if (addresses.empty()) return std::unexpected(std::string("could not resolve to any addresses"));
  std::string error;
  for (const SocketAddress& address : addresses) {
    // The time-out applies to each address, so three silent ones at 5 seconds take about 15. After
    // a failure, error holds only the last address's text.
    if (const int fd = connect_one(address, timeout, error); fd >= 0) return TcpStream(fd);
  }
  return std::unexpected(std::move(error));
}

TcpStream TcpStream::adopt(int fd) {
  // The stream takes ownership of the descriptor. It must be non-blocking, or recv and send would
  // wait past their time-out. A negative value gives a closed stream.
  if (fd >= 0) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    set_no_delay(fd);
  }
  return TcpStream(fd);
}

// Leaving -1 behind keeps the source's destructor from closing the descriptor that now belongs
// here.
TcpStream::TcpStream(TcpStream&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  if (this != &other) {
    // The stream's own descriptor is closed first, or it would leak when overwritten.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TcpStream::~TcpStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, SocketError> TcpStream::read_some(std::span<std::uint8_t> out,
                                                             std::chrono::milliseconds timeout) {
  if (fd_ < 0) return std::unexpected(SocketError{SocketError::Kind::Closed, "the connection is closed"});
  // recv with no room returns 0, which would look like the peer closing the connection.
  if (out.empty()) return 0;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // Reading before waiting means that data already received is returned even with a time-out of
    // zero.
    const ssize_t n = ::recv(fd_, out.data(), out.size(), 0);
    if (n > 0) return static_cast<std::size_t>(n);
    if (n == 0) return std::unexpected(SocketError{SocketError::Kind::Closed, "the connection was closed"});
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(failure("couldn't read"));
    const int ready = wait_for(fd_, POLLIN, deadline);
    if (ready == 0) return std::unexpected(SocketError{SocketError::Kind::TimedOut, "timed out reading"});
    if (ready < 0) return std::unexpected(failure("couldn't wait for data"));
  }
}

std::expected<void, SocketError> TcpStream::read_exact(std::span<std::uint8_t> out, std::chrono::milliseconds timeout) {
  // One deadline covers the whole buffer, so a peer that sends a byte at a time can't restart the
  // time-out. On failure the bytes read so far are gone from the stream, and their count isn't
  // returned.
  const auto deadline = Clock::now() + timeout;
  while (!out.empty()) {
    const auto left = std::max(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()),
                               std::chrono::milliseconds(0));
    // Each piece shrinks the span: 8 bytes arriving as 3 and 5 take two rounds. With no time left,
    // read_some still takes what has already arrived.
    auto got = read_some(out, left);
    if (!got) {
      // Only the message changes; the kind stays Closed, so callers can still test for it.
      if (got.error().kind == SocketError::Kind::Closed) got.error().message = "failed to fill whole buffer";
      return std::unexpected(std::move(got.error()));
    }
    out = out.subspan(*got);
  }
  return {};
}

std::expected<void, SocketError> TcpStream::write_all(std::span<const std::uint8_t> data,
                                                      std::chrono::milliseconds timeout) {
  if (fd_ < 0) return std::unexpected(SocketError{SocketError::Kind::Closed, "the connection is closed"});
  // The deadline matters only while the send buffer is full. After a time-out part of the data may
  // already be sent, and its amount isn't reported, so sending the same message again would garble
  // the stream.
  const auto deadline = Clock::now() + timeout;
  while (!data.empty()) {
    // MSG_NOSIGNAL: a closed peer is an error value here, not SIGPIPE.
    const ssize_t n = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
    if (n >= 0) {
      data = data.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (errno == EINTR) continue;
    if (errno == EPIPE || errno == ECONNRESET) {
      return std::unexpected(SocketError{SocketError::Kind::Closed, "the connection was closed"});
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(failure("couldn't write"));
    const int ready = wait_for(fd_, POLLOUT, deadline);
    if (ready == 0) return std::unexpected(SocketError{SocketError::Kind::TimedOut, "timed out writing"});
    if (ready < 0) return std::unexpected(failure("couldn't wait to write"));
  }
  return {};
}

//-----------------------------------------------------------------------------
// TcpListener
//-----------------------------------------------------------------------------

std::expected<TcpListener, std::string> TcpListener::bind_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(fmt::format("couldn't create a socket: {}", std::strerror(errno)));
  // Lets the port be bound again while old connections on it are still in TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  socklen_t length = sizeof address;
  // With port 0 the system picks a free one at bind, and getsockname writes it back into address.
  // The chain stops at the first failure, so errno belongs to that call.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Saved before close, which may change errno.
    const std::string error = std::strerror(errno);
    ::close(fd);
    return std::unexpected(fmt::format("couldn't listen on 127.0.0.1:{}: {}", port, error));
  }
  return TcpListener(fd, ntohs(address.sin_port));
}

TcpListener::TcpListener(TcpListener&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), port_(std::exchange(other.port_, 0)) {}

TcpListener& TcpListener::operator=(TcpListener&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    port_ = std::exchange(other.port_, 0);
  }
  return *this;
}

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<TcpStream, SocketError> TcpListener::accept(std::chrono::milliseconds timeout) {
  if (fd_ < 0) return std::unexpected(SocketError{SocketError::Kind::Closed, "the listener is closed"});
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // accept4 already sets both flags; adopt also turns on TCP_NODELAY and wraps the descriptor.
    if (fd >= 0) return TcpStream::adopt(fd);
    // ECONNABORTED means a client gave up before it was accepted, so the loop goes on to the next
    // one.
    if (errno == EINTR || errno == ECONNABORTED) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return std::unexpected(failure("couldn't accept"));
    // A client can vanish between poll and accept4. The listener is non-blocking, so that ends in
    // another wait instead of a hang.
    const int ready = wait_for(fd_, POLLIN, deadline);
    if (ready == 0)
      return std::unexpected(SocketError{SocketError::Kind::TimedOut, "timed out waiting for a connection"});
    if (ready < 0) return std::unexpected(failure("couldn't wait for a connection"));
  }
}

}  // namespace kavra::platform
