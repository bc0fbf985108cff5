#pragma once
// Writes item-type files (items.kvx) for tests and benchmarks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/node_tree_writer.hpp"

namespace kavra::test {

// One item node. Attributes are written only when set, in the order server id, client id,
// name, top order, then `extra`.
struct KvxItem {
  std::uint8_t group = 0;
  bool stackable = false;      // flags bit 7
  bool always_on_top = false;  // flags bit 13
  std::uint32_t other_flags = 0;
  std::optional<std::uint16_t> server_id;
  std::optional<std::uint16_t> client_id;
  std::optional<std::string> name;  // bytes as given, valid UTF-8 or not
  std::optional<std::uint8_t> top_order;
  struct Attribute {
    std::uint8_t type;
    std::vector<std::uint8_t> data;
  };
  std::vector<Attribute> extra;
};

// The common case: a server id drawn by a client id.
KvxItem kvx_item(std::uint16_t server_id, std::uint16_t client_id, std::uint8_t group = 0);

// Writes a node of one item into a tree (the cursor stands inside the root).
void write_kvx_item(NodeTreeWriter& tree, const KvxItem& item);

class KvxWriter {
 public:
  // Without a version the root has no attribute (version 0.0.0).
  KvxWriter& version(std::uint32_t major, std::uint32_t minor, std::uint32_t build);
  // A root attribute with exactly these data bytes instead.
  KvxWriter& root_attribute(std::uint8_t type, std::vector<std::uint8_t> data);
  KvxWriter& add(KvxItem item);

  std::vector<std::uint8_t> bytes() const;

 private:
  std::optional<KvxItem::Attribute> root_attribute_;
  std::vector<KvxItem> items_;
};

}  // namespace kavra::test
