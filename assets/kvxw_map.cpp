#include "assets/kvxw_map.hpp"

#include <sys/mman.h>

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "assets/asset_file.hpp"
#include "assets/node_tree.hpp"
#include "assets/page_prefault.hpp"

// Sections:
//   [SECTION] Output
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
// [SECTION] Output
//-------------------------------------------------------------------------------------------------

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

// The map's tiles and items, written in place. The vectors grow a block at a time and the records
// are written into the block, so that a record costs a store rather than a check of the capacity,
// and a tile given up on halfway leaves nothing behind: a tile's items are written past those
// taken and count only once the tile is added. finish() cuts the vectors to what was taken.
class MapOutput {
 public:
  MapOutput(KvxwMap& map, std::size_t file_bytes) : map_(map) {
    map_.tiles.reserve(file_bytes / k_min_tile_bytes);
    map_.items.reserve(file_bytes / k_min_item_bytes);
    prefer_large_pages(map_.tiles);
    prefer_large_pages(map_.items);
  }
  MapOutput(const MapOutput&) = delete;
  MapOutput& operator=(const MapOutput&) = delete;

  std::uint32_t items_taken() const noexcept { return static_cast<std::uint32_t>(items_taken_); }
  // Room for `count` items after those taken.
  KvxwItem* item_room(std::size_t count) {
    if (items_room_ - items_taken_ < count) [[unlikely]]
      items_ = grow(map_.items, items_prefault_, items_taken_ + count, items_room_);
    return items_ + items_taken_;
  }
  // The tile, whose items are the first `tile.item_count` in item_room().
  void add_tile(const KvxwTile& tile) {
    if (tiles_room_ == tiles_taken_) [[unlikely]]
      tiles_ = grow(map_.tiles, tiles_prefault_, tiles_taken_ + 1, tiles_room_);
    tiles_[tiles_taken_++] = tile;
    items_taken_ += tile.item_count;
  }
  void finish() {
    map_.tiles.resize(tiles_taken_);
    map_.items.resize(items_taken_);
  }

 private:
  // Records a block holds: few enough that a new block's zeroing stays in the first-level cache.
  static constexpr std::size_t k_block = 1024;

  // Makes room for `needed` records (within the capacity reserved ahead when it suffices, so that
  // the output does not move) and returns where the records start.
  template <class T>
  static T* grow(std::vector<T>& out, PagePrefault& prefault, std::size_t needed, std::size_t& room) {
    prefault.ahead_of(out);
    out.resize(std::max(needed, std::min(out.capacity(), out.size() + k_block)));
    room = out.size();
    return out.data();
  }

  KvxwMap& map_;
  PagePrefault tiles_prefault_;
  PagePrefault items_prefault_;
  KvxwTile* tiles_ = nullptr;
  KvxwItem* items_ = nullptr;
  std::size_t tiles_taken_ = 0;
  std::size_t items_taken_ = 0;
  std::size_t tiles_room_ = 0;  // the vectors' sizes
  std::size_t items_room_ = 0;
};

// Where the tiles of the area being read lie.
struct AreaBase {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint8_t z = 0;
};

//-------------------------------------------------------------------------------------------------
// [SECTION] Item nodes
//-------------------------------------------------------------------------------------------------

