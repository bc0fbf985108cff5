/*
 * Checks that parse_dat turns the bytes of a .dat file into typed item, outfit, effect and missile
 * lists, for the two client layouts. Most tests build bytes with DatWriter, parse them, and
 * compare the result with a ThingType or DatFile set up by hand; others write raw bytes to pin the
 * exact error and offset. A record is an attribute list ended by 0xFF, then a frame block, then
 * 16-bit sprite ids. Nothing in it gives its length or id, so one misread byte shifts all that
 * follows, and many tests rely on that.
 */
#include "assets/dat_file.hpp"

#include <gtest/gtest.h>

#include "assets/byte_cursor.hpp"
#include "core/log.hpp"
#include "tests/support/dat_writer.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::assets {
namespace {

using core::ClientVersion;
using test::DatRecord;
using test::DatWriter;
using test::simple_record;
using Eof = AssetError::UnexpectedEof;

constexpr ClientVersion k740 = ClientVersion::Kavra740;
constexpr ClientVersion k772 = ClientVersion::Kavra772;

// Parses one item record (id 100) with the given attribute bytes and a 1x1 frame block.
AssetResult<ThingType> parse_one(ClientVersion version, std::vector<std::uint8_t> attributes) {
  // The record becomes item 100 with the single sprite id 7. plain_item repeats both values, so
  // they must change together.
  const auto bytes = DatWriter(version).add_item(simple_record(std::move(attributes), 7)).bytes();
  auto dat = parse_dat(bytes, version);
  if (!dat) return std::unexpected(dat.error());
  // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot be used
  // in a function that returns one. If the count is wrong, at(0) below throws on an empty list
  // instead of reading past it.
  EXPECT_EQ(dat->items.size(), 1u);
  // The table and its pool end here; the type takes its ids along.
  ThingType thing = dat->items.at(0);
  test::set_sprite_ids(thing, thing.sprite_ids());
  return thing;
}

// The item that parse_one yields when the attributes set nothing.
ThingType plain_item() {
  ThingType t;
  t.id = 100;
  t.category = ThingCategory::Item;
  test::set_sprite_ids(t, {7});
  return t;
}

TEST(DatAttributesTest, each_flag_byte_sets_only_its_flag_in_each_layout) {
  // Only ForceUse has the same byte in both columns. Elsewhere a byte read with the wrong layout
  // gives another flag: 0x05 is MultiUse in the first layout and Stackable in the second.
  struct Row {
    ThingFlag flag;
    int byte_740;  // -1 where the layout has no such byte
    int byte_772;
  };
  const Row rows[] = {
      {ThingFlag::OnBottom, 0x01, 0x02},        {ThingFlag::OnTop, 0x02, 0x03},
      {ThingFlag::Container, 0x03, 0x04},       {ThingFlag::Stackable, 0x04, 0x05},
      {ThingFlag::MultiUse, 0x05, 0x07},        {ThingFlag::ForceUse, 0x06, 0x06},
      {ThingFlag::NotWalkable, 0x0B, 0x0C},     {ThingFlag::NotMoveable, 0x0C, 0x0D},
      {ThingFlag::BlockProjectile, 0x0D, 0x0E}, {ThingFlag::Avoid, 0x0E, 0x0F},
      {ThingFlag::Pickupable, 0x0F, 0x10},      {ThingFlag::FloorChange, 0x11, 0x17},
      {ThingFlag::FullGround, 0x12, 0x1E},      {ThingFlag::Rotatable, 0x17, 0x14},
      {ThingFlag::LyingCorpse, 0x18, 0x1A},     {ThingFlag::Hangable, 0x19, 0x11},
      {ThingFlag::AnimateAlways, 0x1C, 0x1B},   {ThingFlag::DontHide, -1, 0x16},
  };
  // Each byte is parsed alone in its own file, so a flag set by one byte cannot hide a mistake in
  // another.
  for (const Row& row : rows) {
    for (const ClientVersion version : {k740, k772}) {
      const int byte = version == k740 ? row.byte_740 : row.byte_772;
      if (byte < 0) continue;
      auto thing = parse_one(version, {static_cast<std::uint8_t>(byte)});
      ASSERT_TRUE(thing) << byte << ": " << thing.error().debug_text();
      ThingType expected = plain_item();
      expected.set_flag(row.flag, true);
      // The whole type is compared, so a byte that sets a second flag or a value besides its own
      // fails here too.
      EXPECT_EQ(*thing, expected) << core::debug_text(version) << " byte " << byte;
    }
  }
}

TEST(DatAttributesTest, values_payloads_and_passed_over_bytes) {
  // The expect function edits a plain_item into the wanted result, so a case states only what its
  // attributes change. The lambdas capture nothing, which lets them convert to this plain function
  // pointer.
  struct Case {
    const char* name;
    ClientVersion version;
    std::vector<std::uint8_t> attributes;
    void (*expect)(ThingType&);
  };
  // Payload values are 16-bit with the low byte first: 0x34, 0x12 reads as 0x1234. Order matters
  // for fluids. The splash byte sets both fields, while the fluid container byte sets its own and
  // clears splash, so the last one read decides. In the second layout both carry one extra byte
  // whose value has no effect.
  const Case cases[] = {
      {"ground", k740, {0x00, 0x34, 0x12}, [](ThingType& t) { t.set_ground_speed(0x1234); }},
      {"ground", k772, {0x00, 0x96, 0x00}, [](ThingType& t) { t.set_ground_speed(150); }},
      {"later ground wins", k772, {0x00, 1, 0, 0x00, 2, 0}, [](ThingType& t) { t.set_ground_speed(2); }},
      {"fluid container", k740, {0x09}, [](ThingType& t) { t.fluid_container = true; }},
      {"fluid container skips a byte", k772, {0x0A, 0x7F}, [](ThingType& t) { t.fluid_container = true; }},
      {"splash", k740, {0x0A}, [](ThingType& t) { t.fluid_container = t.splash = true; }},
      {"splash skips a byte", k772, {0x0B, 0x00}, [](ThingType& t) { t.fluid_container = t.splash = true; }},
      {"splash then fluid clears splash", k740, {0x0A, 0x09}, [](ThingType& t) { t.fluid_container = true; }},
      {"splash then fluid clears splash", k772, {0x0B, 0, 0x0A, 0}, [](ThingType& t) { t.fluid_container = true; }},
      {"fluid then splash keeps both", k740, {0x09, 0x0A}, [](ThingType& t) { t.fluid_container = t.splash = true; }},
      {"fluid then splash keeps both",
       k772,
       {0x0A, 0, 0x0B, 0},
       [](ThingType& t) { t.fluid_container = t.splash = true; }},
      {"light",
       k740,
       {0x10, 7, 0, 215, 0},
       [](ThingType& t) {
         t.set_light(ThingLight{7, 215});
       }},
      {"light",
       k772,
       {0x15, 3, 0, 0x34, 0x12},
       [](ThingType& t) {
         t.set_light(ThingLight{3, 0x1234});
       }},
      {"elevation", k740, {0x13, 8, 0}, [](ThingType& t) { t.set_elevation(8); }},
      {"elevation", k772, {0x19, 16, 0}, [](ThingType& t) { t.set_elevation(16); }},
      {"displacement without payload",
       k740,
       {0x14},
       [](ThingType& t) {
         // The first layout stores only the attribute byte, and the reader supplies 8, 8. Tests
         // that write a displacement in both layouts must therefore use 8, 8 to get it back.
         t.set_displacement(ThingDisplacement{8, 8});
       }},
      {"displacement with payload",
       k772,
       {0x18, 4, 0, 6, 0},
       [](ThingType& t) {
         t.set_displacement(ThingDisplacement{4, 6});
       }},
      {"minimap colour", k740, {0x16, 0xD2, 0}, [](ThingType& t) { t.set_minimap_color(210); }},
      {"minimap colour", k772, {0x1C, 0x81, 0}, [](ThingType& t) { t.set_minimap_color(129); }},
      {"passed over", k740, {0x07, 1, 2, 0x08, 3, 4, 0x1A, 0x1B, 0x1D, 5, 6}, [](ThingType&) {}},
      {"passed over", k772, {0x08, 1, 2, 0x09, 3, 4, 0x01, 0x12, 0x13, 0x1F, 0x1D, 5, 6}, [](ThingType&) {}},
  };
  // The passed-over cases work because their payloads are themselves valid attribute bytes. If
  // 0x07 did not skip its two bytes in the first layout, the 1 and 2 after it would set OnBottom
  // and OnTop, and the comparison would fail.
  for (const Case& c : cases) {
    auto thing = parse_one(c.version, c.attributes);
    ASSERT_TRUE(thing) << c.name << ": " << thing.error().debug_text();
    ThingType expected = plain_item();
    c.expect(expected);
    EXPECT_EQ(*thing, expected) << c.name << " (" << core::debug_text(c.version) << ")";
  }
}

// A byte the layout does not define must stop the parse, since the length of its payload is
// unknown and the reader could not find the next attribute.
TEST(DatAttributesTest, bytes_without_a_row_are_rejected) {
  struct Case {
    ClientVersion version;
    std::uint8_t byte;
  };
  const Case cases[] = {{k740, 0x15}, {k740, 0x1E}, {k740, 0x1F}, {k740, 0xFE},
                        {k772, 0x20}, {k772, 0x21}, {k772, 0xFE}};
  for (const Case& c : cases) {
    // A valid ground attribute with its two payload bytes comes first, so the error has to name
    // the byte that failed and not merely the first one in the record.
    auto thing = parse_one(c.version, {0x00, 1, 0, c.byte});
    ASSERT_FALSE(thing) << int{c.byte};
    EXPECT_EQ(thing.error(), AssetError(AssetError::UnknownAttribute{c.byte, 100}));
  }
}

TEST(DatAttributesTest, unknown_attribute_names_the_thing_being_read) {
  // One record whose first attribute byte, 0x20, the later layout does not define, read as the
  // single entry of a list that starts at id 2001.
  const std::vector<std::uint8_t> bytes = test::encode_dat_record(simple_record({0x20}), k772);
  ByteCursor cursor(bytes);
  SpriteIdPool pool;
  // Calls the list reader directly, without a file header. The first and last ids are both 2001,
  // which makes a list of one, and the id in the error can only come from these arguments.
  auto things = parse_things(cursor, ThingCategory::Item, 2001, 2001, k772, pool);
  ASSERT_FALSE(things);
  EXPECT_EQ(things.error(), AssetError(AssetError::UnknownAttribute{0x20, 2001}));
  EXPECT_EQ(things.error().display_text(), "unsupported/unrecognized attribute id 0x20 for thing 2001 in .dat");
}

TEST(DatAttributesTest, payload_running_past_the_end_fails_at_the_missing_value) {
  struct Case {
    ClientVersion version;
    std::vector<std::uint8_t> tail;  // after the header (offset 12), all the file has
    AssetError expected;
  };
  // Offsets count from the start of the file, and the error gives where the failed read began, not
  // where the bytes ran out. In the second case the attribute byte is at 12, its u16 starts at 13,
  // and only one of its two bytes is there, so the offset is 13. A skip is reported the same way:
  // 0x07 needs two bytes from 13 and finds one.
  const Case cases[] = {
      {k740, {}, Eof{"u8", 12}},
      {k740, {0x00, 1}, Eof{"u16", 13}},
      {k740, {0x10, 1, 0, 2}, Eof{"u16", 15}},  // light: the colour is missing
      {k772, {0x18, 1, 0}, Eof{"u16", 15}},     // displacement: y is missing
      {k772, {0x0A}, Eof{"skip", 13}},
      {k740, {0x07, 1}, Eof{"skip", 13}},
      {k740, {0xFF, 1}, Eof{"u8", 14}},                     // height
      {k740, {0xFF, 2, 1}, Eof{"skip", 15}},                // exact size
      {k772, {0xFF, 1, 1, 1, 1, 1}, Eof{"u8", 18}},         // pattern z
      {k740, {0xFF, 1, 1, 1, 1, 1}, Eof{"u8", 18}},         // frames
      {k740, {0xFF, 1, 1, 1, 1, 1, 1, 5}, Eof{"u16", 19}},  // the only sprite id is cut
  };
  for (const Case& c : cases) {
    // A highest item id of 100 declares exactly one item, because item ids start at 100. The zeros
    // for the other three lists declare them empty, so the tail is read as that one item.
    std::vector<std::uint8_t> bytes = {0, 0, 0, 0, /*items*/ 100, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
    auto dat = parse_dat(bytes, c.version);
    ASSERT_FALSE(dat) << c.expected.debug_text();
    EXPECT_EQ(dat.error(), c.expected);
  }
}

TEST(DatFileTest, header_cut_short_fails_at_the_missing_field) {
  // Four signature bytes, then four 16-bit highest ids for items, outfits, effects and missiles.
  // The 99 is just below the first item id, so the full header alone is a valid file with no
  // records.
  const std::vector<std::uint8_t> header = {1, 2, 3, 4, 99, 0, 0, 0, 0, 0, 0, 0};
  struct Case {
    std::size_t length;
    AssetError expected;
  };
  // A length inside a field and a length right at its start both report that field's start: 5
  // bytes leave one byte of the u16 at 4, and 6 bytes leave none of the u16 at 6.
  const Case cases[] = {{0, Eof{"u32", 0}}, {3, Eof{"u32", 0}}, {5, Eof{"u16", 4}},
                        {6, Eof{"u16", 6}}, {9, Eof{"u16", 8}}, {11, Eof{"u16", 10}}};
  for (const Case& c : cases) {
    auto dat = parse_dat(std::span(header).first(c.length), k772);
    ASSERT_FALSE(dat) << c.length;
    EXPECT_EQ(dat.error(), c.expected);
  }
  auto empty = parse_dat(header, k772);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->signature, 0x04030201u);
  EXPECT_TRUE(empty->items.empty());
}

// Ids are not stored in the file; they follow from the position in a list. Items count from 100
// and the other lists from 1, so the second item is 101 and the second effect is 2.
TEST(DatFileTest, lists_follow_each_other_with_their_ids_and_categories) {
  for (const ClientVersion version : {k740, k772}) {
    DatWriter writer(version);
    // Every record gets a different sprite id, so a record that lands in the wrong list or
    // position shows up.
    writer.add_item(simple_record({}, 1)).add_item(simple_record({}, 2));
    writer.add(ThingCategory::Outfit, simple_record({}, 3));
    writer.add(ThingCategory::Effect, simple_record({}, 4)).add(ThingCategory::Effect, simple_record({}, 5));
    writer.add(ThingCategory::Missile, simple_record({}, 6));
    auto dat = parse_dat(writer.bytes(), version);
    ASSERT_TRUE(dat) << dat.error().debug_text();
    ASSERT_EQ(dat->items.size(), 2u);
    EXPECT_EQ(dat->items[1].id, 101);
    EXPECT_EQ(test::sprite_id_list(dat->items[1]), std::vector<std::uint16_t>{2});
    ASSERT_EQ(dat->outfits.size(), 1u);
    EXPECT_EQ(dat->outfits[0].id, 1);
    EXPECT_EQ(dat->outfits[0].category, ThingCategory::Outfit);
    ASSERT_EQ(dat->effects.size(), 2u);
    EXPECT_EQ(dat->effects[1].id, 2);
    EXPECT_EQ(dat->effects[1].category, ThingCategory::Effect);
    ASSERT_EQ(dat->missiles.size(), 1u);
    EXPECT_EQ(test::sprite_id_list(dat->missiles[0]), std::vector<std::uint16_t>{6});
    EXPECT_EQ(dat->missiles[0].category, ThingCategory::Missile);

    // Lookup by id returns a pointer to the element in the list itself, and null for ids just
    // outside it. With two items, 99 and 102 are the nearest misses on either side.
    EXPECT_EQ(dat->item(101), &dat->items[1]);
    EXPECT_EQ(dat->item(99), nullptr);
    EXPECT_EQ(dat->item(102), nullptr);
    EXPECT_EQ(dat->outfit(0), nullptr);
    EXPECT_EQ(dat->outfit(1), &dat->outfits[0]);
  }
}

TEST(DatFileTest, empty_lists_take_no_bytes) {
  DatWriter writer(k740);
  writer.declare_highest(ThingCategory::Item, 42);  // below 100: no items
  // The one effect follows the header directly. If the empty item or outfit list took even one
  // byte, this record would be read out of step and its 0x04, Stackable in this layout, would be
  // lost.
  writer.add(ThingCategory::Effect, simple_record({0x04}, 9));
  auto dat = parse_dat(writer.bytes(), k740);
  ASSERT_TRUE(dat) << dat.error().debug_text();
  EXPECT_TRUE(dat->items.empty());
  EXPECT_TRUE(dat->outfits.empty());
  ASSERT_EQ(dat->effects.size(), 1u);
  EXPECT_TRUE(dat->effects[0].stackable);
}

// The number of sprite ids is the product of width, height, layers, the patterns and frames. The
// exact-size byte is present only when a side is larger than one tile, and pattern z only in the
// second layout.
TEST(DatFileTest, frame_block_geometry) {
  for (const ClientVersion version : {k740, k772}) {
    DatRecord wide;  // 2x1: has the exact-size byte
    wide.frame.width = 2;
    wide.frame.exact_size = 64;
    wide.sprite_ids = {11, 12};
    DatRecord still;  // frames 0: no sprite ids at all
    still.frame.frames = 0;
    DatRecord patterned;
    patterned.frame = {
        .width = 1, .height = 1, .layers = 2, .pattern_x = 2, .pattern_y = 1, .pattern_z = 2, .frames = 3};
    // Layers 2, pattern x 2, pattern z 2 and frames 3 give 24 ids in the second layout. The first
    // has no pattern z byte, so the same record holds 12 there and reads back with pattern z as 1.
    const std::size_t n = version == k772 ? 2 * 2 * 2 * 3 : 2 * 2 * 3;
    for (std::size_t i = 0; i < n; ++i) patterned.sprite_ids.push_back(static_cast<std::uint16_t>(100 + i));

    const auto bytes = DatWriter(version)
                           .add_item(wide)
                           .add_item(still)
                           .add_item(patterned)
                           .add_item(simple_record({}, 77))
                           .trailing({0xDE, 0xAD, 0xBE, 0xEF})  // ignored
                           .bytes();
    auto dat = parse_dat(bytes, version);
    ASSERT_TRUE(dat) << dat.error().debug_text();
    ASSERT_EQ(dat->items.size(), 4u);
    EXPECT_EQ(dat->items[0].width, 2);
    EXPECT_EQ(test::sprite_id_list(dat->items[0]), (std::vector<std::uint16_t>{11, 12}));
    EXPECT_EQ(dat->items[1].frames, 0);
    EXPECT_TRUE(dat->items[1].sprite_ids().empty());
    EXPECT_EQ(dat->items[2].pattern_z, version == k772 ? 2 : 1);
    EXPECT_EQ(test::sprite_id_list(dat->items[2]), patterned.sprite_ids);
    // This ordinary item follows the three odd shapes, so its id 77 comes out right only if each
    // of them used up exactly its own bytes.
    EXPECT_EQ(test::sprite_id_list(dat->items[3]), std::vector<std::uint16_t>{77});
  }
}

TEST(DatFileTest, a_thing_larger_than_a_sprite_page_is_read_then_left_empty_with_a_warning) {
  for (const ClientVersion version : {k740, k772}) {
    // 255 x 1 tiles with all its ids present; then an ordinary item that must still read.
    DatRecord wide;
    ThingType container;
    container.container = true;  // its values stay
    // Encoded per version because the container byte differs between the layouts: 0x03 in the
    // first, 0x04 in the second.
    wide.attributes = test::encode_thing_attributes(container, version);
    wide.frame.width = 255;
    for (std::uint16_t i = 0; i < 255; ++i) wide.sprite_ids.push_back(static_cast<std::uint16_t>(i + 1));
    DatRecord largest;  // 64 x 64 is the largest a page holds
    largest.frame.width = 64;
    largest.frame.height = 64;
    largest.sprite_ids.assign(64 * 64, 9);
    // The capture has to exist before parse_dat runs, or the warning checked at the end would not
    // be in it.
    log::CaptureLog log(log::Level::Warn);
    auto dat =
        parse_dat(DatWriter(version).add_item(wide).add_item(largest).add_item(simple_record({}, 77)).bytes(), version);
    ASSERT_TRUE(dat) << dat.error().debug_text();
    ASSERT_EQ(dat->items.size(), 3u);
    // The refused item keeps its place in the list, since later ids depend on position. Its size
    // becomes 1 x 1 with the single sprite id 0, while values from its attributes, such as
    // container, stay.
    const assets::ThingType& refused = dat->items[0];
    EXPECT_EQ(refused.width, 1);
    EXPECT_EQ(refused.height, 1);
    EXPECT_EQ(test::sprite_id_list(refused), std::vector<std::uint16_t>{0});
    EXPECT_TRUE(refused.container);
    EXPECT_EQ(dat->items[1].width, 64);
    EXPECT_EQ(test::sprite_id_list(dat->items[2]), std::vector<std::uint16_t>{77});
    EXPECT_TRUE(
        log.contains("thing type 100 (item) is 255 x 1 tiles, larger than a sprite page holds (64 x 64); it "
                     "is drawn as nothing"));
    // Item 101 is exactly 64 x 64, so the limit itself must be accepted without a warning.
    EXPECT_FALSE(log.contains("thing type 101"));
  }
}

TEST(DatFileTest, truncated_sprite_list_fails_at_the_first_missing_id) {
  DatRecord record;
  record.frame.frames = 4;
  record.sprite_ids = {1, 2, 3, 4};
  DatWriter writer(k772);
  writer.add_item(record);
  std::vector<std::uint8_t> bytes = writer.bytes();
  // header 12, 0xFF, w h layers px py pz frames: ids start at 20; cut inside the third id.
  bytes.resize(20 + 2 * 2 + 1);
  auto dat = parse_dat(bytes, k772);
  ASSERT_FALSE(dat);
  EXPECT_EQ(dat.error(), AssetError(Eof{"u16", 24}));
}

// A record whose frame block claims 255^7 sprite ids and holds three.
DatRecord record_claiming_huge_dimensions() {
  DatRecord record;
  // The exact-size byte is written because both sides exceed one tile, but it is not a factor in
  // the id count. The product of the other seven is about 7 x 10^16, far beyond 32 bits, so a
  // count that wrapped around could look small enough to read.
  record.frame = {.width = 255,
                  .height = 255,
                  .exact_size = 255,
                  .layers = 255,
                  .pattern_x = 255,
                  .pattern_y = 255,
                  .pattern_z = 255,
                  .frames = 255};
  record.sprite_ids = {1, 2, 3};
  return record;
}

TEST(DatFileTest, huge_dimensions_fail_fast_without_allocating_for_them) {
  const DatRecord record = record_claiming_huge_dimensions();
  for (const ClientVersion version : {k740, k772}) {
    // The highest id 65535 declares 65436 items where the file holds one, so the list count is as
    // misleading as the frame block.
    auto bytes = DatWriter(version).add_item(record).declare_highest(ThingCategory::Item, 65535).bytes();
    auto dat = parse_dat(bytes, version);
    ASSERT_FALSE(dat);
    // The header takes 12 bytes, the 0xFF one, and the frame block seven in the first layout or
    // eight with pattern z. Three ids of two bytes follow, so the first missing id is 6 bytes
    // further on, at 26 or 27.
    const std::size_t ids_at = version == k772 ? 21 : 20;
    EXPECT_EQ(dat.error(), AssetError(Eof{"u16", ids_at + 6}));
  }
}

// Writes typed things to bytes and parses them back, so the values must be ones both layouts can
// hold. That is why the displacement is 8, 8 and splash is set together with fluid_container.
TEST(DatFileTest, typed_things_round_trip_in_both_layouts) {
  ThingType rich;
  rich.set_ground_speed(150);
  rich.set_light(ThingLight{5, 0xD7});
  rich.set_elevation(8);
  rich.set_minimap_color(0x81);
  rich.set_displacement(ThingDisplacement{8, 8});
  rich.stackable = rich.not_walkable = rich.block_projectile = rich.on_top = true;
  rich.fluid_container = rich.splash = true;
  rich.width = 2;
  rich.height = 2;
  rich.frames = 2;
  // Width 2, height 2 and frames 2 need exactly these eight ids.
  test::set_sprite_ids(rich, {1, 2, 3, 4, 5, 6, 7, 8});
  for (const ClientVersion version : {k740, k772}) {
    DatFile dat;
    dat.signature = 0xCAFE;
    dat.items.push_back(rich);
    // Ids must match the position in the list, 100 for the first item and 1 for the first outfit,
    // because the parser assigns them that way and the comparison includes them.
    dat.items[0].id = 100;
    dat.outfits.push_back(ThingType{});
    dat.outfits[0].id = 1;
    dat.outfits[0].category = ThingCategory::Outfit;
    test::set_sprite_ids(dat.outfits[0], {9});
    auto parsed = parse_dat(test::write_dat(dat, version), version);
    ASSERT_TRUE(parsed) << parsed.error().debug_text();
    EXPECT_EQ(*parsed, dat) << core::debug_text(version);
  }
}

TEST(DatFileTest, optional_values_keep_zero_apart_from_absent_and_clear_to_a_plain_type) {
  // The set function stores either a zero or a nonzero value, and present_and_zero compares the
  // optional with a zero value. An absent optional never equals a value, so that check also fails
  // if the zero was not kept.
  struct Case {
    const char* name;
    void (*set)(ThingType&, bool zero);
    void (*clear)(ThingType&);
    bool (*present_and_zero)(const ThingType&);
  };
  const Case cases[] = {
      {"ground speed", [](ThingType& t, bool zero) { t.set_ground_speed(zero ? 0 : 7); },
       [](ThingType& t) { t.set_ground_speed(std::nullopt); },
       [](const ThingType& t) { return t.ground_speed() == std::uint16_t{0}; }},
      {"light",
       [](ThingType& t, bool zero) {
         t.set_light(zero ? ThingLight{} : ThingLight{2, 3});
       },
       [](ThingType& t) { t.set_light(std::nullopt); }, [](const ThingType& t) { return t.light() == ThingLight{}; }},
      {"displacement",
       [](ThingType& t, bool zero) {
         t.set_displacement(zero ? ThingDisplacement{} : ThingDisplacement{4, 5});
       },
       [](ThingType& t) { t.set_displacement(std::nullopt); },
       [](const ThingType& t) { return t.displacement() == ThingDisplacement{}; }},
      {"elevation", [](ThingType& t, bool zero) { t.set_elevation(zero ? 0 : 8); },
       [](ThingType& t) { t.set_elevation(std::nullopt); },
       [](const ThingType& t) { return t.elevation() == std::uint16_t{0}; }},
      {"minimap colour", [](ThingType& t, bool zero) { t.set_minimap_color(zero ? 0 : 9); },
       [](ThingType& t) { t.set_minimap_color(std::nullopt); },
       [](const ThingType& t) { return t.minimap_color() == std::uint16_t{0}; }},
  };
  for (const Case& c : cases) {
    ThingType t;
    c.set(t, true);
    EXPECT_TRUE(c.present_and_zero(t)) << c.name;
    EXPECT_NE(t, ThingType{}) << c.name << ": a zero that is there differs from none";
    // A nonzero value is stored before clearing, so anything the clear leaves behind would make
    // the type differ from a plain one.
    c.set(t, false);
    EXPECT_FALSE(c.present_and_zero(t)) << c.name;
    c.clear(t);
    EXPECT_EQ(t, ThingType{}) << c.name << ": a cleared value leaves the plain type";
  }
}

// Records with any number of sprite ids, among many records and as the last one.
TEST(DatFileTest, every_sprite_count_reads_its_ids) {
  const std::uint8_t frame_counts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 24, 150};
  for (const ClientVersion version : {k740, k772}) {
    DatFile dat;
    // Ids run on through all records without repeating, from 1 to 657, so a record that takes its
    // neighbour's ids cannot compare equal.
    std::uint16_t next = 1;
    for (const bool wide : {false, true}) {
      for (const std::uint8_t frames : frame_counts) {
        ThingType t;
        t.id = static_cast<std::uint16_t>(k_first_item_id + dat.items.size());
        t.width = wide ? 2 : 1;
        t.frames = frames;
        std::vector<std::uint16_t> ids(std::size_t{t.width} * frames);
        for (std::uint16_t& id : ids) id = next++;
        dat.items.push_back(t);
        // The ids are set on the element already in the list, through the DatFile that holds it,
        // and their number must match width times frames, here as large as 2 * 150 = 300.
        dat.set_sprite_ids(dat.items.back(), ids);
      }
    }
    const std::vector<std::uint8_t> bytes = test::write_dat(dat, version);
    // Without padding the last record ends exactly where the file does; with 64 more bytes it does
    // not. Both must give the same lists.
    for (const std::size_t extra : {0, 64}) {
      std::vector<std::uint8_t> padded = bytes;
      padded.resize(bytes.size() + extra, 0);
      auto parsed = parse_dat(padded, version);
      ASSERT_TRUE(parsed) << parsed.error().debug_text();
      EXPECT_EQ(*parsed, dat) << core::debug_text(version) << " with " << extra << " bytes after";
    }
  }
}

