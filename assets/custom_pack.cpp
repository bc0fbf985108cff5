/*
 * Loads a custom content pack from its folder into memory and checks it, without touching the
 * game's own lists. The manifest is located, read as UTF-8 and parsed; then each definition is
 * tested and its images are cut into a batch of sprites. The batches are stored as items, then
 * creatures, then overrides, each in manifest order, and the merge finds them by that position.
 * Images come in through a callback, so the checks do not depend on where the files lie. The first
 * failure ends the load with an error, and a folder without a manifest counts as having no pack.
 */
#include "assets/custom_pack.hpp"

// [SECTION] Reading the manifest file
// [SECTION] Checks of one definition
// [SECTION] The pack

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "core/text.hpp"

namespace kavra::assets {
namespace {

namespace fs = std::filesystem;

//-----------------------------------------------------------------------------
// [SECTION] Reading the manifest file
//-----------------------------------------------------------------------------

// The manifest must be UTF-8 text; anything else is a read failure of the file.
class TextErrorCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "manifest text"; }
  std::string message(int) const override { return "the file is not valid UTF-8 text"; }
};

// The category is static because an error_code keeps only a pointer to it. The value 1 is there
// because an error_code of 0 would test as no error.
std::error_code not_utf8() {
  static const TextErrorCategory category;
  return {1, category};
}

