#pragma once
// The login server's framing on the socket: a little-endian u16 length, then that many bytes.

#include <chrono>
#include <expected>

#include "net/wire.hpp"
#include "platform/socket.hpp"

namespace kavra::net {

// Reads one frame: its two length bytes, then exactly that many bytes (none for a length of 0),
// each read waiting at most `timeout`. A stream that ends or fails inside the frame gives the
// socket's error; `in_body` then tells whether the length had been read.
struct FrameReadError {
  platform::SocketError error;
  bool in_body = false;
};
std::expected<Bytes, FrameReadError> read_length_prefixed(platform::TcpStream& stream,
                                                          std::chrono::milliseconds timeout);

}  // namespace kavra::net
