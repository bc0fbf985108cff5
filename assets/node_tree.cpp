/*
 * Reads and skips escaped node data and turns a recorded failure into an AssetError. Wider reads
 * and skips build on read_tree_byte(), which hands escapes and missing bytes to escaped_byte(). A
 * failure there moves the cursor to the end, so later reads return 0, and the skip and attribute
 * loops stop on failed().
 */
#include "assets/node_tree.hpp"

#include <algorithm>

namespace kavra::assets {

AssetError TreeCursor::error() const noexcept {
  switch (failure_.kind) {
    case FailureKind::NodeStart:
      return AssetError::MalformedTree{"node start (0xFE)", failure_.found, failure_.offset};
    case FailureKind::NodeEnd:
      return AssetError::MalformedTree{"node end (0xFF)", failure_.found, failure_.offset};
    default:
      return AssetError::UnexpectedEof{"tree byte", failure_.offset};
  }
}

// Takes the pair FD FE as the single data byte 0xFE and moves two bytes.
std::uint8_t TreeCursor::escaped_byte() noexcept {
  if (position_ >= bytes_.size()) return fail(FailureKind::Eof, 0, position_);
  if (bytes_[position_] == k_node_escape) {
    if (position_ + 1 >= bytes_.size()) return fail(FailureKind::Eof, 0, position_ + 1);
    position_ += 2;
    return bytes_[position_ - 1];
  }
  return bytes_[position_++];
}

std::uint32_t TreeCursor::read_tree_u32() noexcept {
  if (bytes_.size() - position_ >= 4) [[likely]] {
    const std::uint8_t* p = bytes_.data() + position_;
    if (p[0] != k_node_escape && p[1] != k_node_escape && p[2] != k_node_escape && p[3] != k_node_escape) [[likely]] {
      position_ += 4;
      return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
             (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
  }
  // An escape makes the value longer than four raw bytes: FD FF 01 00 00 gives 0x01FF and moves
  // five.
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(read_tree_byte()) << (8 * i);
  return failed() ? 0 : value;
}

void TreeCursor::skip_tree_bytes(std::size_t count) noexcept {
  for (std::size_t i = 0; i < count && !failed(); ++i) read_tree_byte();
}

std::uint8_t TreeCursor::read_attribute(std::vector<std::uint8_t>& data) {
  const std::uint8_t type = read_tree_byte();
  const std::uint16_t length = read_tree_u16();
  data.clear();
  // Each data byte takes at least one byte of the file, so a length past the end fails below
  // before more than the bytes left have been allocated.
  data.reserve(std::min<std::size_t>(length, bytes_.size() - position_));
  // The read that fails still appends its 0, so data is usable only while failed() is false.
  for (std::size_t i = 0; i < length && !failed(); ++i) data.push_back(read_tree_byte());
  return type;
}

void TreeCursor::skip_attribute() noexcept {
  read_tree_byte();
  skip_tree_bytes(read_tree_u16());
}

void TreeCursor::read_node_props(std::uint8_t type) noexcept {
  const std::uint8_t fixed = k_node_prop_sizes[type];
  // Type 0x08 skips five bytes; 0x06 has size 0, so its u16 length is read first.
  skip_tree_bytes(fixed != 0 ? fixed : read_tree_u16());
}

}  // namespace kavra::assets
