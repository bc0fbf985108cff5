/*
 * Appends a node tree to one byte vector in call order, with multi-byte values least significant
 * byte first. Data and node types pass through u8, the one place that escapes, while the markers,
 * the identifier and raw() go in unchanged. Open nodes are not counted, so balancing them is up to
 * the caller.
 */
#include "tests/support/node_tree_writer.hpp"

#include <stdexcept>

namespace kavra::test {

NodeTreeWriter::NodeTreeWriter(std::uint32_t identifier) {
  // Exactly four bytes even for values that u8 would escape, as tree_offset() subtracts 4.
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(identifier >> (8 * i)));
}

NodeTreeWriter& NodeTreeWriter::start_node(std::uint8_t type) {
  bytes_.push_back(0xFE);
  return u8(type);
}

NodeTreeWriter& NodeTreeWriter::end_node() {
  bytes_.push_back(0xFF);
  return *this;
}

NodeTreeWriter& NodeTreeWriter::u8(std::uint8_t value) {
  // The value 0xFE becomes FD FE, and u16(0x00FF) becomes the three bytes FD FF 00.
  if (value >= 0xFD) bytes_.push_back(0xFD);
  bytes_.push_back(value);
  return *this;
}

NodeTreeWriter& NodeTreeWriter::u16(std::uint16_t value) {
  u8(static_cast<std::uint8_t>(value));
  return u8(static_cast<std::uint8_t>(value >> 8));
}

NodeTreeWriter& NodeTreeWriter::u32(std::uint32_t value) {
  for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(value >> (8 * i)));
  return *this;
}

NodeTreeWriter& NodeTreeWriter::data(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t b : bytes) u8(b);
  return *this;
}

NodeTreeWriter& NodeTreeWriter::attribute(std::uint8_t type, std::span<const std::uint8_t> bytes) {
  // Checked before the first byte is written, so a throw leaves the tree as it was.
  if (bytes.size() > 0xFFFF) throw std::length_error("attribute data exceeds 65535 bytes");
  u8(type);
  u16(static_cast<std::uint16_t>(bytes.size()));
  return data(bytes);
}

NodeTreeWriter& NodeTreeWriter::attribute(std::uint8_t type, std::string_view text) {
  return attribute(type,
                   std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

NodeTreeWriter& NodeTreeWriter::raw(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

}  // namespace kavra::test
