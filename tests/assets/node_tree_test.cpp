/*
 * Checks a cursor over a byte stream in which 0xFE opens a node, 0xFF closes one and 0xFD marks
 * the next byte as data. Hand-written bytes pin down single reads and the exact offset of each
 * failure, while a writer builds the attributes and property payloads that are expected to read
 * back. Reads report trouble through the cursor's state, so the tests look at failed() and error()
 * after them.
 */
#include "assets/node_tree.hpp"

#include <gtest/gtest.h>

#include "tests/support/node_tree_writer.hpp"

namespace kavra::assets {
namespace {

using Eof = AssetError::UnexpectedEof;
using Malformed = AssetError::MalformedTree;
using Bytes = std::vector<std::uint8_t>;

TEST(TreeCursorTest, escaped_bytes_are_data) {
  const Bytes bytes = {0xFD, 0xFE, 0xFD, 0xFD, 0x01, 0xFD, 0xFF, 0x34, 0x12};
  TreeCursor cursor(bytes);
  EXPECT_EQ(cursor.read_tree_byte(), 0xFE);
  EXPECT_EQ(cursor.read_tree_byte(), 0xFD);
  // The pair is low byte first and escapes apply to each byte: 0x01, then 0xFD 0xFF, gives 0xFF01
  // from three file bytes.
  EXPECT_EQ(cursor.read_tree_u16(), 0xFF01);
  EXPECT_EQ(cursor.read_tree_u16(), 0x1234);
  EXPECT_TRUE(cursor.at_end());
}

TEST(TreeCursorTest, missing_data_fails_where_the_byte_was_missing) {
  struct Case {
    Bytes bytes;
    int read;  // 0 byte, 1 u16, 2 u32, 3 skip 3, 4 node start, 5 node end
    // Offsets count file bytes, escapes included. In 01 02 FD 03 the u32 gets three data bytes
    // from four file bytes, so the fourth is missing at offset 4.
    AssetError expected;
  };
  const Case cases[] = {
      {{}, 0, Eof{"tree byte", 0}},
      {{0xFD}, 0, Eof{"tree byte", 1}},  // a lone escape byte: the data after it is missing
      {{0x01, 0xFD}, 1, Eof{"tree byte", 2}},
      {{0x01, 0x02, 0xFD, 0x03}, 2, Eof{"tree byte", 4}},
      {{0x01, 0xFD, 0xFD}, 3, Eof{"tree byte", 3}},
      {{}, 4, Eof{"tree byte", 0}},
      {{0x00}, 4, Malformed{"node start (0xFE)", 0x00, 0}},
      {{0xFE}, 5, Malformed{"node end (0xFF)", 0xFE, 0}},
  };
  // A failed read still returns a value, and it must be 0 even when some bytes arrived, as in the
  // u16 case holding only 0x01.
  for (const Case& c : cases) {
    TreeCursor cursor(c.bytes);
    switch (c.read) {
      case 0:
        EXPECT_EQ(cursor.read_tree_byte(), 0);
        break;
      case 1:
        EXPECT_EQ(cursor.read_tree_u16(), 0);
        break;
      case 2:
        EXPECT_EQ(cursor.read_tree_u32(), 0u);
        break;
      case 3:
        cursor.skip_tree_bytes(3);
        break;
      case 4:
        cursor.expect_node_start();
        break;
      default:
        cursor.expect_node_end();
        break;
    }
    ASSERT_TRUE(cursor.failed()) << c.expected.debug_text();
    EXPECT_EQ(cursor.error(), c.expected) << c.expected.debug_text();
    // The failure sticks: the cursor stands at the end and later reads keep the first error.
    EXPECT_TRUE(cursor.at_end());
    cursor.expect_node_start();
    EXPECT_EQ(cursor.error(), c.expected) << c.expected.debug_text();
  }
}

TEST(TreeCursorTest, attribute_length_counts_unescaped_bytes) {
  test::NodeTreeWriter writer;
  // Three of the four bytes need an escape, so they fill seven file bytes while the stored length
  // stays 4.
  const Bytes data = {0xFD, 0xFE, 0x41, 0xFF};
  writer.attribute(0xFE, data).raw({0x77});
  TreeCursor cursor = TreeCursor::over_file(writer.bytes());
  Bytes read = {0x99};  // replaced, not appended to
  EXPECT_EQ(cursor.read_attribute(read), 0xFE);
  ASSERT_FALSE(cursor.failed()) << cursor.error().debug_text();
  EXPECT_EQ(read, data);
  EXPECT_EQ(cursor.peek_raw(), 0x77);

  TreeCursor skipping = TreeCursor::over_file(writer.bytes());
  skipping.skip_attribute();
  ASSERT_FALSE(skipping.failed());
  // Skipping must step over escapes exactly as reading does, or the next field would be read from
  // the wrong place.
  EXPECT_EQ(skipping.position(), cursor.position());
}

TEST(TreeCursorTest, attribute_longer_than_the_data_fails_without_allocating_its_length) {
  const Bytes bytes = {0x01, 0xFF, 0xFF, 0x41};  // claims 65535 bytes, holds one
  TreeCursor cursor(bytes);
  Bytes read;
  cursor.read_attribute(read);
  ASSERT_TRUE(cursor.failed());
  EXPECT_EQ(cursor.error(), AssetError(Eof{"tree byte", 4}));
  // The buffer may grow only with bytes really present, so a false length cannot force a
  // 65535-byte allocation.
  EXPECT_LE(read.capacity(), bytes.size());
  TreeCursor skipping(bytes);
  skipping.skip_attribute();
  ASSERT_TRUE(skipping.failed());
  EXPECT_EQ(skipping.error(), AssetError(Eof{"tree byte", 4}));
}

TEST(TreeCursorTest, property_payloads_by_type) {
  struct Case {
    std::uint8_t type;
    std::size_t fixed;  // 0: length-prefixed
  };
  // Types outside 0x03 to 0x21 are expected to be length-prefixed as well.
  const Case cases[] = {{0x03, 4}, {0x04, 2}, {0x05, 2}, {0x06, 0}, {0x07, 0}, {0x08, 5}, {0x09, 2}, {0x0A, 2},
                        {0x0B, 0}, {0x0C, 1}, {0x0D, 0}, {0x0E, 1}, {0x0F, 1}, {0x10, 4}, {0x11, 1}, {0x12, 4},
                        {0x13, 0}, {0x14, 4}, {0x15, 4}, {0x16, 2}, {0x17, 0}, {0x18, 0}, {0x19, 0}, {0x1A, 0},
                        {0x1B, 4}, {0x1C, 4}, {0x1D, 4}, {0x1E, 4}, {0x1F, 4}, {0x20, 1}, {0x21, 1}, {0x00, 0},
                        {0x01, 0}, {0x02, 0}, {0x22, 0}, {0xFF, 0}};
  for (const Case& c : cases) {
    test::NodeTreeWriter writer;
    if (c.fixed != 0) {
      for (std::size_t i = 0; i < c.fixed; ++i) writer.u8(0xFE);  // escaped: 2 file bytes each
    } else {
      // The length 3 counts data bytes; with 0xFD escaped, the payload takes four file bytes after
      // the two of the length.
      writer.u16(3).u8(1).u8(0xFD).u8(3);
    }
    // An end marker for the payload: reading one byte too few or too many leaves the cursor off
    // 0xEE.
    writer.raw({0xEE});
    TreeCursor cursor = TreeCursor::over_file(writer.bytes());
    cursor.read_node_props(c.type);
    // The cast prints the type as a number; a std::uint8_t would be streamed as a character.
    ASSERT_FALSE(cursor.failed()) << int{c.type};
    EXPECT_EQ(cursor.peek_raw(), 0xEE) << int{c.type};
  }
}

}  // namespace
}  // namespace kavra::assets
