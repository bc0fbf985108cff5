/*
 * Checks how sprite sheets are parsed and how their run-coded sprites become 4-byte pixels, from
 * bytes in memory and from a file on disk. Inputs are built as bytes, then cut or given bad
 * offsets to see where reading fails. Decoding one sprite at a time from memory is first tested
 * against known pictures; later it serves as the reference that file-backed sheets and the run
 * decoder must match, picture for picture and error for error. Appended sprites and hi-res images
 * are covered in between.
 */
#include "assets/sprite_sheet.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/spr_writer.hpp"

namespace kavra::assets {
namespace {

using test::Rgb;
using test::SprFileOnDisk;
using test::SpriteRun;
using test::SprWriter;
using Eof = AssetError::UnexpectedEof;

// gtest's ASSERT macros need a function returning void, so a failed parse is recorded with EXPECT
// and the caller goes on with an empty sheet. The error is read only when the check fails.
SpriteSheet parse_sheet_ok(std::vector<std::uint8_t> bytes) {
  auto sheet = parse_spr(std::move(bytes));
  EXPECT_TRUE(sheet) << sheet.error().debug_text();
  return sheet ? std::move(*sheet) : SpriteSheet{};
}

// The index is spread over red and green, so pixel 300 is {44, 1, 7} and no colour repeats in the
// runs used here. The 7 keeps pixel 0 from looking transparent.
std::vector<Rgb> colour_run(std::size_t count) {
  std::vector<Rgb> pixels;
  for (std::size_t i = 0; i < count; ++i) {
    pixels.push_back(Rgb{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7});
  }
  return pixels;
}

// Looks at the colour bytes as well as alpha: a transparent pixel has to be four zero bytes.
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
  // The position in an error is where the failing read began, not where the bytes ran out: five
  // bytes leave half of the sprite count, and the error still says 4.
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
    const SprFileOnDisk file(c.bytes);
    auto opened = open_spr(file.path());
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.expected);
  }
}

TEST(OpenSprTest, missing_file_and_folder_are_io_errors_naming_the_path) {
  const SprFileOnDisk file(std::vector<std::uint8_t>{});
  const std::filesystem::path missing = file.path().string() + ".missing";
  const std::filesystem::path folder = file.path().parent_path();
  const std::pair<std::filesystem::path, std::errc> cases[] = {
      {missing, std::errc::no_such_file_or_directory},
      {folder, std::errc::is_a_directory},
  };
  for (const auto& [path, code] : cases) {
    auto opened = open_spr(path);
    ASSERT_FALSE(opened) << path;
    EXPECT_EQ(opened.error(), AssetError(AssetError::Io{path.string(), std::make_error_code(code)}));
  }
}

TEST(ParseSprTest, six_byte_file_is_an_empty_sheet) {
  // The signature is little-endian, so 78 56 34 12 reads as 0x12345678. The two zero bytes are the
  // sprite count, and a count of 0 needs no offset table after it.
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
    // Repeats every five pixels: gap, two coloured, gap, one coloured. Pixels 0 and 1023 are both
    // gaps, so the picture starts and ends transparent.
    if ((p * 7) % 5 < 2) continue;  // leave a pattern of transparent gaps
    picture[4 * p] = static_cast<std::uint8_t>(p);
    // Reaches 255 at pixel 1023, so it just fits the byte. Together with the low byte of p in red
    // it gives each coloured pixel its own colour.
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
  // S is 0, so no runs follow, and the nonzero colour key must not show up in the picture.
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
  // In the third case 1000 pixels are skipped, so 1024 - 1000 = 24 of the 100 coloured ones fit.
  // Clipping is no error: each case has to decode.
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

// T is 0x0400 = 1024, which already fills the sprite. Reading C before testing T would run off the
// end of the file and turn a good sprite into an error.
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
  // The run skips two pixels, so its one coloured pixel is number 2 and the red byte sits at 4 * 2
  // = 8.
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
  // Each cut leaves part of one read. With two of the three key bytes present the skip fails at
  // off, where it began; with one byte of S the error is at off + 3. A run's colours are one read,
  // so losing the last byte is reported at the run's first colour.
  const Case cases[] = {
      {"colour key", off + 2, Eof{"skip", off}},
      {"run byte count", off + 4, Eof{"u16", off + 3}},
      {"transparent count", second_run + 1, Eof{"u16", second_run}},
      {"coloured count", second_run + 3, Eof{"u16", second_run + 2}},
      {"short last run", whole.size() - 1, Eof{"raw bytes", second_run + 4}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.cut_at));
    // Parsing still succeeds because the table is whole; a damaged block is noticed when its
    // sprite is decoded.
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
  // The file is 6 + 2 * 4 = 14 bytes long. From offset 7 the key reads FF FF FF, S is 7 and T is
  // 0, and C would start at 14, where the file ends.
  EXPECT_FALSE(sheet.decode_sprite(2));
}

