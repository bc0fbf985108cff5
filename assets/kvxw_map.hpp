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

struct KvxwItem {
  std::optional<std::uint16_t> prop4_value;  // property 0x04
  std::optional<std::uint8_t> subtype;       // the raw subtype byte or property 0x0F, the later one
  std::uint16_t id = 0;                      // server item id
  friend bool operator==(const KvxwItem&, const KvxwItem&) = default;
};

struct KvxwTile {
  // The tile's items are KvxwMap::items[first_item, first_item + item_count) (see items_of):
  // first the tile's own item-id properties after the first, then its item nodes.
  std::size_t first_item = 0;
  std::size_t item_count = 0;
  std::optional<std::uint16_t> ground;  // the tile's first item-id property
  std::uint32_t x = 0;                  // base x + x offset, summed in 32 bits (may exceed 65535)
  std::uint32_t y = 0;
  std::uint8_t z = 0;  // the tile area's floor
  friend bool operator==(const KvxwTile&, const KvxwTile&) = default;
};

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
