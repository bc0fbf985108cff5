#pragma once
// The sprite file (Kavra.spr): every picture of the game as run-length encoded 32x32 sprites.
// Opening the file reads only its header and offset table and keeps the file open; a sprite's
// bytes are read from it when the sprite is decoded, so the process never holds the whole file.
// A sheet parsed from bytes in memory (the demo assets, tests) decodes from those bytes instead.
// The same sheet carries sprites appended at run time (ids after the file's own) and optional
// high-resolution replacements of 64, 128 or 256 pixels on a side.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "assets/asset_error.hpp"

namespace kavra::assets {

class OpenAssetFile;

inline constexpr std::size_t k_sprite_side = 32;
inline constexpr std::size_t k_sprite_pixels = k_sprite_side * k_sprite_side;  // 1024
inline constexpr std::size_t k_sprite_bytes = k_sprite_pixels * 4;             // 4096
// The highest id an appended sprite may take; the file alone may declare up to 65535 sprites.
inline constexpr std::uint16_t k_last_appendable_sprite_id = 0xFFFE;

// One decoded sprite: 32 rows of 32 pixels from the top-left, 4 bytes a pixel (red, green, blue,
// alpha). Transparent pixels are all zero; coloured pixels have alpha 255.
using SpritePixels = std::array<std::uint8_t, k_sprite_bytes>;

struct SpriteSheet {
  // The whole file, for a sheet parsed from bytes; empty for a sheet opened from its file.
  std::vector<std::uint8_t> data;
  // The file a sheet was opened from, read at each decode; copies of the sheet share it, and it
  // closes with the last of them.
  std::shared_ptr<const OpenAssetFile> file;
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
  // with SpriteOutOfRange; a sprite whose runs leave the file fails with UnexpectedEof (also when
  // the file was cut short after it was opened); a failed read is Io with the file's path.
  // Any number of threads may decode from one sheet at once.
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

// Opens a sprite file and reads its header and offset table, failing as read_asset_file and
// parse_spr would on the whole file; the sheet keeps the file open to decode from it.
AssetResult<SpriteSheet> open_spr(const std::filesystem::path& path);

// Decodes many sprites one after another, with the same results as SpriteSheet::decode_sprite_into.
// A file's sprites are read through a buffer of its own (k_read_bytes) that is filled from the
// first sprite not in it onwards, so sprites laid out in the order they are asked for (the atlas
// asks for every sprite in id order) cost one read per buffer instead of one per sprite. One
// decoder per thread; the sheet must outlive it.
class SpriteRunDecoder {
 public:
  static constexpr std::size_t k_read_bytes = std::size_t{1} << 20;

  explicit SpriteRunDecoder(const SpriteSheet& sheet);

  AssetResult<void> decode_into(std::uint16_t id, std::span<std::uint8_t, k_sprite_bytes> out);

 private:
  friend struct SpriteSheet;
  // Through a caller's buffer, reading `read_ahead` bytes at a time (a single sprite's decode).
  SpriteRunDecoder(const SpriteSheet& sheet, std::span<std::uint8_t> buffer, std::size_t read_ahead);

  AssetResult<void> decode_from_file(std::size_t offset, std::uint8_t* out);
  // Makes the window hold [offset, offset + count), or all the file has from offset on.
  AssetResult<void> cover(std::size_t offset, std::size_t count);

  const SpriteSheet& sheet_;
  std::vector<std::uint8_t> owned_;  // the buffer, for a sheet opened from its file
  std::span<std::uint8_t> buffer_;
  std::size_t read_ahead_ = 0;
  std::size_t window_start_ = 0;  // the file offset of buffer_[0]
  std::size_t window_size_ = 0;   // the bytes last read into buffer_
  bool window_at_end_ = false;    // that read stopped at the file's end
};

}  // namespace kavra::assets
