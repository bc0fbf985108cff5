/*
 * Checks a cursor that reads little-endian integers and runs of bytes, and moves its position only
 * when a read succeeds. Each failed read must name what was being read and the offset where it
 * began. The array reads are checked through both the sticky error state and the returned result.
 */
#include "assets/byte_cursor.hpp"

#include <array>
#include <optional>

#include <gtest/gtest.h>

namespace kavra::assets {
namespace {

using Eof = AssetError::UnexpectedEof;

// Reduces results of different value types to one comparable type. A read that wrongly succeeds
// gives nullopt, which then differs from the expected error.
template <class T>
std::optional<AssetError> error_of(const AssetResult<T>& result) {
  if (result) return std::nullopt;
  return result.error();
}

TEST(ByteCursorTest, reads_little_endian_and_advances) {
  const std::array<std::uint8_t, 9> bytes{0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA, 0xBB};
  ByteCursor c(bytes);
  EXPECT_EQ(c.read_u8(), 0x01);
  EXPECT_EQ(c.read_u16(), 0x1234);
  EXPECT_EQ(c.read_u32(), 0x12345678u);
  auto run = c.take(2);
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)[0], 0xAA);
  EXPECT_EQ(c.position(), 9u);
  EXPECT_EQ(c.remaining(), 0u);
}

TEST(ByteCursorTest, short_reads_fail_where_they_began_and_do_not_advance) {
  const std::array<std::uint8_t, 3> bytes{1, 2, 3};
  struct Case {
    std::size_t start;
    int read;  // 0 u8, 1 u16, 2 u32, 3 skip 2, 4 take 2
    AssetError expected;
  };
  // The last row starts at 9 in an array of 3 bytes, where an unsigned 3 - 9 would wrap to a huge
  // remainder and let the read through.
  const Case cases[] = {
      {3, 0, Eof{"u8", 3}},   {2, 1, Eof{"u16", 2}},       {0, 2, Eof{"u32", 0}},
      {2, 3, Eof{"skip", 2}}, {2, 4, Eof{"raw bytes", 2}}, {9, 1, Eof{"u16", 9}},
  };
  for (const Case& c : cases) {
    ByteCursor cursor(bytes, c.start);
    std::optional<AssetError> error;
    switch (c.read) {
      case 0:
        error = error_of(cursor.read_u8());
        break;
      case 1:
        error = error_of(cursor.read_u16());
        break;
      case 2:
        error = error_of(cursor.read_u32());
        break;
      case 3:
        error = error_of(cursor.skip(2));
        break;
      default:
        error = error_of(cursor.take(2));
        break;
    }
    EXPECT_EQ(error, c.expected);
    EXPECT_EQ(cursor.position(), c.start);
  }
}

TEST(ByteCursorTest, array_reads_fail_at_the_first_value_not_wholly_present) {
  const std::array<std::uint8_t, 7> bytes{1, 0, 2, 0, 3, 0, 4};
  // From offset 2 the values at 2 and 4 are whole, but the third has only the byte at 6. The error
  // names 6, while the position stays at 2.
  ByteCursor c(bytes, 2);
  std::array<std::uint16_t, 3> ids{};
  c.u16_array(ids);
  ASSERT_TRUE(c.failed());
  EXPECT_EQ(c.error(), AssetError(Eof{"u16", 6}));
  EXPECT_EQ(c.position(), 2u);
  EXPECT_EQ(c.u8(), 0);  // the failure sticks

  ByteCursor whole(bytes);
  whole.u16_array(ids);
  ASSERT_FALSE(whole.failed());
  EXPECT_EQ(ids, (std::array<std::uint16_t, 3>{1, 2, 3}));

  std::array<std::uint32_t, 2> words{};
  // The second u32 needs bytes 4 to 7 and the array ends at 6.
  ByteCursor c32(bytes);
  auto r32 = c32.read_u32_array(words);
  ASSERT_FALSE(r32);
  EXPECT_EQ(r32.error(), AssetError(Eof{"u32", 4}));
}

}  // namespace
}  // namespace kavra::assets