std::expected<std::string, std::error_code> read_text(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(std::error_code(errno, std::generic_category()));
  // Read straight into the text, sized from the file with one byte to spare so that the read that
  // finds the end needs no more room; a file that grows meanwhile doubles it. A read that brings a
  // regular file to its size and stops short of the spare byte has met the end: no second read is
  // needed to find it.
  std::string text;
  struct stat status {};
  std::size_t room = 4096;
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // A 100-byte file gets 101 bytes of room: the first read asks for 101, brings 100 and is done.
  // An empty or non-regular file starts with 4096 bytes instead.
  if (regular && status.st_size > 0) room = static_cast<std::size_t>(status.st_size) + 1;
  text.resize(room);
  std::size_t length = 0;
  for (;;) {
    // Room must be made before the read: asking for 0 bytes would return 0, which the next test
    // takes for the end of the file.
    if (length == text.size()) text.resize(text.size() * 2);
    const std::size_t asked = text.size() - length;
    const ssize_t n = ::read(fd, text.data() + length, asked);
    if (n == 0) break;
    if (n < 0) {
      // The read was interrupted by a signal before it brought any data, so it is simply repeated.
      if (errno == EINTR) continue;
      // Saved before the close, which may overwrite errno.
      const std::error_code error(errno, std::generic_category());
      ::close(fd);
      return std::unexpected(error);
    }
    length += static_cast<std::size_t>(n);
    // The shortcut holds for regular files only, since a pipe can return a short read long before
    // its end. Without it the loop runs until a read brings 0 bytes.
    if (regular && length == static_cast<std::size_t>(status.st_size) && static_cast<std::size_t>(n) < asked) break;
  }
  ::close(fd);
  text.resize(length);
  if (!core::is_valid_utf8(text)) return std::unexpected(not_utf8());
  return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Checks of one definition
//-----------------------------------------------------------------------------

constexpr std::array<std::string_view, 12> k_slot_words = {"head",     "body",       "legs",       "feet",
                                                           "backpack", "two-handed", "right-hand", "left-hand",
                                                           "necklace", "ring",       "ammo",       "hand"};

using Batch = std::vector<PackSprite>;

// Tests one definition at a time and returns its sprite batch or the first error. It holds
// references, so the folder path and the image source must outlive it and stay unchanged while it
// is in use.
struct Checker {
  const fs::path& dir;
  const PackImageSource& images;

  // Returns the bare unexpected value, which converts to the result type of whichever method calls
  // it.
  std::unexpected<AssetError> fail(std::string message) const {
    return std::unexpected<AssetError>(AssetError::CustomPack{dir.string(), std::move(message)});
  }

  // Items and overrides share the sheet layout: frames side by side, each a block of tiles.
  AssetResult<PackImage> item_sheet(std::string_view context, std::string_view sprite, std::uint8_t frames,
                                    const PairU8& tiles, std::uint8_t scale, bool soft_alpha) const {
    // Tested before the image is loaded. The manifest reader lets zeros through, and a zero here
    // would make the needed sheet size 0.
    if (frames == 0 || tiles[0] == 0 || tiles[1] == 0) {
      return fail(fmt::format("{}: frames/tiles must be at least 1", context));
    }
    if (auto scale_ok = check_pack_scale(dir, context, scale); !scale_ok) {
      return std::unexpected(std::move(scale_ok.error()));
    }
    auto sheet = images(sprite, soft_alpha);
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    // The pixel edge of one tile, 32 or 64. For 3 frames of 2x1 tiles at scale 2 the sheet must be
    // 3 x 2 x 64 = 384 wide and 1 x 64 = 64 high. A larger sheet is refused as well, not cropped.
    const std::uint64_t edge = 32u * scale;
    const std::uint64_t need_w = std::uint64_t{frames} * tiles[0] * edge;
    const std::uint64_t need_h = std::uint64_t{tiles[1]} * edge;
    if (sheet->width != need_w || sheet->height != need_h) {
      return fail(fmt::format("{}: {} is {}x{}, but {} frame(s) of {}x{} tiles at {}px need {}x{}", context, sprite,
                              sheet->width, sheet->height, frames, tiles[0], tiles[1], edge, need_w, need_h));
    }
    return sheet;
  }

  // Cuts the frames from left to right out of the single row 0. The order of the batch becomes the
  // order of the sprite ids in the merge, which also insists on frames x width x height sprites.
  static Batch cut_item_frames(const PackImage& sheet, std::uint8_t frames, const PairU8& tiles, std::uint8_t scale) {
    Batch batch;
    batch.reserve(std::size_t{frames} * tiles[0] * tiles[1]);
    for (std::uint32_t frame = 0; frame < frames; ++frame) {
      cut_frames(batch, sheet, frame, 0, tiles[0], tiles[1], scale);
    }
    return batch;
  }

  // The sheet is loaded and measured first, then the attribute values are tested, and the cutting
  // comes last, so a refused item is never cut.
  AssetResult<Batch> item(const ItemDef& item) const {
    const std::string context = fmt::format("item {}", item.client_id);
    auto sheet = item_sheet(context, item.sprite, item.frames, item.tiles, item.scale, item.soft_alpha);
    if (!sheet) return std::unexpected(std::move(sheet.error()));

    if (item.light) {
      const auto [level, colour] = *item.light;
      if (level < 1 || level > 8 || colour > 215) {
        return fail(fmt::format("{}: light must be [1..=8, 0..=215], got [{}, {}]", context, level, colour));
      }
    }
    if (item.slot && std::find(k_slot_words.begin(), k_slot_words.end(), *item.slot) == k_slot_words.end()) {
      // The list of allowed words is put together only for the error text.
      std::string list;
      for (const auto word : k_slot_words) {
        if (!list.empty()) list += ", ";
        list += fmt::format("\"{}\"", word);
      }
      return fail(fmt::format("{}: slot must be one of [{}], got \"{}\"", context, list, *item.slot));
    }
    // A capacity on an item that is not a container is refused even when the number is in range:
    // 20 without container = true fails.
    if (item.capacity && (*item.capacity < 1 || *item.capacity > 255 || !item.container)) {
      return fail(fmt::format("{}: capacity needs container = true and 1..=255, got {}", context, *item.capacity));
    }
    const float display_scale = item.display_scale.value_or(1.0f);
    if (display_scale != 1.0f) {
      const bool one_tile_hi_res = item.scale == 2 && item.tiles[0] == 1 && item.tiles[1] == 1;
      // Exact comparison works here, because 0.5, 0.75 and 1.0 have exact binary forms. A value
      // such as 0.7, or a NaN, differs from all of them and is refused.
      if (!one_tile_hi_res || (display_scale != 0.5f && display_scale != 0.75f)) {
        return fail(
            fmt::format("{}: display_scale must be 1.0 (the whole tile), 0.75 or 0.5 (for one-tile "
                        "art with scale = {}), got {}",
                        context, 2, core::float_text(display_scale)));
      }
    }
    if (item.frame_ms && (*item.frame_ms < 50 || *item.frame_ms > 10000)) {
      return fail(fmt::format("{}: frame_ms must be 50..=10000, got {}", context, *item.frame_ms));
    }

    Batch batch = cut_item_frames(*sheet, item.frames, item.tiles, item.scale);
    // An item with a reduced scale is one 64-pixel tile, as the check above demands, and the
    // numbers fit that: 64 x 1 / 128 is 0.5 and 64 x 3 / 256 is 0.75. Each sprite is replaced in
    // place, so the batch keeps the length the merge expects.
    if (display_scale == 0.5f || display_scale == 0.75f) {
      const std::uint32_t factor = display_scale == 0.5f ? 1 : 3;
      const std::uint32_t canvas = display_scale == 0.5f ? 128 : 256;
      for (PackSprite& sprite : batch) sprite = cut_sprite_tile(sprite, item.soft_alpha, factor, canvas);
    }
    return batch;
  }

  AssetResult<Batch> creature(const CreatureDef& creature) const {
    const std::string context = fmt::format("creature {}", creature.looktype);
    const auto& tiles = creature.tiles;
    // Creatures do not go through item_sheet, because their sheet has four rows, one per
    // direction, instead of one.
    if (creature.walk_frames == 0 || tiles[0] == 0 || tiles[1] == 0) {
      return fail(fmt::format("{}: walk_frames/tiles must be at least 1", context));
    }
    if (auto scale_ok = check_pack_scale(dir, context, creature.scale); !scale_ok) {
      return std::unexpected(std::move(scale_ok.error()));
    }
    auto sheet = images(creature.sprite, false);
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    const std::uint64_t edge = 32u * creature.scale;
    const std::uint64_t need_w = std::uint64_t{creature.walk_frames} * tiles[0] * edge;
    // For 3 walk frames of 1x1 tiles at scale 1 the sheet is 3 x 32 = 96 wide and 4 x 32 = 128
    // high.
    const std::uint64_t need_h = 4 * std::uint64_t{tiles[1]} * edge;
    if (sheet->width != need_w || sheet->height != need_h) {
      return fail(
          fmt::format("{}: {} is {}x{}, but {} walk frame(s) x 4 directions of {}x{} tiles at {}px "
                      "need {}x{}",
                      context, creature.sprite, sheet->width, sheet->height, creature.walk_frames, tiles[0], tiles[1],
                      edge, need_w, need_h));
    }
    std::optional<PackImage> mask;
    if (creature.mask) {
      auto loaded = images(*creature.mask, false);
      if (!loaded) return std::unexpected(std::move(loaded.error()));
      // The mask is cut at the same places as the sheet, so it must have exactly the same size.
      if (loaded->width != sheet->width || loaded->height != sheet->height) {
        return fail(fmt::format("{}: mask {} is {}x{}, must match {} ({}x{})", context, *creature.mask, loaded->width,
                                loaded->height, creature.sprite, sheet->width, sheet->height));
      }
      mask = std::move(*loaded);
    }

    Batch batch;
    batch.reserve(std::size_t{creature.walk_frames} * 4 * tiles[0] * tiles[1] * (mask ? 2 : 1));
    // Walk frame is the outer loop, then direction, then the image's tiles followed by the mask's.
    // With 1x1 tiles and a mask, frame 0 gives image and mask of direction 0, then of direction 1,
    // and so on: 8 sprites before frame 1. The merged outfit type takes its ids in this order, so
    // changing it would mix up the pictures.
    for (std::uint32_t frame = 0; frame < creature.walk_frames; ++frame) {
      for (std::uint32_t direction = 0; direction < 4; ++direction) {
        cut_frames(batch, *sheet, frame, direction, tiles[0], tiles[1], creature.scale);
        if (mask) cut_frames(batch, *mask, frame, direction, tiles[0], tiles[1], creature.scale);
      }
    }
    return batch;
  }

  // An override has no soft_alpha key, so false is passed. Whether the item exists is not tested
  // here, since that takes the item list, which the merge has.
  AssetResult<Batch> override_(const OverrideDef& entry) const {
    const std::string context = fmt::format("override {}", entry.client_id);
    auto sheet = item_sheet(context, entry.sprite, entry.frames, entry.tiles, entry.scale, false);
    if (!sheet) return std::unexpected(std::move(sheet.error()));
    return cut_item_frames(*sheet, entry.frames, entry.tiles, entry.scale);
  }
};

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The pack
//-----------------------------------------------------------------------------

AssetResult<CustomPack> check_custom_pack(fs::path dir, Manifest manifest, const PackImageSource& images) {
  // The checker refers to the parameter `dir`, which its error texts use. That is why `dir` is
  // moved into the result only after the last check.
  const Checker checker{dir, images};
  std::vector<Batch> batches;
  // The three loops below must keep this order of items, creatures and overrides, because the
  // batches carry no mark of the definition they belong to.
  batches.reserve(manifest.item.size() + manifest.creature.size() + manifest.override.size());
  // Each sheet (and mask) is released as soon as its definition is cut.
  for (const ItemDef& item : manifest.item) {
    auto batch = checker.item(item);
    if (!batch) return std::unexpected(std::move(batch.error()));
    batches.push_back(std::move(*batch));
  }
  for (const CreatureDef& creature : manifest.creature) {
    auto batch = checker.creature(creature);
    if (!batch) return std::unexpected(std::move(batch.error()));
    batches.push_back(std::move(*batch));
  }
  for (const OverrideDef& entry : manifest.override) {
    auto batch = checker.override_(entry);
    if (!batch) return std::unexpected(std::move(batch.error()));
    batches.push_back(std::move(*batch));
  }
  return CustomPack{std::move(dir), std::move(manifest), std::move(batches)};
}

AssetResult<std::optional<CustomPack>> load_custom_pack(const fs::path& dir) {
  const fs::path manifest_path = dir / "items.toml";
  std::error_code status_error;
  // An empty optional is a success that means there is no pack. A missing file, a directory of
  // that name and a failed status query all end here. The status call runs first and fills
  // status_error, which the right-hand side then reads.
  if (!fs::is_regular_file(fs::status(manifest_path, status_error)) || status_error) {
    return std::optional<CustomPack>{};
  }
  // Only a manifest that lies inside the pack folder is read: the error text of a refused one quotes
  // its lines, which must not come from a file elsewhere that a link points at.
  const auto folder = open_pack_folder(dir);
  if (!folder) return std::unexpected(AssetError::Io{manifest_path.string(), folder.error()});
  // There are three outcomes: an error while resolving, an empty optional for a name that leads
  // out of the folder, and the path to read.
  const auto resolved = resolve_in_pack(*folder, "items.toml");
  if (!resolved) return std::unexpected(AssetError::Io{manifest_path.string(), resolved.error()});
  if (!*resolved) {
    return std::unexpected(AssetError::CustomPack{dir.string(), "items.toml: the name leads outside the pack folder"});
  }
  // Reads the resolved path rather than manifest_path, so that the test above applies to the path
  // being opened. The errors still name manifest_path.
  auto text = read_text(**resolved);
  if (!text) return std::unexpected(AssetError::Io{manifest_path.string(), text.error()});

  auto manifest = parse_manifest(*text);
  if (!manifest) {
    return std::unexpected(AssetError::CustomPack{dir.string(), "items.toml: " + manifest.error()});
  }
  // Captures the opened folder by reference, which is enough because the source is used only
  // during the call below. The manifest and the images thus go through the same opened folder.
  const PackImageSource images = [&folder](std::string_view name, bool soft_alpha) {
    return load_pack_image(*folder, name, soft_alpha);
  };
  auto pack = check_custom_pack(dir, std::move(*manifest), images);
  if (!pack) return std::unexpected(std::move(pack.error()));
  return std::optional<CustomPack>(std::move(*pack));
}

}  // namespace kavra::assets
