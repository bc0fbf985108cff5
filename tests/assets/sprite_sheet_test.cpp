#include "assets/sprite_sheet.hpp"

#include <gtest/gtest.h>

#include "tests/support/spr_writer.hpp"

namespace kavra::assets {
namespace {

using test::Rgb;
using test::SpriteRun;
using test::SprWriter;
using Eof = AssetError::UnexpectedEof;

SpriteSheet parse_sheet_ok(std::vector<std::uint8_t> bytes) {
  auto sheet = parse_spr(std::move(bytes));
  EXPECT_TRUE(sheet) << sheet.error().debug_text();
  return sheet ? std::move(*sheet) : SpriteSheet{};
}

std::vector<Rgb> colour_run(std::size_t count) {
  std::vector<Rgb> pixels;
  for (std::size_t i = 0; i < count; ++i) {
    pixels.push_back(Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7});
  }
  return pixels;
}

bool all_clear(const SpritePixels& pixels) {
  for (std::uint8_t b : pixels) {
    if (b != 0) return false;
  }
  return true;
}

std::size_t coloured_pixels(const SpritePixels& pixels) {
  std::size_t n = 0;
  for (std::size_t p = 0; p < k_sprite_pixels; ++p) n += pixels[4 * p + 3] == 255;
  return n;
}

TEST(ParseSprTest, header_and_table_failures) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    AssetError expected;
  };
  const Case cases[] = {
      {{}, Eof{"u32", 0}},
      {{1, 2, 3}, Eof{"u32", 0}},
      {{1, 2, 3, 4}, Eof{"u16", 4}},
      {{1, 2, 3, 4, 1}, Eof{"u16", 4}},
      // N = 3 but only two offsets: the third is missing at 6 + 4 * 2.
      {{1, 2, 3, 4, /*N*/ 3, 0, /*1*/ 0, 0, 0, 0, /*2*/ 0, 0, 0, 0, /*3, partial*/ 9}, Eof{"u32", 14}},
  };
  for (const Case& c : cases) {
    auto sheet = parse_spr(c.bytes);
    ASSERT_FALSE(sheet);
    EXPECT_EQ(sheet.error(), c.expected);
  }
}

TEST(ParseSprTest, six_byte_file_is_an_empty_sheet) {
  const SpriteSheet sheet = parse_sheet_ok({0x78, 0x56, 0x34, 0x12, 0, 0});
  EXPECT_EQ(sheet.signature, 0x12345678u);
  EXPECT_EQ(sheet.sprite_count(), 0u);
  EXPECT_EQ(sheet.data.size(), 6u);
  auto decoded = sheet.decode_sprite(1);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error(), AssetError(AssetError::SpriteOutOfRange{1, 0}));
  // Id 0 never fails.
  ASSERT_TRUE(sheet.decode_sprite(0));
  EXPECT_TRUE(all_clear(*sheet.decode_sprite(0)));
}

TEST(DecodeSpriteTest, picture_round_trips_through_runs) {
  SpritePixels picture{};
  for (std::size_t p = 0; p < k_sprite_pixels; ++p) {
    if ((p * 7) % 5 < 2) continue;  // leave a pattern of transparent gaps
    picture[4 * p] = static_cast<std::uint8_t>(p);
    picture[4 * p + 1] = static_cast<std::uint8_t>(p >> 2);
    picture[4 * p + 2] = 0x40;
    picture[4 * p + 3] = 255;
  }
  SprWriter writer;
  const std::uint16_t id = writer.add_pixels(picture);
  const SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  auto decoded = sheet.decode_sprite(id);
  ASSERT_TRUE(decoded) << decoded.error().debug_text();
  EXPECT_EQ(*decoded, picture);
}

