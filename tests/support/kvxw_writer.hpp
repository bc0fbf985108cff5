#pragma once
// Writes world-map files (KVXW) for tests and benchmarks: a streaming writer for any shape of
// file, and write_kvxw for the common case of a list of tiles.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tests/support/node_tree_writer.hpp"

namespace kavra::test {

struct KvxwHeader {
  std::uint32_t version = 2;  // 0 is the oldest dialect, which needs the item-type table
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t items_major = 3;
  std::uint32_t items_minor = 57;
};

// Streams a map: the constructor writes the root header and opens the map-data node; finish()
// closes both. Between them, areas hold tiles and tiles hold properties and item nodes; every
// begin_* must be closed by its end_*.
class KvxwWriter {
 public:
  explicit KvxwWriter(KvxwHeader header = {});

  KvxwWriter& begin_area(std::uint16_t base_x, std::uint16_t base_y, std::uint8_t z);
  KvxwWriter& end_area();

  KvxwWriter& begin_tile(std::uint8_t x_offset, std::uint8_t y_offset);
  KvxwWriter& begin_house_tile(std::uint8_t x_offset, std::uint8_t y_offset, std::uint32_t house_id);
  // Tile property 0x09: the first one is the tile's ground, later ones are items.
  KvxwWriter& tile_item(std::uint16_t server_id);
  KvxwWriter& end_tile();

  // A whole item node without properties or contents.
  KvxwWriter& item(std::uint16_t server_id);
  // An item node left open for the calls below and nested items (container contents).
  KvxwWriter& begin_item(std::uint16_t server_id);
  // The raw subtype byte that the oldest dialect writes after a stackable or fluid item's id.
  KvxwWriter& subtype_byte(std::uint8_t value);
  KvxwWriter& item_value(std::uint16_t value);   // property 0x04
  KvxwWriter& item_subtype(std::uint8_t value);  // property 0x0F
  KvxwWriter& end_item_props();                  // property 0x00
  KvxwWriter& end_item();

  // The underlying tree, for properties, attributes and nodes of any other kind.
  NodeTreeWriter& tree() { return tree_; }
  // Closes the map-data node and the root.
  std::vector<std::uint8_t> finish();

 private:
  NodeTreeWriter tree_;
};

// One tile of write_kvxw.
struct KvxwTileSpec {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint8_t z = 7;
  std::optional<std::uint16_t> ground;  // written as the tile's first 0x09 property
  std::vector<std::uint16_t> items;     // written as item nodes, in order
};

// A map of these tiles in file order. Consecutive tiles in the same 256x256 block of a floor
// share a tile area; a tile outside the current block opens a new area.
std::vector<std::uint8_t> write_kvxw(std::span<const KvxwTileSpec> tiles, KvxwHeader header = {});

}  // namespace kavra::test
