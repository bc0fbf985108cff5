#pragma once
// A little-endian byte builder for test fixtures and the fake servers' messages.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavra::test {

using ByteVec = std::vector<std::uint8_t>;

class WireBuilder {
 public:
  WireBuilder& u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  WireBuilder& u16(std::uint16_t v) { return u8(std::uint8_t(v)).u8(std::uint8_t(v >> 8)); }
  WireBuilder& u32(std::uint32_t v) { return u16(std::uint16_t(v)).u16(std::uint16_t(v >> 16)); }
  WireBuilder& u64(std::uint64_t v) { return u32(std::uint32_t(v)).u32(std::uint32_t(v >> 32)); }
  // A 16-bit byte count and the bytes.
  WireBuilder& str(std::string_view s) {
    u16(static_cast<std::uint16_t>(s.size()));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  WireBuilder& raw(std::span<const std::uint8_t> b) {
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  // x (u16), y (u16), z (byte).
  WireBuilder& pos(int x, int y, int z) { return u16(std::uint16_t(x)).u16(std::uint16_t(y)).u8(std::uint8_t(z)); }

  const ByteVec& bytes() const { return bytes_; }
  ByteVec take() { return std::move(bytes_); }
  operator ByteVec() const { return bytes_; }

 private:
  ByteVec bytes_;
};

}  // namespace kavra::test
