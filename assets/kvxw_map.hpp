#pragma once
// The world-map file (KVXW): a node tree holding a header and the map's tiles grouped into tile
// areas, each tile with its item nodes. Only what the client draws is kept: tile positions, the
// ground item id and the ids of the items on each tile. Every other property, house ids, the
// contents of containers and every node after the tile areas are passed over.
//
// Item ids are server ids. In the oldest dialect (root version 0), stackable, splash and
// fluid-container items carry a raw subtype byte right after their id, so such a map can only be
// read with the item-type table that tells which ids those are.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/items_kvx.hpp"

namespace kavra::assets {

// The parsed map is about as large as the file: a map of a million tiles is read at start-up, and
// on fresh memory every page of output costs about as much as reading a page of the file, so the
// records are packed (16 bytes a tile, 6 an item).

struct KvxwItem {
  std::uint16_t id = 0;  // server item id

  KvxwItem() = default;
  KvxwItem(std::optional<std::uint16_t> prop4, std::optional<std::uint8_t> subtype, std::uint16_t item_id) noexcept
      : id(item_id) {
    set_prop4_value(prop4);
    set_subtype(subtype);
  }

  // Property 0x04.
  std::optional<std::uint16_t> prop4_value() const noexcept {
    return (flags_ & k_has_prop4) != 0 ? std::optional<std::uint16_t>(prop4_) : std::nullopt;
  }
  // The raw subtype byte or property 0x0F, the later one.
  std::optional<std::uint8_t> subtype() const noexcept {
    return (flags_ & k_has_subtype) != 0 ? std::optional<std::uint8_t>(subtype_) : std::nullopt;
  }
  void set_prop4_value(std::optional<std::uint16_t> value) noexcept {
    prop4_ = value.value_or(0);
    flags_ = static_cast<std::uint8_t>(value ? flags_ | k_has_prop4 : flags_ & ~k_has_prop4);
  }
  void set_subtype(std::optional<std::uint8_t> value) noexcept {
    subtype_ = value.value_or(0);
    flags_ = static_cast<std::uint8_t>(value ? flags_ | k_has_subtype : flags_ & ~k_has_subtype);
  }

  friend bool operator==(const KvxwItem&, const KvxwItem&) = default;

 private:
  static constexpr std::uint8_t k_has_prop4 = 1;
  static constexpr std::uint8_t k_has_subtype = 2;
  std::uint16_t prop4_ = 0;
  std::uint8_t subtype_ = 0;
  std::uint8_t flags_ = 0;
};

struct KvxwTile {
  // The tile's items are KvxwMap::items[first_item, first_item + item_count) (see items_of):
  // first the tile's own item-id properties after the first, then its item nodes. Each item takes
  // at least 3 bytes of the file, so 32-bit indices hold every file of less than 12 GB.
  std::uint32_t first_item = 0;
  std::uint32_t item_count = 0;
  std::uint64_t x : 17 = 0;  // base x + x offset (up to 65535 + 255)
  std::uint64_t y : 17 = 0;
  std::uint64_t z : 8 = 0;  // the tile area's floor

  KvxwTile() = default;
  // All fields in one go, so that a reader writing millions of tiles builds each in registers.
  KvxwTile(std::uint32_t first, std::uint32_t count, std::uint32_t tile_x, std::uint32_t tile_y, std::uint8_t floor,
           std::optional<std::uint16_t> ground_id) noexcept
      : first_item(first),
        item_count(count),
        x(tile_x),
        y(tile_y),
        z(floor),
        has_ground_(ground_id ? 1 : 0),
        ground_(ground_id.value_or(0)) {}

  // The tile's first item-id property.
  std::optional<std::uint16_t> ground() const noexcept {
    return has_ground_ != 0 ? std::optional<std::uint16_t>(static_cast<std::uint16_t>(ground_)) : std::nullopt;
  }
  void set_ground(std::optional<std::uint16_t> id) noexcept {
    has_ground_ = id ? 1 : 0;
    ground_ = id.value_or(0);
  }

  friend bool operator==(const KvxwTile&, const KvxwTile&) = default;

 private:
  std::uint64_t has_ground_ : 1 = 0;
  std::uint64_t ground_ : 16 = 0;
};

static_assert(sizeof(KvxwItem) == 6 && sizeof(KvxwTile) == 16);

struct KvxwMap {
  std::vector<KvxwTile> tiles;    // in file order
  std::vector<KvxwItem> items;    // every tile's items, tile after tile
  std::uint32_t version = 0;      // 0 is the oldest dialect
  std::uint32_t items_major = 0;  // the item-type table version the map was saved against
  std::uint32_t items_minor = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;

  std::span<const KvxwItem> items_of(const KvxwTile& tile) const noexcept {
    return std::span<const KvxwItem>(items).subspan(tile.first_item, tile.item_count);
  }

  // Reads a whole file. `items_kvx` is required for a map of version 0 and ignored otherwise.
  static AssetResult<KvxwMap> parse_with_kvx(std::span<const std::uint8_t> bytes, const ItemsKvx* items_kvx);
  // Reads the file at `path` (Io with the path when unreadable) and parses it.
  static AssetResult<KvxwMap> load_with_kvx(const std::filesystem::path& path, const ItemsKvx* items_kvx);

  friend bool operator==(const KvxwMap&, const KvxwMap&) = default;
};

}  // namespace kavra::assets
