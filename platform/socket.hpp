#pragma once
// Blocking TCP streams with time-outs, for the login and game connections.
//
// Every wait is bounded: connecting has a time-out per resolved address, reads
// and writes take a time-out.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/socket.h>

namespace kavra::platform {

struct SocketError {
  enum class Kind {
    TimedOut,  // nothing happened within the time-out
    Closed,    // the peer closed the connection (or it was shut down)
    Failed,    // any other failure; see message
  };
  Kind kind = Kind::Failed;
  std::string message;
};

// One address a connect may try: an IPv4 or IPv6 socket address with its port.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
};

// The addresses of `host` with `port`, in the resolver's order. An IPv4 or IPv6 address literal is
// its own one address, found without a lookup. A failed lookup is the resolver's own error text.
std::expected<std::vector<SocketAddress>, std::string> resolve_addresses(std::string_view host, std::uint16_t port);

class TcpStream {
 public:
  // Resolves host (a name or an IPv4/IPv6 address) and connects to the first of its addresses
  // that accepts, waiting at most `timeout` for each. The error is the resolver's or the system's
  // own text (the last address's), which the login screen and the disconnect reason show as it is.
  static std::expected<TcpStream, std::string> connect_any(std::string_view host, std::uint16_t port,
                                                           std::chrono::milliseconds timeout);
  // Tries the addresses in order; an empty list fails with "could not resolve to any addresses".
  static std::expected<TcpStream, std::string> connect_first(std::span<const SocketAddress> addresses,
                                                             std::chrono::milliseconds timeout);

  TcpStream() = default;
  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream();

  bool is_open() const { return fd_ >= 0; }

  // Fills the whole buffer, waiting at most `timeout` in total. A connection that
  // closes first fails with Kind::Closed and the text "failed to fill whole buffer".
  // On failure the bytes already read are lost with the buffer's contents.
  std::expected<void, SocketError> read_exact(std::span<std::uint8_t> out, std::chrono::milliseconds timeout);

  // Reads what is available (at least one byte), waiting at most `timeout` for
  // it. A closed connection is Kind::Closed, never a zero-length read.
  std::expected<std::size_t, SocketError> read_some(std::span<std::uint8_t> out, std::chrono::milliseconds timeout);

  // Sends every byte, waiting at most `timeout` in total.
  std::expected<void, SocketError> write_all(std::span<const std::uint8_t> data,
                                             std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // Takes over an already connected socket descriptor.
  static TcpStream adopt(int fd);

 private:
  explicit TcpStream(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// A listening socket on the loopback address, for local servers (and tests).
class TcpListener {
 public:
  // Listens on 127.0.0.1 at `port`; 0 picks a free port.
  static std::expected<TcpListener, std::string> bind_loopback(std::uint16_t port = 0);

  TcpListener() = default;
  TcpListener(TcpListener&& other) noexcept;
  TcpListener& operator=(TcpListener&& other) noexcept;
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  ~TcpListener();

  std::uint16_t port() const { return port_; }

  // Waits at most `timeout` for the next connection.
  std::expected<TcpStream, SocketError> accept(std::chrono::milliseconds timeout);

 private:
  TcpListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace kavra::platform
