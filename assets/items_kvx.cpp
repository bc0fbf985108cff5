#include "assets/items_kvx.hpp"

#include <string_view>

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

#define KAVRA_TRY(expr)                                                       \
  do {                                                                        \
    auto try_result_ = (expr);                                                \
    if (!try_result_) return std::unexpected(std::move(try_result_.error())); \
  } while (false)

std::uint16_t u16_at_start(const std::vector<std::uint8_t>& data) {
  return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

// One item node; the cursor stands on its 0xFE. Adds the entry to the table when it has a
// server id.
AssetResult<void> read_item_node(TreeCursor& cursor, ItemsKvx& table) {
  KAVRA_TRY(cursor.expect_node_start());
  auto group = cursor.read_tree_byte();
  if (!group) return std::unexpected(std::move(group.error()));
  auto flags = cursor.read_tree_u32();
  if (!flags) return std::unexpected(std::move(flags.error()));

  ItemTypeEntry entry;
  entry.group = *group;
  entry.always_on_top = (*flags & k_flag_always_on_top) != 0;
  entry.stackable = (*flags & k_flag_stackable) != 0;

  while (!cursor.at_end() && *cursor.peek_raw() != k_node_start && *cursor.peek_raw() != k_node_end) {
    auto attribute = cursor.read_attribute();
    if (!attribute) return std::unexpected(std::move(attribute.error()));
    const std::vector<std::uint8_t>& data = attribute->data;
    switch (attribute->type) {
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
  KAVRA_TRY(cursor.expect_node_end());

  if (entry.server_id == 0) return {};  // dropped whole, its client id included
  if (entry.client_id != 0) {
    insert_top_order(table.by_client_id, entry.client_id, entry.always_on_top ? 1 : 0, entry.top_order);
  }
  const std::uint16_t server_id = entry.server_id;
  table.by_server_id.insert_or_assign(server_id, std::move(entry));
  return {};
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
  KAVRA_TRY(cursor.expect_node_start());
  KAVRA_TRY(cursor.read_tree_byte());  // root type, any value
  KAVRA_TRY(cursor.skip_tree_bytes(4));

  ItemsKvx table;
  const auto next = cursor.peek_raw();
  if (next != k_node_start && next != k_node_end) {
    // At most one root attribute, whatever its type; its data starts with the version.
    auto attribute = cursor.read_attribute();
    if (!attribute) return std::unexpected(std::move(attribute.error()));
    ByteCursor data(attribute->data);
    auto major = data.read_u32();
    if (!major) return std::unexpected(std::move(major.error()));
    auto minor = data.read_u32();
    if (!minor) return std::unexpected(std::move(minor.error()));
    auto build = data.read_u32();
    if (!build) return std::unexpected(std::move(build.error()));
    table.major_version = *major;
    table.minor_version = *minor;
    table.build_number = *build;
  }

  while (cursor.peek_raw() == k_node_start) {
    KAVRA_TRY(read_item_node(cursor, table));
  }
  // A second root attribute, or any other byte, fails here.
  KAVRA_TRY(cursor.expect_node_end());
  return table;
}

#undef KAVRA_TRY

}  // namespace kavra::assets
