/*
 * Checks the item table reader on byte streams built in memory, mostly with `KvxWriter`, and with
 * `NodeTreeWriter` or literal bytes where the structure itself must be wrong. Good input goes
 * through `parse_items_ok` and is then looked up by server id or client id. Bad input must give an
 * exact error, including its offset. Offsets in tree errors count from the byte after the
 * four-byte identifier, so they match the writer's `tree_offset()`.
 */
#include "assets/items_kvx.hpp"

#include <gtest/gtest.h>

#include "tests/support/kvx_writer.hpp"

namespace kavra::assets {
namespace {

using test::kvx_item;
using test::KvxItem;
using test::KvxWriter;
using Eof = AssetError::UnexpectedEof;
using Malformed = AssetError::MalformedTree;
using Bytes = std::vector<std::uint8_t>;

// On failure this records the error and returns an empty table, so the calling test carries on
// without reading a missing value.
ItemsKvx parse_items_ok(const Bytes& bytes) {
  auto table = parse_items_kvx(bytes);
  EXPECT_TRUE(table) << table.error().debug_text();
  return table ? std::move(*table) : ItemsKvx{};
}

TEST(ItemsKvxTest, framing_failures) {
  // The root as the writer makes it: FE, type, 4 unused bytes, then FF at tree offset 6.
  struct Case {
    const char* name;
    Bytes bytes;
    AssetError expected;
  };
  // The identifier's value is not checked: 1 2 3 4 and four zeros are both accepted. An Eof offset
  // is where the missing byte would have been. With the lone escape, FE 0 1 2 3 FD fills offsets 0
  // to 5, so the byte it should introduce is missing at 6.
  const Case cases[] = {
      {"nothing after the identifier", {1, 2, 3, 4}, Eof{"tree byte", 0}},
      {"shorter than the identifier", {1, 2}, Eof{"tree byte", 0}},
      {"fifth byte is not a node start", {1, 2, 3, 4, 0x41}, Malformed{"node start (0xFE)", 0x41, 0}},
      {"root cut inside its unused bytes", {0, 0, 0, 0, 0xFE, 0, 1, 2}, Eof{"tree byte", 4}},
      {"final lone escape byte", {0, 0, 0, 0, 0xFE, 0, 1, 2, 3, 0xFD}, Eof{"tree byte", 6}},
      {"root never closed", {0, 0, 0, 0, 0xFE, 0, 1, 2, 3, 4}, Eof{"tree byte", 6}},
  };
  for (const Case& c : cases) {
    auto table = parse_items_kvx(c.bytes);
    // Must stop here on success, since there would be no error to compare.
    ASSERT_FALSE(table) << c.name;
    EXPECT_EQ(table.error(), c.expected) << c.name;
  }
}

TEST(ItemsKvxTest, version_attribute) {
  // A table without the attribute is valid and reports version 0.
  EXPECT_EQ(parse_items_ok(KvxWriter().add(kvx_item(100, 200)).bytes()).major_version, 0u);
  const ItemsKvx versioned = parse_items_ok(KvxWriter().version(3, 57, 62).bytes());
  EXPECT_EQ(versioned.major_version, 3u);
  EXPECT_EQ(versioned.minor_version, 57u);
  EXPECT_EQ(versioned.build_number, 62u);

  // Data beyond the three values is ignored; the attribute's type does not matter.
  Bytes longer(16, 0);
  // The first value is little-endian, so 9 followed by zeros reads as 9.
  longer[0] = 9;
  EXPECT_EQ(parse_items_ok(KvxWriter().root_attribute(0x77, longer).bytes()).major_version, 9u);

  // Eleven bytes hold two whole values and three bytes of the third. The offset 8 counts within
  // the attribute's data, not within the tree.
  auto short_version = parse_items_kvx(KvxWriter().root_attribute(0x01, Bytes(11, 1)).bytes());
  ASSERT_FALSE(short_version);
  EXPECT_EQ(short_version.error(), AssetError(Eof{"u32", 8}));
}

TEST(ItemsKvxTest, second_root_attribute_is_not_a_node) {
  test::NodeTreeWriter tree;
  tree.start_node(0).u32(0).attribute(1, Bytes(12, 0));
  // Taken before the attribute is written, so it points at the type byte 0x22, which stands where
  // the root's end or a child is due.
  const std::size_t second = tree.tree_offset();
  tree.attribute(0x22, Bytes{1}).end_node();
  auto table = parse_items_kvx(tree.bytes());
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), AssetError(Malformed{"node end (0xFF)", 0x22, second}));
}

