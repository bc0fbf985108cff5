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

std::uint8_t TreeCursor::escaped_byte() noexcept {
  if (position_ >= bytes_.size()) return fail(FailureKind::Eof, 0, position_);
  if (bytes_[position_] == k_node_escape) {
    if (position_ + 1 >= bytes_.size()) return fail(FailureKind::Eof, 0, position_ + 1);
    position_ += 2;
    return bytes_[position_ - 1];
  }
  return bytes_[position_++];
}

std::uint32_t TreeCursor::u32() noexcept {
  if (bytes_.size() - position_ >= 4) [[likely]] {
    const std::uint8_t* p = bytes_.data() + position_;
    if (p[0] != k_node_escape && p[1] != k_node_escape && p[2] != k_node_escape && p[3] != k_node_escape) [[likely]] {
      position_ += 4;
      return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
             (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    }
  }
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(byte()) << (8 * i);
  return value;
}

void TreeCursor::skip(std::size_t count) noexcept {
  for (std::size_t i = 0; i < count && !failed(); ++i) byte();
}

std::uint8_t TreeCursor::attribute_into(std::vector<std::uint8_t>& data) {
  const std::uint8_t type = byte();
  const std::uint16_t length = u16();
  data.clear();
  // Each data byte takes at least one byte of the file, so a length past the end fails below
  // before more than the bytes left have been allocated.
  data.reserve(std::min<std::size_t>(length, bytes_.size() - position_));
  for (std::size_t i = 0; i < length && !failed(); ++i) data.push_back(byte());
  return type;
}

void TreeCursor::skip_attribute_data() noexcept {
  byte();
  skip(u16());
}

void TreeCursor::skip_props(std::uint8_t type) noexcept {
  const std::uint8_t fixed = k_node_prop_sizes[type];
  skip(fixed != 0 ? fixed : u16());
}

AssetResult<NodeAttribute> TreeCursor::read_attribute() {
  NodeAttribute attribute;
  attribute.type = attribute_into(attribute.data);
  if (failed()) return std::unexpected(error());
  return attribute;
}

}  // namespace kavra::assets
