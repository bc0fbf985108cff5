#pragma once
// The item-type file (items.kvx): for every server item id, the client item id that draws it
// and how it stacks on a tile. A node tree (see node_tree.hpp): a root with an optional version
// attribute, then one childless node per item type.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "assets/asset_error.hpp"

namespace kavra::assets {

// Item groups the readers look at (the item node's type byte).
inline constexpr std::uint8_t k_item_group_ground = 1;
inline constexpr std::uint8_t k_item_group_splash = 11;
inline constexpr std::uint8_t k_item_group_fluid = 12;

struct ItemTypeEntry {
  std::optional<std::string> name;  // UTF-8; invalid sequences became U+FFFD
  std::uint16_t server_id = 0;
  std::uint16_t client_id = 0;  // 0 when the node had none
  bool always_on_top = false;   // bit 13 of the node's flags
  bool stackable = false;       // bit 7 of the node's flags
  std::uint8_t group = 0;
  std::uint8_t top_order = 0;
  friend bool operator==(const ItemTypeEntry&, const ItemTypeEntry&) = default;
};

// How a client item stacks: always-on-top (0 or 1) and its order among those.
struct ItemTopOrder {
  std::uint8_t always_on_top = 0;
  std::uint8_t top_order = 0;
  friend bool operator==(const ItemTopOrder&, const ItemTopOrder&) = default;
};

using TopOrderTable = std::unordered_map<std::uint16_t, ItemTopOrder>;

struct ItemsKvx {
  std::unordered_map<std::uint16_t, ItemTypeEntry> by_server_id;
  TopOrderTable by_client_id;
  std::uint32_t major_version = 0;  // all three 0 when the root has no version attribute
  std::uint32_t minor_version = 0;
  std::uint32_t build_number = 0;

  // (0, 0) for an unknown client id.
  ItemTopOrder top_order_of(std::uint16_t client_id) const noexcept;
  // The client id of a server id's entry (possibly 0); nothing when there is no entry.
  std::optional<std::uint16_t> client_id_of(std::uint16_t server_id) const noexcept;
  // Whether a map of the oldest dialect writes a subtype byte after this server id: a known
  // entry that is stackable or in the splash or fluid-container group.
  bool has_subtype_byte(std::uint16_t server_id) const noexcept;

  friend bool operator==(const ItemsKvx&, const ItemsKvx&) = default;
};

// Inserts the pair under the client id, or overwrites an existing entry.
void insert_top_order(TopOrderTable& table, std::uint16_t client_id, std::uint8_t always_on_top,
                      std::uint8_t top_order);

// Reads the whole file. Unknown, over-long and too-short item attributes are not errors.
AssetResult<ItemsKvx> parse_items_kvx(std::span<const std::uint8_t> bytes);

}  // namespace kavra::assets
