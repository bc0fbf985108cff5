#pragma once
// Node-tree framing shared by the item-type file (items.kvx) and the world map (KVXW).
//
// A file is a 4-byte identifier and one root node. A node is the raw byte 0xFE, its type byte,
// its data, its child nodes and the raw byte 0xFF. Inside a node every data byte is read
// escape-aware: 0xFD makes the next byte data whatever its value. Whether data, a child or the
// node's end comes next is decided by the next raw byte (0xFE child, 0xFF end, else data).
//
// Offsets in errors count from the first byte after the identifier.

#include <array>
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

// Payload of a map tile or item property by type: a fixed count of bytes, or 0 for a
// length-prefixed run.
inline constexpr std::array<std::uint8_t, 256> k_node_prop_sizes = [] {
  std::array<std::uint8_t, 256> sizes{};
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
}();

// The reading position in a node tree. Its reads are sticky: the first one that fails records
// what went wrong and where, moves the cursor to the end (so every later read and look-ahead
// finds nothing) and returns 0. A reader reads on, checks failed() where it needs to stop, and
// turns the failure into an AssetError once, with error(): the map reader makes millions of reads,
// and a result checked after each would cost it a branch per byte.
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

  // The bytes from the position on, for a reader that scans a stretch itself, and the move past
  // the bytes it took (which must lie within rest()).
  std::span<const std::uint8_t> rest() const noexcept { return bytes_.subspan(position_); }
  void advance(std::size_t count) noexcept { position_ += count; }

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

  // -- Sticky reads ---------------------------------------------------------------------------

  bool failed() const noexcept { return failure_.kind != FailureKind::None; }
  // The first failure: UnexpectedEof "tree byte" where a byte was missing (after an escape byte
  // that ends the data, the position after it), or MalformedTree where a marker byte was wrong.
  // Only meaningful once failed().
  AssetError error() const noexcept;

  // One raw byte that must be 0xFE ("node start (0xFE)") or 0xFF ("node end (0xFF)").
  void expect_node_start() noexcept { marker(k_node_start, FailureKind::NodeStart); }
  void expect_node_end() noexcept { marker(k_node_end, FailureKind::NodeEnd); }

  // One escape-aware byte.
  std::uint8_t read_tree_byte() noexcept {
    if (position_ < bytes_.size() && bytes_[position_] != k_node_escape) [[likely]] {
      return bytes_[position_++];
    }
    return escaped_byte();
  }
  // Little-endian values from two or four escape-aware bytes; 0 when a byte is missing.
  std::uint16_t read_tree_u16() noexcept {
    // Most values hold no escape byte; they are read in one step.
    if (bytes_.size() - position_ >= 2) [[likely]] {
      const std::uint8_t* p = bytes_.data() + position_;
      if (p[0] != k_node_escape && p[1] != k_node_escape) [[likely]] {
        position_ += 2;
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
      }
    }
    const std::uint8_t lo = read_tree_byte();
    const std::uint8_t hi = read_tree_byte();
    return failed() ? 0 : static_cast<std::uint16_t>(lo | (hi << 8));
  }
  std::uint32_t read_tree_u32() noexcept;
  // Passes over `count` escape-aware bytes.
  void skip_tree_bytes(std::size_t count) noexcept;
  // One attribute (a type byte, an escape-aware u16 length and that many escape-aware bytes): its
  // type, and its unescaped data into `data`, whose old contents are replaced. A reader keeps one
  // buffer for all the attributes it reads.
  std::uint8_t read_attribute(std::vector<std::uint8_t>& data);
  // An attribute, passed over.
  void skip_attribute() noexcept;
  // Passes over the payload of a map tile or item property whose type byte was just read:
  // a fixed number of escape-aware bytes for known types, a length-prefixed run for the rest.
  void read_node_props(std::uint8_t type) noexcept;

 private:
  enum class FailureKind : std::uint8_t { None, Eof, NodeStart, NodeEnd };
  struct Failure {
    FailureKind kind = FailureKind::None;
    std::uint8_t found = 0;
    std::size_t offset = 0;
  };

  void marker(std::uint8_t expected, FailureKind kind) noexcept {
    if (position_ < bytes_.size() && bytes_[position_] == expected) [[likely]] {
      ++position_;
      return;
    }
    if (position_ >= bytes_.size()) {
      fail(FailureKind::Eof, 0, position_);
    } else {
      fail(kind, bytes_[position_], position_);
    }
  }
  std::uint8_t escaped_byte() noexcept;
  // Records the first failure and moves to the end; always 0.
  std::uint8_t fail(FailureKind kind, std::uint8_t found, std::size_t offset) noexcept {
    if (failure_.kind == FailureKind::None) failure_ = Failure{kind, found, offset};
    position_ = bytes_.size();
    return 0;
  }
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
  Failure failure_;
};

}  // namespace kavra::assets
