#pragma once
// Node-tree framing shared by the item-type file (items.kvx) and the world map (KVXW).
//
// A file is a 4-byte identifier and one root node. A node is the raw byte 0xFE, its type byte,
// its data, its child nodes and the raw byte 0xFF. Inside a node every data byte is read
// escape-aware: 0xFD makes the next byte data whatever its value. Whether data, a child or the
// node's end comes next is decided by the next raw byte (0xFE child, 0xFF end, else data).
//
// Offsets in errors count from the first byte after the identifier.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "assets/asset_error.hpp"

namespace kavra::assets {

inline constexpr std::uint8_t k_node_escape = 0xFD;
inline constexpr std::uint8_t k_node_start = 0xFE;
inline constexpr std::uint8_t k_node_end = 0xFF;
inline constexpr std::size_t k_node_tree_identifier_size = 4;

// A generic node property: type byte, escape-aware u16 length, that many escape-aware bytes.
struct NodeAttribute {
  std::uint8_t type = 0;
  std::vector<std::uint8_t> data;  // unescaped
  friend bool operator==(const NodeAttribute&, const NodeAttribute&) = default;
};

class TreeCursor {
 public:
  // `bytes` are the file's bytes after its identifier.
  explicit TreeCursor(std::span<const std::uint8_t> bytes) noexcept : bytes_(bytes) {}
  // The cursor over a whole file: everything after the 4-byte identifier (nothing when the file
  // is shorter).
  static TreeCursor over_file(std::span<const std::uint8_t> file) noexcept {
    return TreeCursor(file.size() > k_node_tree_identifier_size ? file.subspan(k_node_tree_identifier_size)
                                                                : std::span<const std::uint8_t>{});
  }

  std::size_t position() const noexcept { return position_; }
  std::size_t size() const noexcept { return bytes_.size(); }
  bool at_end() const noexcept { return position_ >= bytes_.size(); }

  // The raw byte `ahead` bytes past the position, or nothing past the end.
  std::optional<std::uint8_t> peek_raw(std::size_t ahead = 0) const noexcept {
    if (bytes_.size() - position_ <= ahead) return std::nullopt;
    return bytes_[position_ + ahead];
  }
  // Whether the next raw bytes are a node start followed by this raw type byte.
  bool next_is_node(std::uint8_t type) const noexcept {
    return bytes_.size() - position_ > 1 && bytes_[position_] == k_node_start && bytes_[position_ + 1] == type;
  }
  // Whether the next raw byte is at most `limit` (false at the end).
  bool next_raw_at_most(std::uint8_t limit) const noexcept {
    return position_ < bytes_.size() && bytes_[position_] <= limit;
  }

  // One raw byte that must be 0xFE, else MalformedTree "node start (0xFE)".
  AssetResult<void> expect_node_start() noexcept { return expect_marker(k_node_start, "node start (0xFE)"); }
  // One raw byte that must be 0xFF, else MalformedTree "node end (0xFF)".
  AssetResult<void> expect_node_end() noexcept { return expect_marker(k_node_end, "node end (0xFF)"); }

  // One escape-aware byte. Missing data is UnexpectedEof "tree byte" at the position where a
  // byte was missing (after an escape byte that ends the data, the position after it).
  AssetResult<std::uint8_t> read_tree_byte() noexcept {
    if (position_ < bytes_.size() && bytes_[position_] != k_node_escape) [[likely]] {
      return bytes_[position_++];
    }
    return read_escaped_byte();
  }
  AssetResult<std::uint16_t> read_tree_u16() noexcept {
    // Most values hold no escape byte; they are read in one step.
    if (bytes_.size() - position_ >= 2) [[likely]] {
      const std::uint8_t* p = bytes_.data() + position_;
      if (p[0] != k_node_escape && p[1] != k_node_escape) [[likely]] {
        position_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
      }
    }
    return read_tree_u16_slow();
  }
  AssetResult<std::uint32_t> read_tree_u32() noexcept;
  AssetResult<void> skip_tree_bytes(std::size_t count) noexcept;

  // One attribute with its data.
  AssetResult<NodeAttribute> read_attribute();
  // One attribute, passed over; fails exactly as read_attribute would.
  AssetResult<void> skip_attribute() noexcept;
  // Passes over the payload of a map tile or item property whose type byte was just read:
  // a fixed number of escape-aware bytes for known types, a length-prefixed run for the rest.
  AssetResult<void> read_node_props(std::uint8_t type) noexcept;

 private:
  AssetResult<void> expect_marker(std::uint8_t marker, std::string_view expected) noexcept {
    if (position_ >= bytes_.size()) [[unlikely]]
      return eof(position_);
    const std::uint8_t found = bytes_[position_];
    if (found != marker) [[unlikely]] {
      return std::unexpected<AssetError>(AssetError::MalformedTree{expected, found, position_});
    }
    ++position_;
    return {};
  }
  AssetResult<std::uint8_t> read_escaped_byte() noexcept;
  AssetResult<std::uint16_t> read_tree_u16_slow() noexcept;
  static std::unexpected<AssetError> eof(std::size_t offset) noexcept {
    return std::unexpected<AssetError>(AssetError::UnexpectedEof{"tree byte", offset});
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace kavra::assets
