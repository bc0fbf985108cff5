#pragma once
// The image helpers of the custom content pack: reading a sheet from the pack folder, the scale
// test, cutting a sheet into 32x32 sprites (with 64x64 high-resolution images for scale 2) and
// shrinking one-tile art for a display scale below 1.
//
// All pixel data are RGBA, 8 bits per channel, rows from the top.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/sprite_sheet.hpp"

namespace kavra::assets {

// One cut sprite.
struct PackSprite {
  // Absent for scale 1; 64x64 for scale 2; a 128x128 or 256x256 canvas after a display scale.
  std::optional<std::vector<std::uint8_t>> hi_res;
  SpritePixels rgba{};

  friend bool operator==(const PackSprite&, const PackSprite&) = default;
};

// A decoded sheet.
struct PackImage {
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool soft_alpha = false;  // the alpha rule that was applied on loading
};

// Decoded images may need at most this many bytes; larger ones are refused before allocating.
inline constexpr std::uint64_t k_pack_image_byte_limit = 512ull * 1024 * 1024;

// Scale 1 (32-pixel tiles) or 2 (64-pixel tiles); anything else fails with
// CustomPack { dir, "{context}: scale must be 1 or 2, got {scale}" }.
AssetResult<void> check_pack_scale(const std::filesystem::path& dir, std::string_view context, std::uint8_t scale);

// A pack folder under the names a lookup inside it needs: as given (for messages), as an absolute
// name with every "." and ".." taken by spelling, and where it really is once every link is followed.
// Made once per loading of a pack: finding where the folder really is asks the system about each of
// its parents.
struct PackFolder {
  std::filesystem::path given;
  std::filesystem::path spelled;
  std::filesystem::path real;
  // Where a name relative to the folder starts from: `real`, unless the given name's ".." parts
  // lead elsewhere than by spelling (through a link), then wherever `spelled` really is.
  std::filesystem::path walk_from;
};
std::expected<PackFolder, std::error_code> open_pack_folder(const std::filesystem::path& dir);

// Where a name leads once joined to the pack folder (an absolute name stands for itself) and every
// ".." and link is resolved: the file, or nullopt when it lies outside the folder (a name whose
// spelling already leads out is not looked up); the system's error when it cannot be resolved.
std::expected<std::optional<std::filesystem::path>, std::error_code> resolve_in_pack(const PackFolder& folder,
                                                                                     const std::filesystem::path& name);

// Reads the sheet `name` (as written in the manifest) from the pack folder into 8-bit RGBA and
// cleans its alpha: with soft alpha, pixels of alpha 0 become all zero; without it, alpha 128 and
// above becomes 255 and everything else all zero. Any spelling is taken that resolves to a regular
// file inside the pack folder ("sub/../axe.png", an absolute name inside it); a name with a NUL or
// one that leads outside is refused. The name ends in ".png", ".jpg" or ".jpeg"; the file's first
// bytes choose the PNG or the JPEG decoder. Any failure is CustomPack { folder.given, "{name}: {reason}" }.
AssetResult<PackImage> load_pack_image(const PackFolder& folder, std::string_view name, bool soft_alpha);

// Decodes PNG bytes into 8-bit RGBA (any colour type and depth; no alpha channel gives opaque
// pixels), refusing images beyond k_pack_image_byte_limit before allocating. No alpha cleaning.
std::expected<PackImage, std::string> decode_png(std::span<const std::uint8_t> bytes);

// Appends count x rows sprites of one cell of the sheet: the cell whose right-most tile column is
// (column_group + 1) * count - 1 and whose bottom tile row is (row_group + 1) * rows - 1, tiles of
// 32 * scale pixels, visited bottom row first and right to left within a row. Scale 2 keeps each
// tile as hi_res and reduces it by 2x2 blocks (alpha-weighted colour; soft alpha: alpha sum / 4,
// transparent at sum 0; hard alpha: opaque, transparent at sum 509 or less). A cell that does not
// lie inside the image, or a scale other than 1 or 2, is a broken invariant.
void cut_frames(std::vector<PackSprite>& out, const PackImage& image, std::uint32_t column_group,
                std::uint32_t row_group, std::uint32_t count, std::uint32_t rows, std::uint8_t scale);

// Shrinks one-tile scale-2 art for a display scale: the 64x64 hi_res enlarged by `factor` and
// centred on a transparent canvas of `canvas` pixels; the 32x32 sprite reduced to
// factor * 2048 / canvas pixels and centred. A sprite without hi_res comes back unchanged.
PackSprite cut_sprite_tile(const PackSprite& sprite, bool soft_alpha, std::uint32_t factor, std::uint32_t canvas);

}  // namespace kavra::assets