// A bad record fails the same whether it comes first or after many good ones, and whatever
// follows it.
TEST(DatFileTest, bad_records_fail_the_same_after_good_ones) {
  const DatRecord huge = record_claiming_huge_dimensions();
  struct Case {
    const char* name;
    ClientVersion version;
    DatRecord record;
    // The error given the bad record's id and where its bytes start and the file ends.
    AssetError (*expected)(std::uint16_t id, std::size_t at, std::size_t size);
  };
  // In both unknown-attribute cases a valid attribute comes before the bad byte, once without a
  // payload and once with one.
  const Case cases[] = {
      {"unknown attribute", k772, simple_record({0x04, 0x20}),
       [](std::uint16_t id, std::size_t, std::size_t) {
         return AssetError(AssetError::UnknownAttribute{0x20, id});
       }},
      {"unknown attribute", k740, simple_record({0x00, 5, 0, 0x1E}),
       [](std::uint16_t id, std::size_t, std::size_t) {
         return AssetError(AssetError::UnknownAttribute{0x1E, id});
       }},
      {"more ids than bytes", k772, huge,
       [](std::uint16_t, std::size_t at, std::size_t size) {
         // The 9 is the 0xFF, then width, height, exact size, layers, three patterns and frames;
         // the first layout has no pattern z, so its offset is 8. Bytes after the record are taken
         // as further ids, and the error is at the first id that is not whole. With one extra
         // byte, 7 bytes are left, 7 / 2 * 2 is 6, and the odd byte is where the failure is
         // reported.
         const std::size_t ids_at = at + 9;
         return AssetError(Eof{"u16", ids_at + (size - ids_at) / 2 * 2});
       }},
      {"more ids than bytes", k740, huge,
       [](std::uint16_t, std::size_t at, std::size_t size) {
         const std::size_t ids_at = at + 8;
         return AssetError(Eof{"u16", ids_at + (size - ids_at) / 2 * 2});
       }},
  };
  for (const Case& c : cases) {
    for (const std::size_t good : {0, 40}) {
      for (const std::size_t extra : {0, 1, 64}) {
        DatWriter writer(c.version);
        for (std::size_t i = 0; i < good; ++i) {
          writer.add_item(simple_record({0x04}, static_cast<std::uint16_t>(i + 1)));
        }
        // The writer holds only items here, so its present size is where the next record will
        // start: 12, just after the header, when there are no good records. It must be taken
        // before the bad record is added.
        const std::size_t at = writer.bytes().size();
        writer.add_item(c.record);
        writer.trailing(std::vector<std::uint8_t>(extra, 0));
        const std::vector<std::uint8_t> bytes = writer.bytes();
        auto dat = parse_dat(bytes, c.version);
        ASSERT_FALSE(dat) << c.name;
        EXPECT_EQ(dat.error(), c.expected(static_cast<std::uint16_t>(k_first_item_id + good), at, bytes.size()))
            << c.name << " in " << core::debug_text(c.version) << " after " << good << " good records, " << extra
            << " bytes after";
      }
    }
  }
}

