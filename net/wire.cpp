// [SECTION] Session key
// [SECTION] XTEA
// [SECTION] Frames
// [SECTION] MessageReader
// [SECTION] MessageWriter
// [SECTION] Text helpers

#include "net/wire.hpp"

#include <openssl/rand.h>

#include <fmt/format.h>

#include <algorithm>

#include "core/text.hpp"

namespace kavra::net {

namespace {

// Builds the value byte by byte, so it gives the same result on any host byte order and needs no
// alignment of `p`: 78 56 34 12 reads as 0x12345678. Each byte is widened to 32 unsigned bits
// before its shift, so a top byte of 0x80 or more doesn't shift into a sign bit.
std::uint32_t load_le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// The inverse of load_le32; each cast keeps only the low 8 bits of the shifted value.
void store_le32(std::uint8_t* p, std::uint32_t v) {
  p[0] = std::uint8_t(v);
  p[1] = std::uint8_t(v >> 8);
  p[2] = std::uint8_t(v >> 16);
  p[3] = std::uint8_t(v >> 24);
}

// XTEA's standard round constant. Sender and receiver must use the same constant and cycle count,
// or deciphering gives garbage.
constexpr std::uint32_t kXteaDelta = 0x9E3779B9u;
constexpr int kXteaCycles = 32;

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Session key
// ---------------------------------------------------------------------------------------------

std::optional<SessionKey> SessionKey::generate() {
  SessionKey key;
  // RAND_bytes returns 1 only on success; any other result yields no key, so a partly filled one
  // never reaches the caller.
  if (RAND_bytes(key.bytes.data(), static_cast<int>(key.bytes.size())) != 1) return std::nullopt;
  return key;
}

std::array<std::uint32_t, 4> SessionKey::words() const {
  return {load_le32(&bytes[0]), load_le32(&bytes[4]), load_le32(&bytes[8]), load_le32(&bytes[12])};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] XTEA
// ---------------------------------------------------------------------------------------------

void xtea_encipher(std::array<std::uint32_t, 2>& block, const std::array<std::uint32_t, 4>& k) {
  // All arithmetic wraps modulo 2^32, which the cipher relies on. The order inside a cycle
  // matters: v0 is mixed with the old sum, then sum advances, then v1 is mixed with the new v0 and
  // the new sum.
  std::uint32_t v0 = block[0], v1 = block[1], sum = 0;
  for (int i = 0; i < kXteaCycles; ++i) {
    v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
    sum += kXteaDelta;
    v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
  }
  block = {v0, v1};
}

void xtea_decipher(std::array<std::uint32_t, 2>& block, const std::array<std::uint32_t, 4>& k) {
  std::uint32_t v0 = block[0], v1 = block[1];
  // Starts from the sum that enciphering ends with and undoes each cycle backwards: v1 first, then
  // the sum, then v0. The last cycle brings sum back to 0, the value the first v0 step of
  // xtea_encipher used.
  std::uint32_t sum = kXteaDelta * static_cast<std::uint32_t>(kXteaCycles);  // 0xC6EF3720
  for (int i = 0; i < kXteaCycles; ++i) {
    v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + k[(sum >> 11) & 3]);
    sum -= kXteaDelta;
    v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + k[sum & 3]);
  }
  block = {v0, v1};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Frames
// ---------------------------------------------------------------------------------------------

std::expected<Bytes, std::string> write_frame(const SessionKey& key, std::span<const std::uint8_t> payload) {
  if (payload.size() > kMaxFramePayload) {
    return std::unexpected(
        fmt::format("a message of {} bytes doesn't fit in one frame (at most {})", payload.size(), kMaxFramePayload));
  }
  // The two inner length bytes plus the payload, rounded up to whole 8-byte cipher blocks: 6
  // payload bytes give 8, 7 give 16, and an empty payload still gives 8.
  const std::size_t body_len = (2 + payload.size() + 7) / 8 * 8;
  // The outer length goes in front of the body, so the body is built in place after it.
  Bytes frame(2 + body_len, 0);
  // The outer length counts the enciphered body without these two bytes and itself stays
  // unenciphered. It has 16 bits, so kMaxFramePayload must not exceed 65526, which gives a body of
  // 65528.
  frame[0] = std::uint8_t(body_len);
  frame[1] = std::uint8_t(body_len >> 8);
  std::uint8_t* body = frame.data() + 2;
  // The exact payload size, enciphered with the body, lets decrypt_frame cut off the zero padding.
  body[0] = std::uint8_t(payload.size());
  body[1] = std::uint8_t(payload.size() >> 8);
  std::copy(payload.begin(), payload.end(), body + 2);

  const auto k = key.words();
  for (std::size_t off = 0; off < body_len; off += 8) {
    std::array<std::uint32_t, 2> block{load_le32(body + off), load_le32(body + off + 4)};
    xtea_encipher(block, k);
    store_le32(body + off, block[0]);
    store_le32(body + off + 4, block[1]);
  }
  return frame;
}

std::expected<std::span<const std::uint8_t>, std::string> decrypt_frame(const SessionKey& key,
                                                                        std::span<std::uint8_t> body) {
  // Whole blocks only. Rejecting an empty body also guarantees that the two inner length bytes
  // read below exist.
  if (body.empty() || body.size() % 8 != 0) return std::unexpected(std::string(kFrameLengthError));
  const auto k = key.words();
  for (std::size_t off = 0; off < body.size(); off += 8) {
    std::array<std::uint32_t, 2> block{load_le32(&body[off]), load_le32(&body[off + 4])};
    xtea_decipher(block, k);
    store_le32(&body[off], block[0]);
    store_le32(&body[off + 4], block[1]);
  }
  const std::size_t inner = std::size_t(body[0]) | std::size_t(body[1]) << 8;
  // The inner length comes from the deciphered data, so it is checked before it is used: a 16-byte
  // body can hold at most 14 payload bytes, and 15 is refused. By then the caller's buffer has
  // already been overwritten with the deciphered bytes.
  if (inner + 2 > body.size()) return std::unexpected(std::string(kFrameInnerLengthError));
  // A view into the caller's buffer, not a copy, so it lasts only as long as that buffer is kept
  // and unchanged.
  return std::span<const std::uint8_t>(body.subspan(2, inner));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] MessageReader
// ---------------------------------------------------------------------------------------------

std::optional<std::string> MessageReader::read_string() {
  auto len = read_u16();
  if (!len) return std::nullopt;
  // A text cut short fails here with its length prefix already consumed, so the reader can't
  // simply retry from the same place.
  if (remaining() < *len) return std::nullopt;
  std::string_view raw(reinterpret_cast<const char*>(data_.data() + pos_), *len);
  // Advances by the raw byte count of the wire, which may differ from the length of the converted
  // text.
  pos_ += *len;
  return core::utf8_lossy(raw);
}

std::optional<core::Position> MessageReader::read_position() {
  auto x = read_u16();
  if (!x) return std::nullopt;
  auto y = read_u16();
  if (!y) return std::nullopt;
  auto z = read_u8();
  if (!z) return std::nullopt;
  // The z byte is reinterpreted as signed: 7 stays 7, but 200 becomes -56, so callers must expect
  // floors outside the map.
  return core::Position{std::int32_t(*x), std::int32_t(*y), static_cast<std::int8_t>(*z)};
}

// ---------------------------------------------------------------------------------------------
// [SECTION] MessageWriter
// ---------------------------------------------------------------------------------------------

MessageWriter& MessageWriter::u8(std::uint8_t v) {
  buffer_.push_back(v);
  return *this;
}

MessageWriter& MessageWriter::u16(std::uint16_t v) {
  buffer_.push_back(std::uint8_t(v));
  buffer_.push_back(std::uint8_t(v >> 8));
  return *this;
}

MessageWriter& MessageWriter::u32(std::uint32_t v) {
  // Lowest byte first: 0x01020304 is appended as 04 03 02 01.
  for (int i = 0; i < 4; ++i) buffer_.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}

MessageWriter& MessageWriter::u64(std::uint64_t v) {
  for (int i = 0; i < 8; ++i) buffer_.push_back(std::uint8_t(v >> (8 * i)));
  return *this;
}

MessageWriter& MessageWriter::string(std::string_view text) {
  if (text.size() > kMaxWireString) {
    // Only the first error is kept. The text is left out entirely, length included, and later
    // calls still append, so the failure shows only in finish().
    if (!error_) {
      error_ = fmt::format("a text of {} bytes is longer than a message string can hold (at most {})", text.size(),
                           kMaxWireString);
    }
    return *this;
  }
  u16(static_cast<std::uint16_t>(text.size()));
  buffer_.insert(buffer_.end(), text.begin(), text.end());
  return *this;
}

// Appends the bytes as they are, without the length prefix that string() writes.
MessageWriter& MessageWriter::bytes(std::span<const std::uint8_t> raw) {
  buffer_.insert(buffer_.end(), raw.begin(), raw.end());
  return *this;
}

// Callable only on an rvalue, because it moves the buffer or the error out. A recorded error wins
// over whatever was written.
std::expected<Bytes, std::string> MessageWriter::finish() && {
  if (error_) return std::unexpected(std::move(*error_));
  return std::move(buffer_);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Text helpers
// ---------------------------------------------------------------------------------------------

std::string decode_utf8_or_latin1(std::span<const std::uint8_t> bytes) {
  return core::utf8_or_latin1(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string hex_dump(std::span<const std::uint8_t> data, std::size_t from, std::size_t to) {
  to = std::min(to, data.size());
  std::string out;
  // Also covers a `from` past the end of the data. Without this return, `to - from` below would
  // wrap to a huge size.
  if (from >= to) return out;
  out.reserve((to - from) * 3);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Three characters per byte, so the result ends in a space: 0A FF becomes "0A FF ".
  for (std::size_t i = from; i < to; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
    out += ' ';
  }
  return out;
}

}  // namespace kavra::net