TEST(DecodeSpriteTest, empty_sprites_are_transparent) {
  SprWriter writer;
  const std::uint16_t empty_offset = writer.add_empty();
  const std::uint16_t zero_runs = writer.add_data({1, 2, 3, /*S*/ 0, 0});
  const SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  for (std::uint16_t id : {std::uint16_t{0}, empty_offset, zero_runs}) {
    auto decoded = sheet.decode_sprite(id);
    ASSERT_TRUE(decoded) << id;
    EXPECT_TRUE(all_clear(*decoded)) << id;
  }
}

TEST(DecodeSpriteTest, runs_past_the_last_pixel_are_clipped) {
  struct Case {
    const char* name;
    std::vector<SpriteRun> runs;
    std::size_t expected_coloured;
  };
  const Case cases[] = {
      {"1500 coloured from the first pixel fill the sprite", {{0, colour_run(1500)}}, 1024},
      {"1500 transparent end the decoding", {{1500, colour_run(4)}}, 0},
      {"a run crossing the end is cut there", {{1000, colour_run(100)}}, 24},
      {"later runs after the sprite is full are not read", {{0, colour_run(1024)}, {0, colour_run(3)}}, 1024},
  };
  for (const Case& c : cases) {
    SprWriter writer;
    writer.add_runs(c.runs);
    const SpriteSheet sheet = parse_sheet_ok(writer.bytes());
    auto decoded = sheet.decode_sprite(1);
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().debug_text();
    EXPECT_EQ(coloured_pixels(*decoded), c.expected_coloured) << c.name;
    EXPECT_EQ(*decoded, test::pixels_from_runs(c.runs)) << c.name;
  }
}

TEST(DecodeSpriteTest, transparent_count_alone_past_the_end_does_not_read_the_coloured_count) {
  SprWriter writer;
  // S claims 4 bytes but only T is present, and T alone passes pixel 1023.
  writer.add_data({0, 0, 0, /*S*/ 4, 0, /*T*/ 0x00, 0x04});
  const SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  auto decoded = sheet.decode_sprite(1);
  ASSERT_TRUE(decoded) << decoded.error().debug_text();
  EXPECT_TRUE(all_clear(*decoded));
}

TEST(DecodeSpriteTest, decoding_stops_at_the_end_of_the_run_bytes) {
  // S covers only the first run; the second run's bytes are in the file but are not drawn.
  const std::vector<std::uint8_t> first = {/*T*/ 2, 0, /*C*/ 1, 0, 9, 8, 7};
  std::vector<std::uint8_t> block = {0, 0, 0, static_cast<std::uint8_t>(first.size()), 0};
  block.insert(block.end(), first.begin(), first.end());
  block.insert(block.end(), {/*T*/ 0, 0, /*C*/ 1, 0, 1, 1, 1});
  SprWriter writer;
  writer.add_data(block);
  auto decoded = parse_sheet_ok(writer.bytes()).decode_sprite(1);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(coloured_pixels(*decoded), 1u);
  EXPECT_EQ((*decoded)[4 * 2], 9);
}

TEST(DecodeSpriteTest, data_cut_short_fails_at_the_missing_read) {
  SprWriter probe;
  probe.add_runs({{3, colour_run(5)}, {2, colour_run(4)}});
  const std::uint32_t off = probe.data_offset(1);
  const std::vector<std::uint8_t> whole = probe.bytes();
  // The second run's coloured pixels begin at off + 5 (header) + 4 + 15 (first run) + 4.
  const std::size_t second_run = off + 5 + 4 + 15;
  struct Case {
    const char* name;
    std::size_t cut_at;  // the file keeps bytes [0, cut_at)
    AssetError expected;
  };
  const Case cases[] = {
      {"colour key", off + 2, Eof{"skip", off}},
      {"run byte count", off + 4, Eof{"u16", off + 3}},
      {"transparent count", second_run + 1, Eof{"u16", second_run}},
      {"coloured count", second_run + 3, Eof{"u16", second_run + 2}},
      {"short last run", whole.size() - 1, Eof{"raw bytes", second_run + 4}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.cut_at));
    const SpriteSheet sheet = parse_sheet_ok(bytes);
    auto decoded = sheet.decode_sprite(1);
    ASSERT_FALSE(decoded) << c.name;
    EXPECT_EQ(decoded.error(), c.expected) << c.name;
  }
}