// The start of one item node up to its children: marker, type, id, the oldest dialect's subtype
// byte, properties.
void read_item_head(TreeCursor& cursor, const ItemsKvx* items_kvx, KvxwItem& item) {
  cursor.expect_node_start();
  cursor.read_tree_byte();  // node type, not checked
  item.id = cursor.read_tree_u16();
  if (items_kvx != nullptr && !cursor.failed() && items_kvx->has_subtype_byte(item.id)) {
    item.set_subtype(cursor.read_tree_byte());
  }
  while (cursor.next_raw_at_most(k_node_escape)) {
    const std::uint8_t type = cursor.read_tree_byte();
    if (type == k_prop_item_end) break;
    switch (type) {
      case k_prop_item_value:
        item.set_prop4_value(cursor.read_tree_u16());
        break;
      case k_prop_item_subtype:
        item.set_subtype(cursor.read_tree_byte());
        break;
      default:
        cursor.read_node_props(type);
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
    cursor.expect_node_end();
    --depth;
  }
  return outer;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Plain tiles
//-------------------------------------------------------------------------------------------------

// The most bytes one step below reads from where it starts; a step starts only this far from the
// end, so none reads past it.
constexpr std::ptrdiff_t k_plain_margin = 32;

bool has_escape(const std::uint8_t* p, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    if (p[i] == k_node_escape) return true;
  }
  return false;
}

// Whether an escape byte is among the first `count` bytes from `p`; `count` is at most 32, and all
// 32 bytes are read.
bool has_escape_in_32(const std::uint8_t* p, std::size_t count) noexcept {
#if defined(__SSE2__)
  const __m128i escape = _mm_set1_epi8(static_cast<char>(k_node_escape));
  const auto marks = [&](const std::uint8_t* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, escape)));
  };
  const std::uint64_t escapes = marks(p) | (marks(p + 16) << 16);
  return (escapes & ((std::uint64_t{1} << count) - 1)) != 0;
#else
  return has_escape(p, count);
#endif
}

