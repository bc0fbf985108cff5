// The length-prefixed framing of the login server's socket: any bytes arrive on a connected socket
// whose sender then closes, and frames are read until the stream ends. Every frame is as long as
// its length said, and together they never take more than arrived.

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "net/length_prefixed.hpp"

namespace {

// A frame's length and body together take at most this much; more only repeats what smaller
// inputs reach (and would wait on a full socket buffer).
constexpr std::size_t kMaxSocketFramingInput = 70000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min(size, kMaxSocketFramingInput);
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return 0;
  // A buffer that holds the whole input, so that the write never waits for the reader.
  const int room = static_cast<int>(kMaxSocketFramingInput * 2);
  ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  ::setsockopt(ends[0], SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
  std::size_t sent = 0;
  while (sent < size) {
    const ssize_t n = ::send(ends[1], data + sent, size - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::close(ends[1]);
  kavra::platform::TcpStream stream = kavra::platform::TcpStream::adopt(ends[0]);
  std::size_t taken = 0;
  for (;;) {
    auto frame = kavra::net::read_length_prefixed(stream, std::chrono::milliseconds(100));
    if (!frame) break;
    const std::size_t announced = std::size_t(data[taken]) | std::size_t(data[taken + 1]) << 8;
    if (frame->size() != announced) __builtin_trap();
    if (!std::equal(frame->begin(), frame->end(), data + taken + 2)) __builtin_trap();
    taken += 2 + frame->size();
    if (taken > sent) __builtin_trap();
  }
  return 0;
}