TEST(DecodeSpriteTest, offsets_outside_the_file_fail_instead_of_reading_past_it) {
  SprWriter writer;
  writer.add_offset(0xFFFFFFF0u);
  writer.add_offset(7);  // inside the table: the "runs" are table bytes, cut by the file's end
  const SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  auto far = sheet.decode_sprite(1);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error(), AssetError(Eof{"skip", 0xFFFFFFF0u}));
  EXPECT_FALSE(sheet.decode_sprite(2));
}

TEST(AppendSpritesTest, appended_blocks_follow_the_file_sprites) {
  SprWriter writer;
  for (int i = 0; i < 100; ++i) writer.add_empty();
  SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  SpritePixels a{};
  SpritePixels b{};
  a[0] = 1;
  b[4095] = 2;
  auto first = sheet.append_sprites({a, b});
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, 101);
  EXPECT_EQ(sheet.sprite_count(), 102u);
  EXPECT_EQ(sheet.decode_sprite(101), a);
  EXPECT_EQ(sheet.decode_sprite(102), b);
  auto past = sheet.decode_sprite(103);
  ASSERT_FALSE(past);
  EXPECT_EQ(past.error(), AssetError(AssetError::SpriteOutOfRange{103, 102}));
}

TEST(AppendSpritesTest, last_id_may_not_pass_65534) {
  struct Case {
    std::size_t file_sprites;
    std::size_t blocks;
    AssetResult<std::uint16_t> expected;
  };
  const Case cases[] = {
      {65530, 10, std::unexpected(AssetError(AssetError::SpriteOutOfRange{65535, 65540}))},
      {65530, 4, 65531},
      {65533, 0, 65534},  // no blocks: the next free id must still fit
      {65534, 0, std::unexpected(AssetError(AssetError::SpriteOutOfRange{65535, 65535}))},
      {65535, 1, std::unexpected(AssetError(AssetError::SpriteOutOfRange{65535, 65536}))},
  };
  for (const Case& c : cases) {
    SpriteSheet sheet;
    sheet.offsets.resize(c.file_sprites);
    const std::size_t before = sheet.sprite_count();
    EXPECT_EQ(sheet.append_sprites(std::vector<SpritePixels>(c.blocks)), c.expected)
        << c.file_sprites << " + " << c.blocks;
    EXPECT_EQ(sheet.sprite_count(), before + (c.expected ? c.blocks : 0));
  }
}

TEST(HiResTest, side_follows_the_byte_length_and_ids_are_sorted) {
  SpriteSheet sheet;
  EXPECT_EQ(sheet.hi_res_size(5), std::nullopt);
  EXPECT_EQ(sheet.hi_res_image(5), std::nullopt);
  struct Case {
    std::uint16_t id;
    std::size_t bytes;
    std::uint32_t side;
  };
  const Case cases[] = {{9, 16384, 64}, {3, 65536, 128}, {700, 262144, 256}, {5, 1000, 64}};
  for (const Case& c : cases) sheet.set_hi_res_image(c.id, std::vector<std::uint8_t>(c.bytes, 1));
  for (const Case& c : cases) {
    EXPECT_EQ(sheet.hi_res_size(c.id), c.side) << c.id;
    ASSERT_TRUE(sheet.hi_res_image(c.id));
    EXPECT_EQ(sheet.hi_res_image(c.id)->size(), c.bytes);
  }
  EXPECT_EQ(sheet.hi_res_ids(), (std::vector<std::uint16_t>{3, 5, 9, 700}));
  sheet.set_hi_res_image(9, std::vector<std::uint8_t>(65536, 2));
  EXPECT_EQ(sheet.hi_res_size(9), 128u);
  EXPECT_EQ(sheet.hi_res_ids().size(), 4u);
}

}  // namespace
}  // namespace kavra::assets
