/*
 * Serialises item types into a node tree for tests. KvxWriter only collects the root attribute and
 * the items; bytes() replays them into a new tree each time, in the order they were added, so it
 * can be called repeatedly.
 */
#include "tests/support/kvx_writer.hpp"

#include "core/le_bytes.hpp"

namespace kavra::test {
namespace {

std::vector<std::uint8_t> le16(std::uint16_t v) {
  std::vector<std::uint8_t> out;
  core::append_le16(out, v);
  return out;
}

}  // namespace

KvxItem kvx_item(std::uint16_t server_id, std::uint16_t client_id, std::uint8_t group) {
  KvxItem item;
  item.group = group;
  item.server_id = server_id;
  item.client_id = client_id;
  return item;
}

void write_kvx_item(NodeTreeWriter& tree, const KvxItem& item) {
  // The named flags are added to other_flags and never clear a bit there. Both set give 0x80 +
  // 0x2000 = 0x2080.
  std::uint32_t flags = item.other_flags;
  if (item.stackable) flags |= 1u << 7;
  if (item.always_on_top) flags |= 1u << 13;
  tree.start_node(item.group).u32(flags);
  if (item.server_id) tree.attribute(0x10, le16(*item.server_id));
  if (item.client_id) tree.attribute(0x11, le16(*item.client_id));
  if (item.name) tree.attribute(0x12, *item.name);
  if (item.top_order) tree.attribute(0x2B, std::vector<std::uint8_t>{*item.top_order});
  for (const auto& a : item.extra) tree.attribute(a.type, a.data);
  tree.end_node();
}

KvxWriter& KvxWriter::version(std::uint32_t major, std::uint32_t minor, std::uint32_t build) {
  std::vector<std::uint8_t> data;
  // Three little-endian 32-bit numbers make 12 bytes of data.
  for (const std::uint32_t v : {major, minor, build}) core::append_le32(data, v);
  return root_attribute(0x01, std::move(data));
}

KvxWriter& KvxWriter::root_attribute(std::uint8_t type, std::vector<std::uint8_t> data) {
  // There is one slot, shared with version(), so the last call of either wins.
  root_attribute_ = KvxItem::Attribute{type, std::move(data)};
  return *this;
}

KvxWriter& KvxWriter::add(KvxItem item) {
  items_.push_back(std::move(item));
  return *this;
}

std::vector<std::uint8_t> KvxWriter::bytes() const {
  NodeTreeWriter tree;
  tree.start_node(0).u32(0);
  if (root_attribute_) tree.attribute(root_attribute_->type, root_attribute_->data);
  for (const KvxItem& item : items_) write_kvx_item(tree, item);
  tree.end_node();
  return tree.take();
}

}  // namespace kavra::test
