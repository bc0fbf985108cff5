#pragma once
// The error of every data-file reader (sprites, thing types, item types, world map) and of the
// custom content pack. Each variant has a display text for log lines and fatal messages and a
// debug text in structure form for places that quote the error value itself.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace kavra::assets {

struct AssetError {
  // A data file was not readable.
  struct Io {
    std::string path;
    std::error_code source;
    friend bool operator==(const Io&, const Io&) = default;
  };
  // A read ran past the end of the data. `what` names the kind of read ("u8", "u16", "u32",
  // "skip", "raw bytes", "tree byte"); `offset` is where that read began.
  struct UnexpectedEof {
    std::string_view what;  // always a string literal
    std::size_t offset = 0;
    friend bool operator==(const UnexpectedEof&, const UnexpectedEof&) = default;
  };
  // An attribute byte that the selected thing-type dialect does not define.
  struct UnknownAttribute {
    std::uint8_t attr_id = 0;
    std::uint16_t thing_id = 0;
    friend bool operator==(const UnknownAttribute&, const UnknownAttribute&) = default;
  };
  // A sprite id past the sheet.
  struct SpriteOutOfRange {
    std::uint16_t id = 0;
    std::uint32_t count = 0;
    friend bool operator==(const SpriteOutOfRange&, const SpriteOutOfRange&) = default;
  };
  // A map of the oldest dialect read without the item-type table it needs.
  struct Kvxw1RequiresItemKvx {
    friend bool operator==(const Kvxw1RequiresItemKvx&, const Kvxw1RequiresItemKvx&) = default;
  };
  // A node-tree marker byte was wrong. `expected` is "node start (0xFE)" or "node end (0xFF)".
  struct MalformedTree {
    std::string_view expected;  // always a string literal
    std::uint8_t found = 0;
    std::size_t offset = 0;
    friend bool operator==(const MalformedTree&, const MalformedTree&) = default;
  };
  // Any fault of the custom content pack.
  struct CustomPack {
    std::string path;
    std::string message;
    friend bool operator==(const CustomPack&, const CustomPack&) = default;
  };

  using Kind = std::variant<Io, UnexpectedEof, UnknownAttribute, SpriteOutOfRange, Kvxw1RequiresItemKvx, MalformedTree,
                            CustomPack>;

  Kind kind;

  // Implicit from each variant, so a reader can write `return std::unexpected(AssetError::...{})`.
  AssetError(Io v) : kind(std::move(v)) {}
  AssetError(UnexpectedEof v) : kind(v) {}
  AssetError(UnknownAttribute v) : kind(v) {}
  AssetError(SpriteOutOfRange v) : kind(v) {}
  AssetError(Kvxw1RequiresItemKvx v) : kind(v) {}
  AssetError(MalformedTree v) : kind(v) {}
  AssetError(CustomPack v) : kind(std::move(v)) {}

  // "unexpected end of data while reading u16 (at byte offset 12)" and the like.
  std::string display_text() const;
  // "UnexpectedEof { what: \"u16\", offset: 12 }" and the like.
  std::string debug_text() const;

  template <class V>
  bool is() const {
    return std::holds_alternative<V>(kind);
  }
  template <class V>
  const V* get_if() const {
    return std::get_if<V>(&kind);
  }

  friend bool operator==(const AssetError&, const AssetError&) = default;
};

// The result of every reader: a finished value or the error that stopped it.
template <class T>
using AssetResult = std::expected<T, AssetError>;

// Test frameworks print errors through this (found by argument-dependent lookup).
void PrintTo(const AssetError& error, std::ostream* out);

}  // namespace kavra::assets