TEST(ItemsKvxTest, entries_and_queries) {
  KvxItem ground = kvx_item(100, 400, 1);
  ground.name = "grass";
  KvxItem torch = kvx_item(2050, 2925);
  torch.always_on_top = true;
  torch.stackable = true;
  torch.other_flags = 0xFFFF5F7F;  // every other bit set: not kept
  torch.top_order = 2;
  torch.extra = {{0x2C, {1, 2, 3}}, {0x13, {}}};
  const ItemsKvx table = parse_items_ok(KvxWriter().version(1, 2, 3).add(ground).add(torch).bytes());

  ASSERT_EQ(table.by_server_id.size(), 2u);
  // Name, server id, client id, the two flags, group and top order. The absent name stays nullopt,
  // and the two extra attributes leave no trace.
  const ItemTypeEntry expected_torch{std::nullopt, 2050, 2925, true, true, 0, 2};
  EXPECT_EQ(table.by_server_id.at(2050), expected_torch);
  EXPECT_EQ(table.by_server_id.at(100).name, "grass");
  EXPECT_EQ(table.by_server_id.at(100).group, 1);
  // Looked up by client id, unlike `client_id_of`. The pair is the always-on-top flag as 0 or 1,
  // then the order.
  EXPECT_EQ(table.top_order_of(2925), (ItemTopOrder{1, 2}));
  EXPECT_EQ(table.top_order_of(400), (ItemTopOrder{0, 0}));
  // An unknown client id gives the same zeros as a known item without an order, so the result
  // cannot tell them apart.
  EXPECT_EQ(table.top_order_of(9999), (ItemTopOrder{0, 0}));
  EXPECT_EQ(table.client_id_of(2050), 2925);
  EXPECT_EQ(table.client_id_of(2051), std::nullopt);
  EXPECT_EQ(ItemsKvx{}.top_order_of(1), (ItemTopOrder{0, 0}));
}

// Later entries replace earlier ones, separately for each of the two indexes. Of the seven items,
// 500, 502, 503 and 504 remain by server id.
TEST(ItemsKvxTest, duplicates_and_missing_ids) {
  KvxItem first = kvx_item(500, 600);
  first.top_order = 1;
  KvxItem second = kvx_item(500, 601);       // same server id: this one wins
  KvxItem same_client = kvx_item(502, 600);  // same client id: this pair wins
  same_client.always_on_top = true;
  same_client.top_order = 3;
  KvxItem no_client;  // kept for its server id, adds no pair
  no_client.server_id = 503;
  KvxItem no_server;  // dropped whole, client id included
  no_server.client_id = 700;
  no_server.always_on_top = true;
  KvxItem short_server = kvx_item(0, 701);  // a one-byte server id attribute is ignored
  // Removes the full server id, so that the one-byte attribute below is the only one written.
  short_server.server_id.reset();
  short_server.extra = {{0x10, {0x05}}};
  KvxItem short_client;  // a one-byte client id attribute is ignored too
  short_client.server_id = 504;
  short_client.extra = {{0x11, {0x05}}};

  const ItemsKvx table = parse_items_ok(KvxWriter()
                                            .add(first)
                                            .add(second)
                                            .add(same_client)
                                            .add(no_client)
                                            .add(no_server)
                                            .add(short_server)
                                            .add(short_client)
                                            .bytes());
  EXPECT_EQ(table.client_id_of(500), 601);
  EXPECT_EQ(table.top_order_of(600), (ItemTopOrder{1, 3}));
  // The item is known but has no client id, which reads as 0; nullopt is kept for unknown server
  // ids.
  EXPECT_EQ(table.client_id_of(503), 0);
  EXPECT_EQ(table.client_id_of(504), 0);
  // The 0 that stands for a missing client id must not become an entry of its own.
  EXPECT_FALSE(table.by_client_id.contains(0));
  EXPECT_FALSE(table.by_client_id.contains(700));
  EXPECT_FALSE(table.by_client_id.contains(701));
  EXPECT_FALSE(table.by_server_id.contains(0));
  EXPECT_EQ(table.by_server_id.size(), 4u);
}

