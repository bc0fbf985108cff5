#include "assets/node_tree.hpp"

#include <array>

namespace kavra::assets {
namespace {

// Payload of a map property by type: a fixed count of bytes, or 0 for a length-prefixed run.
constexpr std::array<std::uint8_t, 256> make_prop_sizes() {
  std::array<std::uint8_t, 256> sizes{};  // 0: length-prefixed
  sizes[0x03] = 4;
  sizes[0x04] = 2;
  sizes[0x05] = 2;
  sizes[0x08] = 5;
  sizes[0x09] = 2;
  sizes[0x0A] = 2;
  sizes[0x0C] = 1;
  sizes[0x0E] = 1;
  sizes[0x0F] = 1;
  sizes[0x10] = 4;
  sizes[0x11] = 1;
  sizes[0x12] = 4;
  sizes[0x14] = 4;
  sizes[0x15] = 4;
  sizes[0x16] = 2;
  for (int t = 0x1B; t <= 0x1F; ++t) sizes[t] = 4;
  sizes[0x20] = 1;
  sizes[0x21] = 1;
  return sizes;
}

constexpr std::array<std::uint8_t, 256> k_prop_sizes = make_prop_sizes();

}  // namespace

AssetResult<std::uint8_t> TreeCursor::read_escaped_byte() noexcept {
  if (position_ >= bytes_.size()) return eof(position_);
  if (bytes_[position_] == k_node_escape) {
    if (position_ + 1 >= bytes_.size()) return eof(position_ + 1);
    position_ += 2;
    return bytes_[position_ - 1];
  }
  return bytes_[position_++];
}

AssetResult<std::uint16_t> TreeCursor::read_tree_u16_slow() noexcept {
  auto lo = read_tree_byte();
  if (!lo) return std::unexpected(std::move(lo.error()));
  auto hi = read_tree_byte();
  if (!hi) return std::unexpected(std::move(hi.error()));
  return static_cast<std::uint16_t>(*lo | (*hi << 8));
}

AssetResult<std::uint32_t> TreeCursor::read_tree_u32() noexcept {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    auto b = read_tree_byte();
    if (!b) return std::unexpected(std::move(b.error()));
    value |= static_cast<std::uint32_t>(*b) << (8 * i);
  }
  return value;
}

AssetResult<void> TreeCursor::skip_tree_bytes(std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    auto b = read_tree_byte();
    if (!b) return std::unexpected(std::move(b.error()));
  }
  return {};
}

AssetResult<NodeAttribute> TreeCursor::read_attribute() {
  auto type = read_tree_byte();
  if (!type) return std::unexpected(std::move(type.error()));
  auto length = read_tree_u16();
  if (!length) return std::unexpected(std::move(length.error()));
  NodeAttribute attribute{*type, {}};
  // Each data byte takes at least one byte of the file, so a length past the end fails below
  // before more than the bytes left have been allocated.
  attribute.data.reserve(std::min<std::size_t>(*length, bytes_.size() - position_));
  for (std::size_t i = 0; i < *length; ++i) {
    auto b = read_tree_byte();
    if (!b) return std::unexpected(std::move(b.error()));
    attribute.data.push_back(*b);
  }
  return attribute;
}

AssetResult<void> TreeCursor::skip_attribute() noexcept {
  auto type = read_tree_byte();
  if (!type) return std::unexpected(std::move(type.error()));
  auto length = read_tree_u16();
  if (!length) return std::unexpected(std::move(length.error()));
  return skip_tree_bytes(*length);
}

AssetResult<void> TreeCursor::read_node_props(std::uint8_t type) noexcept {
  const std::uint8_t fixed = k_prop_sizes[type];
  if (fixed != 0) return skip_tree_bytes(fixed);
  auto length = read_tree_u16();
  if (!length) return std::unexpected(std::move(length.error()));
  return skip_tree_bytes(*length);
}

}  // namespace kavra::assets
