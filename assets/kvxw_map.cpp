#include "assets/kvxw_map.hpp"

#include "assets/asset_file.hpp"
#include "assets/node_tree.hpp"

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

#define KAVRA_TRY(expr)                                                       \
  do {                                                                        \
    auto try_result_ = (expr);                                                \
    if (!try_result_) return std::unexpected(std::move(try_result_.error())); \
  } while (false)

#define KAVRA_TRY_READ(var, expr)                                               \
  auto var##_result_ = (expr);                                                  \
  if (!var##_result_) return std::unexpected(std::move(var##_result_.error())); \
  const auto var = *var##_result_

//-------------------------------------------------------------------------------------------------
// [SECTION] Item nodes
//-------------------------------------------------------------------------------------------------

// The start of one item node up to its children: marker, type, id, the oldest dialect's subtype
// byte, properties.
AssetResult<void> read_item_head(TreeCursor& cursor, const ItemsKvx* items_kvx, KvxwItem& item) {
  KAVRA_TRY(cursor.expect_node_start());
  KAVRA_TRY(cursor.read_tree_byte());  // node type, not checked
  KAVRA_TRY_READ(id, cursor.read_tree_u16());
  item.id = id;
  if (items_kvx != nullptr && items_kvx->has_subtype_byte(id)) {
    KAVRA_TRY_READ(subtype, cursor.read_tree_byte());
    item.subtype = subtype;
  }
  while (cursor.next_raw_at_most(k_node_escape)) {
    KAVRA_TRY_READ(type, cursor.read_tree_byte());
    if (type == k_prop_item_end) break;
    switch (type) {
      case k_prop_item_value: {
        KAVRA_TRY_READ(value, cursor.read_tree_u16());
        item.prop4_value = value;
        break;
      }
      case k_prop_item_subtype: {
        KAVRA_TRY_READ(subtype, cursor.read_tree_byte());
        item.subtype = subtype;
        break;
      }
      default:
        KAVRA_TRY(cursor.read_node_props(type));
    }
  }
  return {};
}

// One item node with all the nodes nested in it (container contents), of which only the outer
// item is kept. Nesting is followed with a depth count instead of recursion, so a hostile file
// cannot exhaust the stack however deep it nests.
AssetResult<KvxwItem> read_item_node(TreeCursor& cursor, const ItemsKvx* items_kvx) {
  KvxwItem outer;
  KAVRA_TRY(read_item_head(cursor, items_kvx, outer));
  std::size_t depth = 1;  // item nodes open
  KvxwItem discarded;
  while (depth > 0) {
    if (cursor.next_is_node(k_node_item)) {
      discarded = KvxwItem{};
      KAVRA_TRY(read_item_head(cursor, items_kvx, discarded));
      ++depth;
      continue;
    }
    // End of the data, or any other byte than 0xFF, fails here.
    KAVRA_TRY(cursor.expect_node_end());
    --depth;
  }
  return outer;
}

//-------------------------------------------------------------------------------------------------
// [SECTION] Tile areas
//-------------------------------------------------------------------------------------------------

// The tiles of one tile area; the cursor stands after the area's type byte.
AssetResult<void> read_tile_area(TreeCursor& cursor, KvxwMap& map, const ItemsKvx* items_kvx) {
  KAVRA_TRY_READ(base_x, cursor.read_tree_u16());
  KAVRA_TRY_READ(base_y, cursor.read_tree_u16());
  KAVRA_TRY_READ(base_z, cursor.read_tree_byte());
  while (cursor.next_raw_at_most(k_node_escape)) KAVRA_TRY(cursor.skip_attribute());

  while (cursor.next_is_node(k_node_tile) || cursor.next_is_node(k_node_house_tile)) {
    KAVRA_TRY(cursor.expect_node_start());
    KAVRA_TRY_READ(type, cursor.read_tree_byte());
    KAVRA_TRY_READ(x_offset, cursor.read_tree_byte());
    KAVRA_TRY_READ(y_offset, cursor.read_tree_byte());
    if (type == k_node_house_tile) KAVRA_TRY(cursor.read_tree_u32());  // house id, not kept

    KvxwTile tile;
    tile.x = std::uint32_t{base_x} + x_offset;
    tile.y = std::uint32_t{base_y} + y_offset;
    tile.z = base_z;
    tile.first_item = map.items.size();

    while (cursor.next_raw_at_most(k_node_escape)) {
      KAVRA_TRY_READ(prop, cursor.read_tree_byte());
      if (prop == k_prop_tile_item) {
        KAVRA_TRY_READ(id, cursor.read_tree_u16());
        if (!tile.ground) {
          tile.ground = id;
        } else {
          map.items.push_back(KvxwItem{std::nullopt, std::nullopt, id});
        }
      } else {
        KAVRA_TRY(cursor.read_node_props(prop));
      }
    }
    while (cursor.next_is_node(k_node_item)) {
      auto item = read_item_node(cursor, items_kvx);
      if (!item) return std::unexpected(std::move(item.error()));
      map.items.push_back(*item);
    }
    KAVRA_TRY(cursor.expect_node_end());
    tile.item_count = map.items.size() - tile.first_item;
    map.tiles.push_back(tile);
  }
  return {};
}

}  // namespace

//-------------------------------------------------------------------------------------------------
// [SECTION] The file
//-------------------------------------------------------------------------------------------------

AssetResult<KvxwMap> KvxwMap::parse_with_kvx(std::span<const std::uint8_t> bytes, const ItemsKvx* items_kvx) {
  TreeCursor cursor = TreeCursor::over_file(bytes);
  KvxwMap map;
  KAVRA_TRY(cursor.expect_node_start());
  KAVRA_TRY(cursor.read_tree_byte());  // root type, any value
  KAVRA_TRY_READ(version, cursor.read_tree_u32());
  KAVRA_TRY_READ(width, cursor.read_tree_u16());
  KAVRA_TRY_READ(height, cursor.read_tree_u16());
  KAVRA_TRY_READ(items_major, cursor.read_tree_u32());
  KAVRA_TRY_READ(items_minor, cursor.read_tree_u32());
  map.version = version;
  map.width = width;
  map.height = height;
  map.items_major = items_major;
  map.items_minor = items_minor;

  if (version == 0 && items_kvx == nullptr) {
    return std::unexpected<AssetError>(AssetError::Kvxw1RequiresItemKvx{});
  }
  // Only the oldest dialect writes subtype bytes that the table must announce.
  if (version != 0) items_kvx = nullptr;

  KAVRA_TRY(cursor.expect_node_start());
  KAVRA_TRY(cursor.read_tree_byte());  // map-data type, any value
  while (cursor.next_raw_at_most(k_node_escape)) KAVRA_TRY(cursor.skip_attribute());

  // The first child that is not a tile area ends the reading; what follows is not looked at.
  while (cursor.next_is_node(k_node_tile_area)) {
    KAVRA_TRY(cursor.expect_node_start());
    KAVRA_TRY(cursor.read_tree_byte());
    KAVRA_TRY(read_tile_area(cursor, map, items_kvx));
    KAVRA_TRY(cursor.expect_node_end());
  }
  return map;
}

AssetResult<KvxwMap> KvxwMap::load_with_kvx(const std::filesystem::path& path, const ItemsKvx* items_kvx) {
  auto bytes = read_asset_file(path);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  return parse_with_kvx(*bytes, items_kvx);
}

#undef KAVRA_TRY_READ
#undef KAVRA_TRY

}  // namespace kavra::assets
