#pragma once
// The little-endian reading position of the fixed-field readers (sprite and thing-type files).
// Every read checks the bytes left before it touches them; a short read is an UnexpectedEof that
// names the read and the offset where it began, never a silent zero.
//
// Two forms of each read: read_* gives the value or the error and leaves the position where it
// was when it fails. The sticky forms (u8, u16, u32, pass, u16_array) give the value or 0: the first one that
// fails records its error, cuts the bytes off at the position so that every later read fails
// too, and the reader checks failed() once where it must stop and takes error() there.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "assets/asset_error.hpp"

namespace kavra::assets {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t position = 0) noexcept
      : bytes_(bytes), position_(position) {}

  std::span<const std::uint8_t> bytes() const noexcept { return bytes_; }
  std::size_t size() const noexcept { return bytes_.size(); }
  std::size_t position() const noexcept { return position_; }
  // The count minus the position; zero when the position is at or past the end.
  std::size_t remaining() const noexcept { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }
  // Moves to any position; one past the end just leaves nothing to read.
  void seek(std::size_t position) noexcept { position_ = position; }

  // -- Sticky reads ----------------------------------------------------------------------------

  bool failed() const noexcept { return failed_; }
  // The first sticky failure; only meaningful once failed().
  AssetError error() const noexcept { return AssetError::UnexpectedEof{failed_what_, failed_offset_}; }

  std::uint8_t u8() noexcept {
    if (remaining() < 1) [[unlikely]]
      return fail("u8", position_);
    return bytes_[position_++];
  }
  std::uint16_t u16() noexcept {
    if (remaining() < 2) [[unlikely]]
      return fail("u16", position_);
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }
  std::uint32_t u32() noexcept {
    if (remaining() < 4) [[unlikely]]
      return fail("u32", position_);
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }
  void pass(std::size_t count) noexcept {
    if (remaining() < count) [[unlikely]] {
      fail("skip", position_);
      return;
    }
    position_ += count;
  }
  // `out.size()` consecutive 16-bit values; fails as reading them one by one would.
  void u16_array(std::span<std::uint16_t> out) noexcept {
    const std::size_t whole = remaining() / 2;
    if (whole < out.size()) [[unlikely]] {
      fail("u16", position_ + whole * 2);
      return;
    }
    const std::uint8_t* p = bytes_.data() + position_;
    for (std::size_t i = 0; i < out.size(); ++i) {
      out[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
    position_ += out.size() * 2;
  }

  // -- Reads with their results -----------------------------------------------------------------

  AssetResult<std::uint8_t> read_u8() noexcept {
    if (remaining() < 1) [[unlikely]]
      return eof("u8");
    return bytes_[position_++];
  }

  AssetResult<std::uint16_t> read_u16() noexcept {
    if (remaining() < 2) [[unlikely]]
      return eof("u16");
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
  }

  AssetResult<std::uint32_t> read_u32() noexcept {
    if (remaining() < 4) [[unlikely]]
      return eof("u32");
    const std::uint8_t* p = bytes_.data() + position_;
    position_ += 4;
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
  }

  AssetResult<void> skip(std::size_t count) noexcept {
    if (remaining() < count) [[unlikely]]
      return eof("skip");
    position_ += count;
    return {};
  }

  // The next `count` bytes as they are (borrowed from the cursor's bytes).
  AssetResult<std::span<const std::uint8_t>> take(std::size_t count) noexcept {
    if (remaining() < count) [[unlikely]]
      return eof("raw bytes");
    std::span<const std::uint8_t> run = bytes_.subspan(position_, count);
    position_ += count;
    return run;
  }

  // Reads `out.size()` consecutive 32-bit values. Fails exactly where reading them one by one
  // would: "u32" at the first value that is not wholly present, and reads nothing then.
  AssetResult<void> read_u32_array(std::span<std::uint32_t> out) noexcept {
    const std::size_t whole = remaining() / 4;
    if (whole < out.size()) [[unlikely]] {
      return std::unexpected(AssetError::UnexpectedEof{"u32", position_ + whole * 4});
    }
    const std::uint8_t* p = bytes_.data() + position_;
    for (std::size_t i = 0; i < out.size(); ++i) {
      const std::uint8_t* q = p + 4 * i;
      out[i] = static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) |
               (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24);
    }
    position_ += out.size() * 4;
    return {};
  }

 private:
  std::uint8_t fail(std::string_view what, std::size_t offset) noexcept {
    if (!failed_) {
      failed_ = true;
      failed_what_ = what;
      failed_offset_ = offset;
    }
    bytes_ = bytes_.first(std::min(position_, bytes_.size()));
    return 0;
  }
  std::unexpected<AssetError> eof(std::string_view what) const noexcept {
    return std::unexpected<AssetError>(AssetError::UnexpectedEof{what, position_});
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t position_;
  std::string_view failed_what_;
  std::size_t failed_offset_ = 0;
  bool failed_ = false;
};

}  // namespace kavra::assets