TEST(AppendSpritesTest, appended_blocks_follow_the_file_sprites) {
  SprWriter writer;
  for (int i = 0; i < 100; ++i) writer.add_empty();
  SpriteSheet sheet = parse_sheet_ok(writer.bytes());
  SpritePixels a{};
  SpritePixels b{};
  // Red with alpha 0 here, and an alpha of 2 in b, are not pixels that runs give. Equality below
  // therefore means that appended blocks come back byte for byte.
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
  // The highest id needed is the file's count plus the blocks, or plus one when there are none,
  // and it may be at most 65534. 65530 + 4 just fits and starts at 65531; 65530 + 10 needs 65540,
  // which the error gives as its second number.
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
    // A refused append adds nothing, not even the blocks that would still have fitted.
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
  // The side is that of a square of 4-byte pixels with this length: 128 * 128 * 4 = 65536. The
  // 1000 bytes match no such square here and answer 64. The ids go in unsorted.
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

// ---------------------------------------------------------------------------------------------
// Sheets opened from their file
// ---------------------------------------------------------------------------------------------

using Decoded = AssetResult<SpritePixels>;

SpriteSheet open_sheet_ok(const std::filesystem::path& path) {
  auto sheet = open_spr(path);
  EXPECT_TRUE(sheet) << sheet.error().debug_text();
  return sheet ? std::move(*sheet) : SpriteSheet{};
}

// Every id from 0 to one past the last, one decode each. A failed decode's picture is
// unspecified, so only its error is kept.
std::vector<Decoded> decode_each(const SpriteSheet& sheet) {
  std::vector<Decoded> results;
  // The counter is wider than a 16-bit sprite id, so it cannot wrap before the end test. With 500
  // sprites it runs from 0 to 501, and the last result is an out-of-range error.
  for (std::size_t id = 0; id <= sheet.sprite_count() + 1; ++id) {
    results.push_back(sheet.decode_sprite(static_cast<std::uint16_t>(id)));
  }
  return results;
}

// The same ids through one decoder, in id order as the atlas asks for them.
std::vector<Decoded> decode_in_a_run(const SpriteSheet& sheet) {
  // One decoder serves the whole loop, so bytes it buffered for one sprite may be used for the
  // next. A stale or misplaced buffer would show as a difference from decode_each.
  SpriteRunDecoder decoder(sheet);
  std::vector<Decoded> results;
  for (std::size_t id = 0; id <= sheet.sprite_count() + 1; ++id) {
    // No value is set here, so decode_into has to write the gaps as well as the coloured pixels
    // for the results to match.
    SpritePixels pixels;
    auto decoded = decoder.decode_into(static_cast<std::uint16_t>(id), pixels);
    results.push_back(decoded ? Decoded(pixels) : Decoded(std::unexpected(decoded.error())));
  }
  return results;
}

void expect_same_results(const std::vector<Decoded>& actual, const std::vector<Decoded>& expected,
                         const std::string& what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t id = 0; id < expected.size(); ++id) {
    // Both sides must have succeeded or both failed before either is read, since a failed result
    // has no picture and a good one no error.
    ASSERT_EQ(actual[id].has_value(), expected[id].has_value()) << what << ", sprite " << id;
    if (expected[id]) {
      EXPECT_TRUE(*actual[id] == *expected[id]) << what << ", sprite " << id;
    } else {
      EXPECT_EQ(actual[id].error(), expected[id].error()) << what << ", sprite " << id;
    }
  }
}

