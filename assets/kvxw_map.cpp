#include "assets/kvxw_map.hpp"

#include <sys/mman.h>

#include "assets/asset_file.hpp"
#include "assets/node_tree.hpp"
#include "assets/page_prefault.hpp"

// Sections:
//   [SECTION] Item nodes
//   [SECTION] Tile areas
//   [SECTION] The file

namespace kavra::assets {
namespace {

constexpr std::uint8_t k_node_tile_area = 0x04;
constexpr std::uint8_t k_node_tile = 0x05;
constexpr std::uint8_t k_node_item = 0x06;
constexpr std::uint8_t k_node_house_tile = 0x0E;
constexpr std::uint8_t k_prop_tile_item = 0x09;
constexpr std::uint8_t k_prop_item_value = 0x04;
constexpr std::uint8_t k_prop_item_subtype = 0x0F;
constexpr std::uint8_t k_prop_item_end = 0x00;

//-------------------------------------------------------------------------------------------------
// [SECTION] Item nodes
//-------------------------------------------------------------------------------------------------

// The start of one item node up to its children: marker, type, id, the oldest dialect's subtype
// byte, properties.
void read_item_head(TreeCursor& cursor, const ItemsKvx* items_kvx, KvxwItem& item) {
  cursor.node_start();
  cursor.byte();  // node type, not checked
  item.id = cursor.u16();
  if (items_kvx != nullptr && !cursor.failed() && items_kvx->has_subtype_byte(item.id)) {
    item.set_subtype(cursor.byte());
  }
  while (cursor.next_raw_at_most(k_node_escape)) {
    const std::uint8_t type = cursor.byte();
    if (type == k_prop_item_end) break;
    switch (type) {
      case k_prop_item_value:
        item.set_prop4_value(cursor.u16());
        break;
      case k_prop_item_subtype:
        item.set_subtype(cursor.byte());
        break;
      default:
        cursor.skip_props(type);
    }
  }
}

// One item node with all the nodes nested in it (container contents), of which only the outer
// item is kept. Nesting is followed with a depth count instead of recursion, so a hostile file
// cannot exhaust the stack however deep it nests.
KvxwItem read_item_node(TreeCursor& cursor, const ItemsKvx* items_kvx) {
  KvxwItem outer;
  read_item_head(cursor, items_kvx, outer);
  std::size_t depth = 1;  // item nodes open
  while (depth > 0 && !cursor.failed()) {
    if (cursor.next_is_node(k_node_item)) {
      KvxwItem discarded;
      read_item_head(cursor, items_kvx, discarded);
      ++depth;
      continue;
    }
    // End of the data, or any other byte than 0xFF, fails here.
    cursor.node_end();
    --depth;
  }
  return outer;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Tile areas
//-------------------------------------------------------------------------------------------------

// The outputs' pages, faulted in ahead of the writes.
struct OutputPrefault {
  PagePrefault tiles;
  PagePrefault items;
};

// The tiles of one tile area; the cursor stands after the area's type byte.
void read_tile_area(TreeCursor& cursor, KvxwMap& map, const ItemsKvx* items_kvx, OutputPrefault& prefault) {
  const std::uint16_t base_x = cursor.u16();
  const std::uint16_t base_y = cursor.u16();
  const std::uint8_t base_z = cursor.byte();
  while (cursor.next_raw_at_most(k_node_escape)) cursor.skip_attribute_data();

  while (cursor.next_is_node(k_node_tile) || cursor.next_is_node(k_node_house_tile)) {
    cursor.node_start();
    const std::uint8_t type = cursor.byte();
    const std::uint8_t x_offset = cursor.byte();
    const std::uint8_t y_offset = cursor.byte();
    if (type == k_node_house_tile) cursor.u32();  // house id, not kept

    KvxwTile tile;
    tile.x = std::uint32_t{base_x} + x_offset;
    tile.y = std::uint32_t{base_y} + y_offset;
    tile.z = base_z;
    tile.first_item = static_cast<std::uint32_t>(map.items.size());

    std::optional<std::uint16_t> ground;
    while (cursor.next_raw_at_most(k_node_escape)) {
      const std::uint8_t prop = cursor.byte();
      if (prop == k_prop_tile_item) {
        const std::uint16_t id = cursor.u16();
        if (!ground) {
          ground = id;
        } else {
          map.items.push_back(KvxwItem{std::nullopt, std::nullopt, id});
        }
      } else {
        cursor.skip_props(prop);
      }
    }
    while (cursor.next_is_node(k_node_item)) map.items.push_back(read_item_node(cursor, items_kvx));
    cursor.node_end();
    tile.item_count = static_cast<std::uint32_t>(map.items.size() - tile.first_item);
    tile.set_ground(ground);
    map.tiles.push_back(tile);
    prefault.tiles.ahead_of(map.tiles);
    prefault.items.ahead_of(map.items);
  }
}

// The fewest file bytes a tile (0xFE, type, two offsets, 0xFF) and an item (a property: type and
// id; a node takes more) take; the outputs are reserved from them so that they never move while
// they grow. Pages past what the map fills are never touched.
constexpr std::size_t k_min_tile_bytes = 5;
constexpr std::size_t k_min_item_bytes = 3;

// Asks for large pages under a reserved output: a map's outputs run to tens of megabytes, and
// filling them a large page at a time spares the system most of its per-page work. Only the whole
// large pages inside the reserved capacity are marked; a system without them ignores the hint.
template <class T>
void prefer_large_pages(const std::vector<T>& out) noexcept {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t k_large_page = std::uintptr_t{2} << 20;
  const auto base = reinterpret_cast<std::uintptr_t>(out.data());
  const std::uintptr_t from = (base + k_large_page - 1) & ~(k_large_page - 1);
  const std::uintptr_t to = (base + out.capacity() * sizeof(T)) & ~(k_large_page - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
  (void)out;
#endif
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] The file
//-------------------------------------------------------------------------------------------------

AssetResult<KvxwMap> KvxwMap::parse_with_kvx(std::span<const std::uint8_t> bytes, const ItemsKvx* items_kvx) {
  TreeCursor cursor = TreeCursor::over_file(bytes);
  KvxwMap map;
  cursor.node_start();
  cursor.byte();  // root type, any value
  map.version = cursor.u32();
  map.width = cursor.u16();
  map.height = cursor.u16();
  map.items_major = cursor.u32();
  map.items_minor = cursor.u32();
  if (cursor.failed()) return std::unexpected(cursor.error());

  if (map.version == 0 && items_kvx == nullptr) {
    return std::unexpected<AssetError>(AssetError::Kvxw1RequiresItemKvx{});
  }
  // Only the oldest dialect writes subtype bytes that the table must announce.
  if (map.version != 0) items_kvx = nullptr;

  map.tiles.reserve(cursor.size() / k_min_tile_bytes);
  map.items.reserve(cursor.size() / k_min_item_bytes);
  prefer_large_pages(map.tiles);
  prefer_large_pages(map.items);
  OutputPrefault prefault;

  cursor.node_start();
  cursor.byte();  // map-data type, any value
  while (cursor.next_raw_at_most(k_node_escape)) cursor.skip_attribute_data();

  // The first child that is not a tile area ends the reading; what follows is not looked at.
  while (cursor.next_is_node(k_node_tile_area)) {
    cursor.node_start();
    cursor.byte();
    read_tile_area(cursor, map, items_kvx, prefault);
    cursor.node_end();
  }
  if (cursor.failed()) return std::unexpected(cursor.error());
  return map;
}

AssetResult<KvxwMap> KvxwMap::load_with_kvx(const std::filesystem::path& path, const ItemsKvx* items_kvx) {
  auto bytes = read_asset_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return parse_with_kvx(*bytes, items_kvx);
}

}  // namespace kavra::assets
