/*
 * Checks who owns sprite ids and how long they stay valid: runs handed out by a pool, ids held by
 * a copied table, and ids compared between types. Expected values are kept in separate vectors, so
 * a run that moved or was overwritten shows up as a difference. The last test covers prefaulting,
 * which must leave memory contents unchanged.
 */
#include "assets/sprite_id_pool.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/prefault.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::assets {
namespace {

// Ids count up from first and wrap past 65535 to 0 through the cast.
std::vector<std::uint16_t> numbered(std::size_t count, std::uint16_t first) {
  std::vector<std::uint16_t> ids(count);
  for (std::size_t i = 0; i < count; ++i) ids[i] = static_cast<std::uint16_t>(first + i);
  return ids;
}

TEST(SpriteIdPoolTest, runs_keep_their_place_and_ids_while_the_pool_grows) {
  struct Run {
    std::span<const std::uint16_t> stored;
    std::vector<std::uint16_t> expected;
  };
  SpriteIdPool pool;
  pool.reserve(100);  // far less than what follows: later runs need blocks of their own
  std::vector<Run> runs;
  // Small runs, one empty, and one larger than any block the pool makes unasked.
  const std::size_t sizes[] = {1, 0, 24, 99, 3, 5000, 7, 4096, 1, 20000, 2};
  std::uint16_t first = 1;
  for (const std::size_t size : sizes) {
    std::vector<std::uint16_t> ids = numbered(size, first);
    // Braced initializers run left to right, so the pool stores the ids before the vector is moved
    // into expected.
    runs.push_back({pool.store(ids), std::move(ids)});
    // Starts of 1, 8, 15 and so on make neighbouring runs differ at the same index, so mixed-up
    // runs are noticed.
    first = static_cast<std::uint16_t>(first + 7);
  }
  // Unlike store, this hands out a writable run that the caller fills afterwards.
  const std::span<std::uint16_t> written = pool.allocate(3);
  written[0] = 40;
  written[1] = 41;
  written[2] = 42;
  runs.push_back({written, {40, 41, 42}});

  // Comparing only after the last allocation shows that growth left the earlier spans valid.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    EXPECT_TRUE(std::ranges::equal(runs[i].stored, runs[i].expected)) << "run " << i;
  }
}

TEST(SpriteIdPoolTest, a_copied_table_keeps_its_ids_after_the_original_is_gone) {
  test::DatWriter writer(core::ClientVersion::Kavra772);
  writer.add_item(test::simple_record({}, 5)).add(ThingCategory::Outfit, test::simple_record({}, 9));
  // Declared outside the block so that it outlives the parsed original, which is destroyed before
  // the checks.
  std::optional<DatFile> copy;
  {
    auto original = parse_dat(writer.bytes(), core::ClientVersion::Kavra772);
    ASSERT_TRUE(original) << original.error().debug_text();
    copy = *original;
    // A type added to the copy afterwards gets a run of its own without moving the others.
    ThingType added;
    copy->set_sprite_ids(added, {6, 7});
    copy->items.push_back(added);
  }
  ASSERT_EQ(copy->items.size(), 2u);
  EXPECT_EQ(test::sprite_id_list(copy->items[0]), std::vector<std::uint16_t>{5});
  EXPECT_EQ(test::sprite_id_list(copy->items[1]), (std::vector<std::uint16_t>{6, 7}));
  EXPECT_EQ(test::sprite_id_list(copy->outfits[0]), std::vector<std::uint16_t>{9});
}

TEST(SpriteIdPoolTest, types_compare_their_ids_by_content_not_by_where_they_are) {
  ThingType a;
  ThingType b;
  test::set_sprite_ids(a, {1, 2, 3});
  test::set_sprite_ids(b, {1, 2, 3});
  // Confirms that the two lists sit at different addresses; otherwise the equality below would
  // prove nothing about content.
  EXPECT_NE(a.sprite_ids().data(), b.sprite_ids().data());
  EXPECT_EQ(a, b);
  test::set_sprite_id(b, 2, 4);
  EXPECT_NE(a, b);
}

TEST(PrefaultTest, leaves_the_bytes_as_they_were) {
  // Large enough for whole pages inside, started off a page boundary.
  std::vector<std::uint8_t> bytes(1 << 20);
  // Neighbouring bytes differ and only one in 256 is zero (i = 231 gives 7168, or 28 * 256), so
  // stray writes are likely to show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  // Covers offset 13 up to 87 bytes before the end, leaving bytes outside the range on both sides
  // to be checked too.
  prefault_for_write(bytes.data() + 13, bytes.size() - 100);
  // A zero length must change nothing.
  prefault_for_write(bytes.data(), 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    ASSERT_EQ(bytes[i], static_cast<std::uint8_t>(i * 31 + 7)) << i;
  }
}

}  // namespace
}  // namespace kavra::assets
