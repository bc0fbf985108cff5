/*
 * Reads one frame with two exact reads and records which of them failed.
 */
#include "net/length_prefixed.hpp"

#include <array>
#include <cstdint>

namespace kavra::net {

std::expected<Bytes, FrameReadError> read_length_prefixed(platform::TcpStream& stream,
                                                          std::chrono::milliseconds timeout) {
  std::array<std::uint8_t, 2> length_bytes{};
  if (auto got = stream.read_exact(length_bytes, timeout); !got) {
    return std::unexpected(FrameReadError{std::move(got.error()), false});
  }
  // Low byte first: 0x34 0x12 gives 0x1234, or 4,660 bytes. Two bytes cap the allocation below at
  // 65,535.
  const std::size_t length = std::size_t(length_bytes[0]) | std::size_t(length_bytes[1]) << 8;
  Bytes body(length);
  if (length > 0) {
    if (auto got = stream.read_exact(body, timeout); !got) {
      return std::unexpected(FrameReadError{std::move(got.error()), true});
    }
  }
  return body;
}

}  // namespace kavra::net