// A different picture for each seed, with transparent gaps.
SpritePixels picture(std::size_t seed) {
  SpritePixels pixels{};
  for (std::size_t p = 0; p < k_sprite_pixels; ++p) {
    // Two of every eleven pixels are gaps, moved along by the seed. Red and green repeat after 256
    // seeds, but by then the gaps have moved by 256 % 11 = 3, so the pictures still differ.
    if ((p + seed) % 11 < 2) continue;
    pixels[4 * p] = static_cast<std::uint8_t>(p + seed);
    pixels[4 * p + 1] = static_cast<std::uint8_t>(seed * 7);
    pixels[4 * p + 2] = static_cast<std::uint8_t>(p >> 3);
    pixels[4 * p + 3] = 255;
  }
  return pixels;
}

// Enough well-formed sprites (about 3 KB each) to pass a run decoder's buffer of 1 MiB.
SprWriter many_pictures(std::size_t count) {
  SprWriter writer;
  // About 840 coloured pixels of 3 bytes and some 94 run headers of 4 make 2.9 KB, so 500 pictures
  // come to about 1.4 MB.
  for (std::size_t i = 0; i < count; ++i) writer.add_pixels(picture(i));
  return writer;
}

std::vector<std::uint8_t> cut(const std::vector<std::uint8_t>& bytes, std::size_t size) {
  return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size()))};
}

// A block whose S covers only the counts of a run of 65535 colours that follow in full.
std::vector<std::uint8_t> long_run_block() {
  std::vector<std::uint8_t> block = {0, 0, 0, /*S*/ 4, 0, /*T*/ 0, 0, /*C*/ 0xFF, 0xFF};
  block.resize(block.size() + 3 * 0xFFFF, 0x5A);
  return block;
}

TEST(OpenSprTest, sprites_read_from_the_file_decode_as_from_the_bytes) {
  const auto with_long_run = [] {
    SprWriter writer;
    writer.add_pixels(picture(1));
    writer.add_data(long_run_block());
    return writer.bytes();
  }();
  const auto cut_data = [] {
    SprWriter writer;
    writer.add_runs({{3, colour_run(5)}, {2, colour_run(4)}});
    return writer.bytes();
  }();
  const auto out_of_order = [] {
    SprWriter writer = many_pictures(500);
    const std::uint32_t first = writer.data_offset(1);
    const std::uint32_t middle = writer.data_offset(200);
    // These entries return to the first picture, jump to a middle one, start one byte late so that
    // key and S are misread, point past the file's end, and point into the table.
    for (const std::uint32_t offset : {first, middle, first + 1, 0xFFFFFFF0u, 7u}) writer.add_offset(offset);
    std::vector<std::uint8_t> block = {0, 0, 0, /*S*/ 0xFF, 0xFF};  // more runs than the file holds
    // Each run moves on by 1 + 2 = 3 pixels, so 40 runs get no further than pixel 120. The sprite
    // is not full when the file's bytes end, and S still promises more.
    for (int i = 0; i < 40; ++i) block.insert(block.end(), {/*T*/ 1, 0, /*C*/ 2, 0, 9, 9, 9, 8, 8, 8});
    writer.add_data(block);
    return writer.bytes();
  }();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<Case> cases = {
      {"runs past the last pixel",
       [] {
         SprWriter writer;
         writer.add_runs({{0, colour_run(1500)}});
         writer.add_runs({{1000, colour_run(100)}});
         writer.add_runs({{1500, colour_run(4)}});
         writer.add_empty();
         writer.add_data({1, 2, 3, /*S*/ 0, 0});
         writer.add_data({0, 0, 0, /*S*/ 4, 0, /*T*/ 0x00, 0x04});
         return writer.bytes();
       }()},
      {"a run longer than its S, whole in the file", with_long_run},
      {"a run longer than its S, one byte short", cut(with_long_run, with_long_run.size() - 1)},
      {"data cut in the colour key", cut(cut_data, 10 + 2)},
      {"data cut in the run byte count", cut(cut_data, 10 + 4)},
      {"data cut in a transparent count", cut(cut_data, 10 + 5 + 4 + 15 + 1)},
      {"data cut in a coloured count", cut(cut_data, 10 + 5 + 4 + 15 + 3)},
      {"data cut in the last run", cut(cut_data, cut_data.size() - 1)},
      {"over a MiB, offsets out of order, outside the file and into the table", out_of_order},
  };
  for (const Case& c : cases) {
    const SpriteSheet in_memory = parse_sheet_ok(c.bytes);
    // Every other way of decoding the same bytes is compared with this list: the run decoder, the
    // opened file, and both together.
    const std::vector<Decoded> expected = decode_each(in_memory);
    expect_same_results(decode_in_a_run(in_memory), expected, std::string(c.name) + " (in memory, in a run)");
    const SprFileOnDisk file(c.bytes);
    const SpriteSheet from_file = open_sheet_ok(file.path());
    EXPECT_TRUE(from_file.data.empty()) << c.name;
    EXPECT_EQ(from_file.offsets, in_memory.offsets) << c.name;
    EXPECT_EQ(from_file.signature, in_memory.signature) << c.name;
    expect_same_results(decode_each(from_file), expected, std::string(c.name) + " (from the file)");
    expect_same_results(decode_in_a_run(from_file), expected, std::string(c.name) + " (from the file, in a run)");
  }
}

