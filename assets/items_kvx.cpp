#include "assets/items_kvx.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "assets/byte_cursor.hpp"
#include "assets/node_tree.hpp"
#include "core/text.hpp"

namespace kavra::assets {
namespace {

constexpr std::uint8_t k_attr_server_id = 0x10;
constexpr std::uint8_t k_attr_client_id = 0x11;
constexpr std::uint8_t k_attr_name = 0x12;
constexpr std::uint8_t k_attr_top_order = 0x2B;
constexpr std::uint32_t k_flag_stackable = 1u << 7;
constexpr std::uint32_t k_flag_always_on_top = 1u << 13;

// The fewest file bytes an item node that is kept takes: 0xFE, group, flags, a server-id
// attribute and 0xFF.
constexpr std::size_t k_min_kept_node_bytes = 12;

std::uint16_t u16_at_start(const std::vector<std::uint8_t>& data) {
  return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

// One item node; the cursor stands on its 0xFE. Adds the entry to the table when it has a
// server id. `data` is scratch for the attributes.
void read_item_node(TreeCursor& cursor, ItemsKvx& table, std::vector<std::uint8_t>& data) {
  cursor.expect_node_start();
  const std::uint8_t group = cursor.read_tree_byte();
  const std::uint32_t flags = cursor.read_tree_u32();

  ItemTypeEntry entry;
  entry.group = group;
  entry.always_on_top = (flags & k_flag_always_on_top) != 0;
  entry.stackable = (flags & k_flag_stackable) != 0;

  while (!cursor.at_end() && *cursor.peek_raw() != k_node_start && *cursor.peek_raw() != k_node_end) {
    switch (cursor.read_attribute(data)) {
      case k_attr_server_id:
        if (data.size() >= 2) entry.server_id = u16_at_start(data);
        break;
      case k_attr_client_id:
        if (data.size() >= 2) entry.client_id = u16_at_start(data);
        break;
      case k_attr_name:
        entry.name = core::utf8_lossy(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        break;
      case k_attr_top_order:
        if (!data.empty()) entry.top_order = data[0];
        break;
      default:
        break;
    }
  }
  // Item nodes have no children: a child's 0xFE fails here, and so does the end of the data.
  cursor.expect_node_end();

  if (cursor.failed() || entry.server_id == 0) return;  // dropped whole, its client id included
  if (entry.client_id != 0) {
    insert_top_order(table.by_client_id, entry.client_id, entry.always_on_top ? 1 : 0, entry.top_order);
  }
  const std::uint16_t server_id = entry.server_id;
  table.by_server_id.insert_or_assign(server_id, std::move(entry));
}

}  // namespace

ItemTopOrder ItemsKvx::top_order_of(std::uint16_t client_id) const noexcept {
  const auto found = by_client_id.find(client_id);
  return found == by_client_id.end() ? ItemTopOrder{} : found->second;
}

std::optional<std::uint16_t> ItemsKvx::client_id_of(std::uint16_t server_id) const noexcept {
  const auto found = by_server_id.find(server_id);
  if (found == by_server_id.end()) return std::nullopt;
  return found->second.client_id;
}

bool ItemsKvx::has_subtype_byte(std::uint16_t server_id) const noexcept {
  const auto found = by_server_id.find(server_id);
  if (found == by_server_id.end()) return false;
  const ItemTypeEntry& e = found->second;
  return e.stackable || e.group == k_item_group_splash || e.group == k_item_group_fluid;
}

void insert_top_order(TopOrderTable& table, std::uint16_t client_id, std::uint8_t always_on_top,
                      std::uint8_t top_order) {
  table.insert_or_assign(client_id, ItemTopOrder{always_on_top, top_order});
}

AssetResult<ItemsKvx> parse_items_kvx(std::span<const std::uint8_t> bytes) {
  TreeCursor cursor = TreeCursor::over_file(bytes);
  cursor.expect_node_start();
  cursor.read_tree_byte();  // root type, any value
  cursor.skip_tree_bytes(4);
  if (cursor.failed()) return std::unexpected(cursor.error());

  ItemsKvx table;
  std::vector<std::uint8_t> data;
  const auto next = cursor.peek_raw();
  if (next != k_node_start && next != k_node_end) {
    // At most one root attribute, whatever its type; its data starts with the version.
    cursor.read_attribute(data);
    if (cursor.failed()) return std::unexpected(cursor.error());
    ByteCursor version(data);
    auto major = version.read_u32();
    if (!major) return std::unexpected(std::move(major.error()));
    auto minor = version.read_u32();
    if (!minor) return std::unexpected(std::move(minor.error()));
    auto build = version.read_u32();
    if (!build) return std::unexpected(std::move(build.error()));
    table.major_version = *major;
    table.minor_version = *minor;
    table.build_number = *build;
  }

  const std::size_t most_entries = std::min<std::size_t>(cursor.size() / k_min_kept_node_bytes, 65536);
  table.by_server_id.reserve(most_entries);
  table.by_client_id.reserve(most_entries);
  while (cursor.peek_raw() == k_node_start) read_item_node(cursor, table, data);
  // A second root attribute, or any other byte, fails here.
  cursor.expect_node_end();
  if (cursor.failed()) return std::unexpected(cursor.error());
  return table;
}

}  // namespace kavra::assets
