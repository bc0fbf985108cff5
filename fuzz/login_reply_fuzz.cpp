// Feeds hostile login replies to the reply reader. The input is the reply's plain payload; the
// harness seals it in a frame with a fixed key, as the login server would, so that the search
// reaches the records instead of failing at the frame's check.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>
#include <span>

#include "net/login.hpp"
#include "net/wire.hpp"

using namespace kavra::net;

namespace {
// A reply longer than this holds nothing a shorter one could not.
constexpr std::size_t kMaxLoginReplyInput = 4096;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SessionKey key;
  std::iota(key.bytes.begin(), key.bytes.end(), std::uint8_t{7});
  auto frame = write_frame(key, std::span<const std::uint8_t>(data, std::min(size, kMaxLoginReplyInput)));
  if (!frame || frame->size() < 2) return 0;
  std::span<std::uint8_t> body(frame->data() + 2, frame->size() - 2);
  auto reply = parse_login_reply(body, key);
  if (!reply) (void)reply.error().display();
  return 0;
}