TEST(OpenSprTest, file_cut_short_after_opening_decodes_as_bytes_cut_there) {
  const std::vector<std::uint8_t> whole = many_pictures(500).bytes();
  // The file has to be longer than one read of the run decoder. Otherwise the cut at k_read_bytes
  // + 1234 could lie past its end and lengthen the file.
  ASSERT_GT(whole.size(), SpriteRunDecoder::k_read_bytes + 100'000);
  const std::size_t cuts[] = {0, 1000, whole.size() / 2, SpriteRunDecoder::k_read_bytes + 1234, whole.size() - 1};
  for (const std::size_t size : cuts) {
    const SprFileOnDisk file(whole);
    const SpriteSheet sheet = open_sheet_ok(file.path());
    std::filesystem::resize_file(file.path(), size);
    SpriteSheet in_memory = parse_sheet_ok(whole);
    // Shortened after parsing, because bytes cut first would not parse: the table ends at 6 + 500
    // * 4 = 2006, beyond the cuts at 0 and 1000.
    in_memory.data.resize(size);
    const std::vector<Decoded> expected = decode_each(in_memory);
    const std::string what = "cut to " + std::to_string(size) + " bytes";
    expect_same_results(decode_each(sheet), expected, what);
    expect_same_results(decode_in_a_run(sheet), expected, what + ", in a run");
  }
}

std::size_t open_descriptors() {
  std::size_t n = 0;
  // Linux lists the process's descriptors here. The listing itself holds one open while it runs,
  // but that one is in each count and drops out when two counts are compared.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(OpenSprTest, copies_share_one_descriptor_that_closes_with_the_last) {
  SprWriter writer;
  writer.add_pixels(picture(3));
  const SprFileOnDisk file(writer.bytes());
  const std::size_t before = open_descriptors();
  std::optional<SpriteSheet> original = open_sheet_ok(file.path());
  EXPECT_EQ(open_descriptors(), before + 1);
  std::optional<SpriteSheet> copy = original;
  EXPECT_EQ(open_descriptors(), before + 1);
  original.reset();
  // Still one more than before: the copy now holds the descriptor, and the decode below reads
  // through it.
  EXPECT_EQ(open_descriptors(), before + 1);
  EXPECT_EQ(copy->decode_sprite(1), picture(3));
  copy.reset();
  EXPECT_EQ(open_descriptors(), before);
}

}  // namespace
}  // namespace kavra::assets
