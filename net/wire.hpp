#pragma once
// The lowest layer of the network client: the per-connection session key, XTEA, the enciphered
// frame in both directions, and the byte cursors that build client messages and read server ones.
//
// Everything here works on buffers its caller owns and keeps no state, so it runs on any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/types.hpp"

namespace kavra::net {

using Bytes = std::vector<std::uint8_t>;

// The 16-bit length fields of a frame allow at most this many payload bytes (2 + N + padding <= 65,528).
inline constexpr std::size_t kMaxFramePayload = 65526;
// A wire string carries a 16-bit byte count.
inline constexpr std::size_t kMaxWireString = 65535;

inline constexpr std::string_view kFrameLengthError = "encrypted message length isn't a non-zero multiple of 8";
inline constexpr std::string_view kFrameInnerLengthError = "inner length exceeds decrypted body";

// The 16 random bytes that key one connection's XTEA. They travel to the server inside the RSA
// block in the same byte order. Never log them.
struct SessionKey {
  std::array<std::uint8_t, 16> bytes{};

  // Fresh bytes from the system's strong random source; absent only if that source fails.
  static std::optional<SessionKey> generate();
  // The four XTEA key words: word i is bytes 4i..4i+3 read little-endian.
  std::array<std::uint32_t, 4> words() const;
};

// One XTEA block (two 32-bit words), 32 cycles, on already assembled words.
void xtea_encipher(std::array<std::uint32_t, 2>& block, const std::array<std::uint32_t, 4>& key);
void xtea_decipher(std::array<std::uint32_t, 2>& block, const std::array<std::uint32_t, 4>& key);

// Builds the complete frame of one message: outer length, then the enciphered body holding the inner
// length, the payload and zero padding. A payload longer than kMaxFramePayload is refused, never
// wrapped.
std::expected<Bytes, std::string> write_frame(const SessionKey& key, std::span<const std::uint8_t> payload);

// Deciphers a received body (the bytes after the outer length) in place and returns the payload as a
// view into it, or one of the two frame error texts above.
std::expected<std::span<const std::uint8_t>, std::string> decrypt_frame(const SessionKey& key,
                                                                        std::span<std::uint8_t> body);

// The cursor over one deciphered payload. A read that would pass the end gives absent and leaves the
// position unchanged, except where noted. The reader borrows the bytes.
//
// The fixed-size reads live here so that a reader's hot loop (a map description reads a few bytes
// per thing) compiles to a bounds check and a load.
class MessageReader {
 public:
  explicit MessageReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::optional<std::uint8_t> read_u8() {
    if (pos_ >= data_.size()) return std::nullopt;
    return data_[pos_++];
  }
  std::optional<std::uint16_t> read_u16() { return read_le<std::uint16_t>(); }
  std::optional<std::int16_t> read_i16() { return read_le<std::int16_t>(); }
  std::optional<std::uint32_t> read_u32() { return read_le<std::uint32_t>(); }
  std::optional<std::uint64_t> read_u64() { return read_le<std::uint64_t>(); }
  // A byte where any non-zero value is true.
  std::optional<bool> read_bool() {
    const auto b = read_u8();
    if (!b) return std::nullopt;
    return *b != 0;
  }
  // A u16 byte count and that many bytes, decoded as UTF-8 with each invalid sequence replaced by
  // U+FFFD. When the text runs past the end the two length bytes stay consumed.
  std::optional<std::string> read_string();
  // x (u16), y (u16), z (byte); the fields read before a shortfall stay consumed.
  std::optional<core::Position> read_position();
  // The next u16 without consuming it.
  std::optional<std::uint16_t> peek_u16() const {
    if (remaining() < 2) return std::nullopt;
    return static_cast<std::uint16_t>(data_[pos_] | data_[pos_ + 1] << 8);
  }
  // Skips up to n bytes (fewer when the payload ends first); returns how many were skipped.
  std::size_t skip(std::size_t n) {
    const std::size_t k = n < remaining() ? n : remaining();
    pos_ += k;
    return k;
  }

  // The bytes not read yet, for a hot loop that checks their count once and then moves on with
  // advance.
  std::span<const std::uint8_t> rest() const { return data_.subspan(pos_); }
  // Moves past n bytes that the caller knows are there (n <= remaining()).
  void advance(std::size_t n) { pos_ += n; }

  std::size_t pos() const { return pos_; }
  std::size_t size() const { return data_.size(); }
  std::size_t remaining() const { return data_.size() - pos_; }
  bool has_remaining() const { return pos_ < data_.size(); }
  std::span<const std::uint8_t> data() const { return data_; }

 private:
  template <class T>
  std::optional<T> read_le() {
    using U = std::make_unsigned_t<T>;
    if (remaining() < sizeof(T)) return std::nullopt;
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<U>(static_cast<U>(data_[pos_ + i]) << (8 * i));
    pos_ += sizeof(T);
    return static_cast<T>(v);
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// Builds one client message, opcode first. A string longer than a wire string can hold marks the
// message as failed; `finish` then reports it instead of handing out a message whose length field
// would disagree with its bytes.
class MessageWriter {
 public:
  MessageWriter() = default;
  explicit MessageWriter(std::uint8_t opcode) { u8(opcode); }

  MessageWriter& u8(std::uint8_t v);
  MessageWriter& u16(std::uint16_t v);
  MessageWriter& u32(std::uint32_t v);
  MessageWriter& u64(std::uint64_t v);
  MessageWriter& string(std::string_view text);
  MessageWriter& bytes(std::span<const std::uint8_t> raw);

  std::expected<Bytes, std::string> finish() &&;
  const Bytes& buffer() const { return buffer_; }

 private:
  Bytes buffer_;
  std::optional<std::string> error_;
};

// Valid UTF-8 is returned as it is; anything else is taken byte by byte as Latin-1.
std::string decode_utf8_or_latin1(std::span<const std::uint8_t> bytes);

// Each byte of data[from, to) as two upper-case hex digits and a space ("0A FF "). The range is
// clamped to the data.
std::string hex_dump(std::span<const std::uint8_t> data, std::size_t from, std::size_t to);
inline std::string hex_dump(std::span<const std::uint8_t> data) { return hex_dump(data, 0, data.size()); }

}  // namespace kavra::net