std::uint16_t plain_u16(const std::uint8_t* p) noexcept { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The most common tile by far, a ground and at most two items that hold an id and perhaps a
// subtype, with no escape byte in it:
//   FE 05 x y 09 ground:2 [FE 06 id:2 [0F subtype] FF] [FE 06 id:2 [0F subtype] FF] FF
// Which of these shapes comes next cannot be foreseen, so the tile is read without a branch on
// it: the bytes at each place a part can lie are read at once, the shape is worked out from them,
// both items are written whether or not they are there, and only the ones there are taken. The
// next tile's start then waits on one read of this tile's bytes rather than a chain of them.
// nullptr when the tile is of another shape (nothing taken); `p` is k_plain_margin bytes from the
// end.
const std::uint8_t* read_common_tile(const std::uint8_t* p, const AreaBase& area, MapOutput& out) {
  // Bitwise & and | instead of && and ||, and lengths masked by flags rather than chosen, so that
  // the compiler keeps all of it free of branches.
  const auto item_at = [p](std::size_t at) { return plain_u16(p + at) == (k_node_start | k_node_item << 8); };
  const auto subtype_at = [p](std::size_t at) { return p[at + 4] == k_prop_item_subtype; };
  // An item's length (5 bytes, 7 with a subtype) where it is there, else 0.
  const auto length = [](bool there, bool subtype) {
    return (5 + 2 * std::size_t{subtype}) & (0 - std::size_t{there});
  };
  const std::size_t first = 7;
  const bool has_first = item_at(first);
  const bool first_subtype = subtype_at(first);
  // The second item follows a first without a subtype (5 bytes) or with one (7 bytes).
  const std::size_t after_first = first_subtype ? first + 7 : first + 5;
  const bool has_second = has_first & item_at(after_first);
  const bool second_subtype = subtype_at(after_first);
  const std::size_t second = first + length(has_first, first_subtype);
  const std::size_t last = second + length(has_second, second_subtype);  // the tile's end marker
  // After the items' own end markers the tile's must follow, else the tile holds more.
  const bool common = (p[1] == k_node_tile) & (p[4] == k_prop_tile_item) &
                      (!has_first | (p[second - 1] == k_node_end)) & (!has_second | (p[last - 1] == k_node_end)) &
                      (p[last] == k_node_end);
  if (!common || has_escape_in_32(p, last + 1)) return nullptr;

  const auto item = [](const std::uint8_t* node, bool subtype) {
    // The byte is read whether or not it is a subtype, so that the choice needs no branch.
    const std::uint8_t subtype_byte = node[5];
    return KvxwItem{std::nullopt, subtype ? std::optional<std::uint8_t>(subtype_byte) : std::nullopt,
                    plain_u16(node + 2)};
  };
  KvxwItem* const items = out.item_room(2);
  items[0] = item(p + first, first_subtype);
  items[1] = item(p + second, second_subtype);
  const KvxwTile tile(out.items_taken(), std::uint32_t{has_first} + std::uint32_t{has_second}, area.x + p[2],
                      area.y + p[3], area.z, plain_u16(p + 5));
  out.add_tile(tile);
  return p + last + 1;
}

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

// Any other tile without escape bytes, length-prefixed properties or items inside items: a house
// tile, other tile properties, more items, item values. nullptr when it is not such a tile
// (nothing taken); `p` is k_plain_margin bytes from the end.
const std::uint8_t* read_plain_tile(const std::uint8_t* p, const std::uint8_t* end, const AreaBase& area,
                                    MapOutput& out) {
  if (p[2] == k_node_escape || p[3] == k_node_escape) return nullptr;
  KvxwTile tile;
  tile.x = area.x + p[2];
  tile.y = area.y + p[3];
  tile.z = area.z;
  if (p[1] == k_node_house_tile) {
    if (has_escape(p + 4, 4)) return nullptr;
    p += 4;  // house id, not kept
  }
  p += 4;
  tile.first_item = out.items_taken();

  std::uint32_t item_count = 0;
  bool has_ground = false;
  std::uint16_t ground = 0;
  for (;;) {
    if (end - p < k_plain_margin) return nullptr;
    const std::uint8_t prop = *p;
    if (prop >= k_node_escape) {
      if (prop == k_node_escape) return nullptr;
      break;
    }
    if (prop == k_prop_tile_item) {
      if (p[1] == k_node_escape || p[2] == k_node_escape) return nullptr;
      const std::uint16_t id = plain_u16(p + 1);
      p += 3;
      if (!has_ground) {
        has_ground = true;
        ground = id;
      } else {
        out.item_room(item_count + 1)[item_count] = KvxwItem{std::nullopt, std::nullopt, id};
        ++item_count;
      }
      continue;
    }
    const std::size_t size = k_node_prop_sizes[prop];
    if (size == 0 || has_escape(p + 1, size)) return nullptr;
    p += 1 + size;
  }
  for (;;) {
    if (end - p < k_plain_margin) return nullptr;
    if (p[0] != k_node_start || p[1] != k_node_item) break;
    KvxwItem item;
    p = read_plain_item(p, end, item);
    if (p == nullptr) return nullptr;
    out.item_room(item_count + 1)[item_count] = item;
    ++item_count;
  }
  if (p[0] != k_node_end) return nullptr;
  tile.item_count = item_count;
  if (has_ground) tile.set_ground(ground);
  out.add_tile(tile);
  return p + 1;
}

// The tiles of an area read straight off the bytes while they hold nothing unusual: no escape
// byte, no length-prefixed property, no item inside an item, no error, and enough bytes left that
// no read runs past the end. Stops before the first tile it cannot take whole, or the first child
// that is no tile, and returns the bytes it took; the general reader goes on from there and makes
// the same of the rest.
std::size_t read_plain_tiles(std::span<const std::uint8_t> bytes, const AreaBase& area, MapOutput& out) {
  const std::uint8_t* const begin = bytes.data();
  const std::uint8_t* const end = begin + bytes.size();
  const std::uint8_t* p = begin;
  while (end - p >= k_plain_margin && p[0] == k_node_start && (p[1] == k_node_tile || p[1] == k_node_house_tile)) {
    const std::uint8_t* next = read_common_tile(p, area, out);
    if (next == nullptr) next = read_plain_tile(p, end, area, out);
    if (next == nullptr) break;
    p = next;
  }
  return static_cast<std::size_t>(p - begin);
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Tile areas
//-------------------------------------------------------------------------------------------------

// The tiles of one tile area; the cursor stands after the area's type byte.
void read_tile_area(TreeCursor& cursor, const ItemsKvx* items_kvx, MapOutput& out) {
  AreaBase area;
  area.x = cursor.read_tree_u16();
  area.y = cursor.read_tree_u16();
  area.z = cursor.read_tree_byte();
  while (cursor.next_raw_at_most(k_node_escape)) cursor.skip_attribute();

  for (;;) {
    // Plain tiles, the most of any map, are read in one sweep; the general reader below takes the
    // tile that ends the sweep.
    if (items_kvx == nullptr && !cursor.failed()) cursor.advance(read_plain_tiles(cursor.rest(), area, out));
    if (!cursor.next_is_node(k_node_tile) && !cursor.next_is_node(k_node_house_tile)) break;
    cursor.expect_node_start();
    const std::uint8_t type = cursor.read_tree_byte();
    const std::uint8_t x_offset = cursor.read_tree_byte();
    const std::uint8_t y_offset = cursor.read_tree_byte();
    if (type == k_node_house_tile) cursor.read_tree_u32();  // house id, not kept

    KvxwTile tile;
    tile.x = area.x + x_offset;
    tile.y = area.y + y_offset;
    tile.z = area.z;
    tile.first_item = out.items_taken();

    std::uint32_t item_count = 0;
    std::optional<std::uint16_t> ground;
    while (cursor.next_raw_at_most(k_node_escape)) {
      const std::uint8_t prop = cursor.read_tree_byte();
      if (prop == k_prop_tile_item) {
        const std::uint16_t id = cursor.read_tree_u16();
        if (!ground) {
          ground = id;
        } else {
          out.item_room(item_count + 1)[item_count] = KvxwItem{std::nullopt, std::nullopt, id};
          ++item_count;
        }
      } else {
        cursor.read_node_props(prop);
      }
    }
    while (cursor.next_is_node(k_node_item)) {
      const KvxwItem item = read_item_node(cursor, items_kvx);
      out.item_room(item_count + 1)[item_count] = item;
      ++item_count;
    }
    cursor.expect_node_end();
    tile.item_count = item_count;
    tile.set_ground(ground);
    out.add_tile(tile);
  }
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] The file
//-------------------------------------------------------------------------------------------------

AssetResult<KvxwMap> KvxwMap::parse_with_kvx(std::span<const std::uint8_t> bytes, const ItemsKvx* items_kvx) {
  TreeCursor cursor = TreeCursor::over_file(bytes);
  KvxwMap map;
  cursor.expect_node_start();
  cursor.read_tree_byte();  // root type, any value
  map.version = cursor.read_tree_u32();
  map.width = cursor.read_tree_u16();
  map.height = cursor.read_tree_u16();
  map.items_major = cursor.read_tree_u32();
  map.items_minor = cursor.read_tree_u32();
  if (cursor.failed()) return std::unexpected(cursor.error());

  if (map.version == 0 && items_kvx == nullptr) {
    return std::unexpected<AssetError>(AssetError::Kvxw1RequiresItemKvx{});
  }
  // Only the oldest dialect writes subtype bytes that the table must announce.
  if (map.version != 0) items_kvx = nullptr;

  MapOutput out(map, cursor.size());

  cursor.expect_node_start();
  cursor.read_tree_byte();  // map-data type, any value
  while (cursor.next_raw_at_most(k_node_escape)) cursor.skip_attribute();

  // The first child that is not a tile area ends the reading; what follows is not looked at.
  while (cursor.next_is_node(k_node_tile_area)) {
    cursor.expect_node_start();
    cursor.read_tree_byte();
    read_tile_area(cursor, items_kvx, out);
    cursor.expect_node_end();
  }
  if (cursor.failed()) return std::unexpected(cursor.error());
  out.finish();
  return map;
}

AssetResult<KvxwMap> KvxwMap::load_with_kvx(const std::filesystem::path& path, const ItemsKvx* items_kvx) {
  auto bytes = read_asset_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return parse_with_kvx(*bytes, items_kvx);
}

}  // namespace kavra::assets
