#pragma once
// Appending little-endian numbers to a byte buffer: the byte order of every data file and
// message of the game. Used by the built-in demo files and the test fixtures' writers.

#include <cstdint>
#include <vector>

namespace kavra::core {

inline void append_le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void append_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  append_le16(out, static_cast<std::uint16_t>(v));
  append_le16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace kavra::core
