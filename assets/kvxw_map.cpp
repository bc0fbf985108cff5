#include "assets/kvxw_map.hpp"

#include <sys/mman.h>

#include "assets/asset_file.hpp"
#include "assets/node_tree.hpp"
#include "assets/page_prefault.hpp"

// Sections:
//   [SECTION] Item nodes
//   [SECTION] Plain tiles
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
// [SECTION] Plain tiles
//-------------------------------------------------------------------------------------------------

// The outputs' pages, faulted in ahead of the writes.
struct OutputPrefault {
  PagePrefault tiles;
  PagePrefault items;
};

// The most bytes one step below reads from where it starts; a step starts only this far from the
// end, so none reads past it.
constexpr std::ptrdiff_t k_plain_margin = 16;

bool has_escape(const std::uint8_t* p, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] == k_node_escape) return true;
  }
  return false;
}

std::uint16_t plain_u16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// One item node without escape bytes, nested items or length-prefixed properties, from its start
// marker through its end marker; nullptr when it is not such a node. `p` is k_plain_margin bytes
// from the end.
const std::uint8_t* read_plain_item(const std::uint8_t* p, const std::uint8_t* end, KvxwItem& item) noexcept {
  if (p[2] == k_node_escape || p[3] == k_node_escape) return nullptr;
  item.id = plain_u16(p + 2);
  // Most items end right after the id or after a subtype property; that case is taken without
  // a branch on which it is.
  const bool subtype = p[4] == k_prop_item_subtype && p[5] != k_node_escape;
  const std::uint8_t* short_end = p + 4 + (subtype ? 2 : 0);
  if (*short_end == k_node_end) [[likely]] {
    item.set_subtype(subtype ? std::optional<std::uint8_t>(p[5]) : std::nullopt);
    return short_end + 1;
  }
  p += 4;
  for (;;) {
    if (end - p < k_plain_margin) return nullptr;
    const std::uint8_t type = *p;
    if (type >= k_node_escape) {
      if (type == k_node_escape) return nullptr;
      break;
    }
    ++p;
    if (type == k_prop_item_end) break;
    if (type == k_prop_item_value) {
      if (p[0] == k_node_escape || p[1] == k_node_escape) return nullptr;
      item.set_prop4_value(plain_u16(p));
      p += 2;
    } else if (type == k_prop_item_subtype) {
      if (p[0] == k_node_escape) return nullptr;
      item.set_subtype(p[0]);
      p += 1;
    } else {
      const std::size_t size = k_node_prop_sizes[type];
      if (size == 0 || has_escape(p, size)) return nullptr;
      p += size;
    }
  }
  // A nested item, or anything else than the end marker, is left to the general reader.
  if (p[0] != k_node_end) return nullptr;
  return p + 1;
}

// The tiles of an area read straight off the bytes while they hold nothing unusual: no escape
// byte, no length-prefixed property, no item inside an item, no error, and enough bytes left that
// no read runs past the end. Stops before the first tile it cannot take whole, or the first child
// that is no tile, and returns the bytes it took; the general reader goes on from there and makes
// the same of the rest.
std::size_t read_plain_tiles(std::span<const std::uint8_t> bytes, std::uint32_t base_x, std::uint32_t base_y,
                             std::uint8_t base_z, KvxwMap& map, OutputPrefault& prefault) {
  const std::uint8_t* const begin = bytes.data();
  const std::uint8_t* const end = begin + bytes.size();
  const std::uint8_t* tile_start = begin;
  while (end - tile_start >= k_plain_margin && tile_start[0] == k_node_start &&
         (tile_start[1] == k_node_tile || tile_start[1] == k_node_house_tile)) {
    const std::uint8_t* p = tile_start;
    if (p[2] == k_node_escape || p[3] == k_node_escape) break;
    KvxwTile tile;
    tile.x = base_x + p[2];
    tile.y = base_y + p[3];
    tile.z = base_z;
    if (p[1] == k_node_house_tile) {
      if (has_escape(p + 4, 4)) break;
      p += 4;  // house id, not kept
    }
    p += 4;
    const std::size_t first_item = map.items.size();
    tile.first_item = static_cast<std::uint32_t>(first_item);

    bool plain = true;
    bool has_ground = false;
    std::uint16_t ground = 0;
    for (;;) {
      if (end - p < k_plain_margin) {
        plain = false;
        break;
      }
      const std::uint8_t prop = *p;
      if (prop >= k_node_escape) {
        plain = prop != k_node_escape;
        break;
      }
      if (prop == k_prop_tile_item) {
        if (p[1] == k_node_escape || p[2] == k_node_escape) {
          plain = false;
          break;
        }
        const std::uint16_t id = plain_u16(p + 1);
        p += 3;
        if (!has_ground) {
          has_ground = true;
          ground = id;
        } else {
          map.items.push_back(KvxwItem{std::nullopt, std::nullopt, id});
        }
        continue;
      }
      const std::size_t size = k_node_prop_sizes[prop];
      if (size == 0 || has_escape(p + 1, size)) {
        plain = false;
        break;
      }
      p += 1 + size;
    }
    while (plain) {
      if (end - p < k_plain_margin) {
        plain = false;
        break;
      }
      if (p[0] != k_node_start || p[1] != k_node_item) break;
      KvxwItem item;
      p = read_plain_item(p, end, item);
      if (p == nullptr) {
        plain = false;
        break;
      }
      map.items.push_back(item);
    }
    if (!plain || p[0] != k_node_end) {
      map.items.resize(first_item);
      break;
    }
    tile_start = p + 1;
    tile.item_count = static_cast<std::uint32_t>(map.items.size() - first_item);
    if (has_ground) tile.set_ground(ground);
    map.tiles.push_back(tile);
    prefault.tiles.ahead_of(map.tiles);
    prefault.items.ahead_of(map.items);
  }
  return static_cast<std::size_t>(tile_start - begin);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Tile areas
//-------------------------------------------------------------------------------------------------

// The tiles of one tile area; the cursor stands after the area's type byte.
void read_tile_area(TreeCursor& cursor, KvxwMap& map, const ItemsKvx* items_kvx, OutputPrefault& prefault) {
  const std::uint16_t base_x = cursor.u16();
  const std::uint16_t base_y = cursor.u16();
  const std::uint8_t base_z = cursor.byte();
  while (cursor.next_raw_at_most(k_node_escape)) cursor.skip_attribute_data();

  for (;;) {
    // Plain tiles, the most of any map, are read in one sweep; the general reader below takes the
    // tile that ends the sweep.
    if (items_kvx == nullptr && !cursor.failed()) {
      cursor.advance(read_plain_tiles(cursor.rest(), base_x, base_y, base_z, map, prefault));
    }
    if (!cursor.next_is_node(k_node_tile) && !cursor.next_is_node(k_node_house_tile)) break;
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