// The last records of a file are read with a check per byte and the others without; whatever
// follows the lists, every record reads the same.
TEST(DatFileTest, records_read_the_same_however_many_bytes_follow_the_lists) {
  const auto flag_types = [] {
    std::vector<ThingType> types;
    // Makes one type per flag, from value 0 up to and including Avoid. A flag numbered after Avoid
    // would not be covered until this bound is moved.
    for (int f = 0; f <= static_cast<int>(ThingFlag::Avoid); ++f) {
      ThingType t;
      t.set_flag(static_cast<ThingFlag>(f), true);
      if (t.splash) t.fluid_container = true;  // a splash is always a fluid container
      types.push_back(t);
    }
    return types;
  }();
  for (const ClientVersion version : {k740, k772}) {
    DatFile dat;
    dat.signature = 0x1234;
    for (std::size_t i = 0; i < flag_types.size(); ++i) {
      ThingType t = flag_types[i];
      if (version == k740 && t.dont_hide) continue;  // no byte for it in the older layout
      // Numbered by the list size and not by i, because a skipped flag would otherwise leave a
      // gap, and the parser gives out ids without gaps.
      t.id = static_cast<std::uint16_t>(k_first_item_id + dat.items.size());
      // The different divisors mix the optional values over the records: i = 9 gets a ground speed
      // of 109, a light and a minimap colour. Several values contain 0xFF, the byte that also ends
      // an attribute list, so a reader that looks for it inside payloads would stop too early.
      if (i % 3 == 0) t.set_ground_speed(static_cast<std::uint16_t>(100 + i));
      if (i % 4 == 1) t.set_light(ThingLight{static_cast<std::uint16_t>(i), 0xFFFF});
      if (i % 5 == 2) t.set_elevation(0xFF);
      if (i % 6 == 3) t.set_minimap_color(static_cast<std::uint16_t>(0xFF00 + i));
      if (i % 7 == 4) t.set_displacement(ThingDisplacement{8, 8});
      // These two vary the record length as well: i = 7 gives pattern x 3 and frames 4, so 12 ids
      // starting at 0xFF07.
      t.pattern_x = static_cast<std::uint8_t>(1 + i % 5);
      t.frames = static_cast<std::uint8_t>(1 + i % 4);
      std::vector<std::uint16_t> ids(std::size_t{t.pattern_x} * t.frames);
      for (std::size_t k = 0; k < ids.size(); ++k) ids[k] = static_cast<std::uint16_t>(0xFF00 + i + k);
      dat.items.push_back(t);
      dat.set_sprite_ids(dat.items.back(), ids);
    }
    ThingType outfit;
    outfit.id = 1;
    outfit.category = ThingCategory::Outfit;
    dat.outfits.push_back(outfit);
    dat.set_sprite_ids(dat.outfits.back(), {9});
    const std::vector<std::uint8_t> bytes = test::write_dat(dat, version);
    // Steps one byte at a time, so the distance from each record to the end of the file takes 41
    // different values. The padding is 0xFF, which would look like the start of another record if
    // the parser went on past the declared lists.
    for (std::size_t extra = 0; extra <= 40; ++extra) {
      std::vector<std::uint8_t> padded = bytes;
      padded.resize(bytes.size() + extra, 0xFF);
      auto parsed = parse_dat(padded, version);
      ASSERT_TRUE(parsed) << parsed.error().debug_text();
      EXPECT_EQ(*parsed, dat) << core::debug_text(version) << " with " << extra << " bytes after";
    }
  }
}

}  // namespace
}  // namespace kavra::assets
