#pragma once
// The sprite file (Kavra.spr): every picture of the game as run-length encoded 32x32 sprites.
// Parsing reads only the offset table and keeps the whole file; sprites are decoded on demand.
// The same sheet carries sprites appended at run time (ids after the file's own) and optional
// high-resolution replacements of 64, 128 or 256 pixels on a side.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "assets/asset_error.hpp"

namespace kavra::assets {

inline constexpr std::size_t k_sprite_side = 32;
inline constexpr std::size_t k_sprite_pixels = k_sprite_side * k_sprite_side;  // 1024
inline constexpr std::size_t k_sprite_bytes = k_sprite_pixels * 4;             // 4096
// The highest id an appended sprite may take; the file alone may declare up to 65535 sprites.
inline constexpr std::uint16_t k_last_appendable_sprite_id = 0xFFFE;

// One decoded sprite: 32 rows of 32 pixels from the top-left, 4 bytes a pixel (red, green, blue,
// alpha). Transparent pixels are all zero; coloured pixels have alpha 255.
using SpritePixels = std::array<std::uint8_t, k_sprite_bytes>;

struct SpriteSheet {
  // The whole file as read.
  std::vector<std::uint8_t> data;
  // The file's offset table: entry i - 1 belongs to sprite id i; 0 means an empty sprite.
  std::vector<std::uint32_t> offsets;
  // Sprites added after loading: block k belongs to sprite id offsets.size() + k + 1.
  std::vector<SpritePixels> appended;
  // High-resolution RGBA picture per sprite id, square, same pixel order as SpritePixels.
  std::unordered_map<std::uint16_t, std::vector<std::uint8_t>> hi_res;
  // The file's first four bytes; kept, never compared.
  std::uint32_t signature = 0;

  // The file's sprites plus the appended ones; ids 1 to this count decode.
  std::size_t sprite_count() const noexcept { return offsets.size() + appended.size(); }

  // Id 0 and empty sprites decode to a fully transparent picture; an id past the sheet fails
  // with SpriteOutOfRange; a sprite whose runs leave the file fails with UnexpectedEof.
  AssetResult<SpritePixels> decode_sprite(std::uint16_t id) const;
  // The same, into a caller's buffer (for callers that decode many sprites in a row). On
  // failure the buffer's content is unspecified.
  AssetResult<void> decode_sprite_into(std::uint16_t id, std::span<std::uint8_t, k_sprite_bytes> out) const;

  // Gives the blocks consecutive ids after the last sprite and returns the first one. Fails with
  // SpriteOutOfRange { 65535, would-be last id } and leaves the sheet as it was when the last id
  // would pass 65534 (for no blocks: when the next free id would).
  AssetResult<std::uint16_t> append_sprites(std::vector<SpritePixels> blocks);

  // Stores a high-resolution picture for an id, replacing an earlier one.
  void set_hi_res_image(std::uint16_t id, std::vector<std::uint8_t> rgba);
  // The stored picture, or nothing.
  std::optional<std::span<const std::uint8_t>> hi_res_image(std::uint16_t id) const;
  // The side in pixels from the picture's byte length: 65536 bytes is 128, 262144 is 256, any
  // other length 64. Nothing when the id has no picture.
  std::optional<std::uint32_t> hi_res_size(std::uint16_t id) const;
  // Every id with a high-resolution picture, ascending.
  std::vector<std::uint16_t> hi_res_ids() const;
};

// Reads the header and offset table; the sprite data are looked at only when decoded.
AssetResult<SpriteSheet> parse_spr(std::vector<std::uint8_t> bytes);

}  // namespace kavra::assets
