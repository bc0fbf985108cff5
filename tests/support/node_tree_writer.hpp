#pragma once
// Writes node-tree files (the framing of items.kvx and KVXW maps) for tests and benchmarks:
// node markers raw, data escaped, plus raw bytes for malformed fixtures.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavra::test {

class NodeTreeWriter {
 public:
  // Starts the file with its 4-byte identifier (not checked by the readers).
  explicit NodeTreeWriter(std::uint32_t identifier = 0);

  // Raw 0xFE, then the type byte escaped.
  NodeTreeWriter& start_node(std::uint8_t type);
  // Raw 0xFF.
  NodeTreeWriter& end_node();

  // Data, escaped: 0xFD, 0xFE and 0xFF are written as 0xFD followed by the byte.
  NodeTreeWriter& u8(std::uint8_t value);
  NodeTreeWriter& u16(std::uint16_t value);
  NodeTreeWriter& u32(std::uint32_t value);
  NodeTreeWriter& data(std::span<const std::uint8_t> bytes);
  // An attribute: type, u16 length of the unescaped data, the data (all escaped).
  NodeTreeWriter& attribute(std::uint8_t type, std::span<const std::uint8_t> bytes);
  NodeTreeWriter& attribute(std::uint8_t type, std::string_view text);

  // Bytes written exactly as given, for malformed files.
  NodeTreeWriter& raw(std::span<const std::uint8_t> bytes);
  NodeTreeWriter& raw(std::initializer_list<std::uint8_t> bytes) {
    return raw(std::span<const std::uint8_t>(bytes.begin(), bytes.size()));
  }

  // Offset of the next byte, counted like the readers count: from the end of the identifier.
  std::size_t tree_offset() const { return bytes_.size() - 4; }
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace kavra::test
