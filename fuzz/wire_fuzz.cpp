// Feeds hostile bytes to the frame decipherer and the message reader.
// The input is used three ways: as a received frame body, as a script of reads over itself, and as a
// payload that must survive a write/read round trip.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <numeric>

#include "net/wire.hpp"

using namespace kavra::net;

namespace {

void read_script(MessageReader& r) {
  while (r.has_remaining()) {
    const std::size_t before = r.pos();
    switch (*r.read_u8() % 10) {
      case 0:
        (void)r.read_u8();
        break;
      case 1:
        (void)r.read_u16();
        break;
      case 2:
        (void)r.read_u32();
        break;
      case 3:
        (void)r.read_u64();
        break;
      case 4:
        (void)r.read_i16();
        break;
      case 5:
        (void)r.read_string();
        break;
      case 6:
        (void)r.read_position();
        break;
      case 7:
        (void)r.peek_u16();
        break;
      case 8:
        (void)r.skip(r.pos() % 5);
        break;
      default:
        (void)hex_dump(r.data(), r.pos(), r.pos() + 8);
        break;
    }
    if (r.pos() < before || r.pos() > r.size()) std::abort();
  }
}

}  // namespace

namespace {
// Frames and messages are short; longer inputs only slow the search down.
constexpr std::size_t kMaxWireInput = 512;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  size = std::min(size, kMaxWireInput);
  SessionKey key;
  std::iota(key.bytes.begin(), key.bytes.end(), std::uint8_t{0});
  const std::span<const std::uint8_t> input(data, size);

  Bytes body(input.begin(), input.end());
  if (auto payload = decrypt_frame(key, body)) {
    if (payload->data() < body.data() || payload->data() + payload->size() > body.data() + body.size()) std::abort();
    MessageReader r(*payload);
    read_script(r);
  }

  MessageReader script(input);
  read_script(script);
  (void)decode_utf8_or_latin1(input);

  auto frame = write_frame(key, input);
  if (!frame) return 0;
  std::span<std::uint8_t> sent(frame->data() + 2, frame->size() - 2);
  auto back = decrypt_frame(key, sent);
  if (!back || !std::equal(back->begin(), back->end(), input.begin(), input.end())) std::abort();
  return 0;
}