TEST(ItemsKvxTest, names_decode_lossily) {
  KvxItem item = kvx_item(100, 100);
  // C3 B6 is a valid pair and stays. FF and the C3 before a space are each invalid and become one
  // replacement character apiece. A hex escape in a literal takes in every hex digit after it, so
  // the text that follows one must not start with such a digit.
  item.name = std::string("sw\xC3\xB6rd \xFF\xC3 end");
  const ItemsKvx table = parse_items_ok(KvxWriter().add(item).bytes());
  EXPECT_EQ(table.by_server_id.at(100).name, "sw\xC3\xB6rd \xEF\xBF\xBD\xEF\xBF\xBD end");
}

TEST(ItemsKvxTest, escaped_markers_in_attribute_data_are_data) {
  // Server id 0xFEFD and client id 0xFFFE: every byte written escaped.
  const ItemsKvx table = parse_items_ok(KvxWriter().add(kvx_item(0xFEFD, 0xFFFE)).bytes());
  EXPECT_EQ(table.client_id_of(0xFEFD), 0xFFFE);
}

TEST(ItemsKvxTest, item_nodes_have_no_children) {
  test::NodeTreeWriter tree;
  tree.start_node(0).u32(0);
  tree.start_node(0).u32(0).attribute(0x10, Bytes{1, 0});
  // Where the child's start byte will stand; the reader accepts only the item's end there.
  const std::size_t child = tree.tree_offset();
  tree.start_node(0).end_node().end_node().end_node();
  auto table = parse_items_kvx(tree.bytes());
  ASSERT_FALSE(table);
  EXPECT_EQ(table.error(), AssetError(Malformed{"node end (0xFF)", 0xFE, child}));

  test::NodeTreeWriter cut;
  cut.start_node(0).u32(0).start_node(0).u32(0).attribute(0x10, Bytes{1, 0});
  // Nothing is written after this, so it is also the tree's length. Both nodes are still open.
  const std::size_t end = cut.tree_offset();
  auto truncated = parse_items_kvx(cut.bytes());
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error(), AssetError(Eof{"tree byte", end}));
}

// Being stackable or in group 11 or 12 is enough. Group 1 is not, and neither is an id missing
// from the table. The oldest map dialect depends on this answer: a wrong one would shift the
// reading of all that follows the item's id.
TEST(ItemsKvxTest, subtype_byte_items) {
  KvxItem stackable = kvx_item(1, 1);
  stackable.stackable = true;
  const ItemsKvx table = parse_items_ok(
      KvxWriter().add(stackable).add(kvx_item(2, 2, 11)).add(kvx_item(3, 3, 12)).add(kvx_item(4, 4, 1)).bytes());
  EXPECT_TRUE(table.has_subtype_byte(1));
  EXPECT_TRUE(table.has_subtype_byte(2));
  EXPECT_TRUE(table.has_subtype_byte(3));
  EXPECT_FALSE(table.has_subtype_byte(4));
  EXPECT_FALSE(table.has_subtype_byte(5));
}

// The whole pair is replaced, not merged: {1, 2} followed by {0, 3} leaves {0, 3}, with the flag
// cleared as well.
TEST(ItemsKvxTest, insert_top_order_overwrites) {
  TopOrderTable t;
  insert_top_order(t, 5, 1, 2);
  insert_top_order(t, 5, 0, 3);
  EXPECT_EQ(t.at(5), (ItemTopOrder{0, 3}));
}

}  // namespace
}  // namespace kavra::assets
