#include "assets/kvxw_map.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/support/kvx_writer.hpp"
#include "tests/support/kvxw_writer.hpp"

namespace kavra::assets {
namespace {

using test::KvxwHeader;
using test::KvxwTileSpec;
using test::KvxwWriter;
using Eof = AssetError::UnexpectedEof;
using Malformed = AssetError::MalformedTree;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t k_stackable_id = 3031;
constexpr std::uint16_t k_splash_id = 2016;
constexpr std::uint16_t k_fluid_id = 2005;
constexpr std::uint16_t k_plain_id = 1987;

// An item table that knows one stackable, one splash and one fluid-container item and one plain.
ItemsKvx item_table() {
  test::KvxItem coins = test::kvx_item(k_stackable_id, 3031);
  coins.stackable = true;
  auto table = parse_items_kvx(test::KvxWriter()
                                   .add(coins)
                                   .add(test::kvx_item(k_splash_id, 2016, 11))
                                   .add(test::kvx_item(k_fluid_id, 2005, 12))
                                   .add(test::kvx_item(k_plain_id, 1987))
                                   .bytes());
  EXPECT_TRUE(table);
  return *table;
}

KvxwMap parse_ok(const Bytes& bytes, const ItemsKvx* table = nullptr) {
  auto map = KvxwMap::parse_with_kvx(bytes, table);
  EXPECT_TRUE(map) << map.error().debug_text();
  return map ? std::move(*map) : KvxwMap{};
}

std::vector<KvxwItem> items_of(const KvxwMap& map, std::size_t tile) {
  const auto span = map.items_of(map.tiles.at(tile));
  return {span.begin(), span.end()};
}

KvxwItem item(std::uint16_t id, std::optional<std::uint8_t> subtype = std::nullopt,
              std::optional<std::uint16_t> prop4 = std::nullopt) {
  return KvxwItem{prop4, subtype, id};
}

TEST(KvxwMapTest, header_and_tiles) {
  const KvxwTileSpec tiles[] = {
      {.x = 100, .y = 200, .z = 7, .ground = 4526, .items = {1987, 2050}},
      {.x = 101, .y = 200, .z = 7, .ground = std::nullopt, .items = {3031}},
      {.x = 300, .y = 200, .z = 6, .ground = 103, .items = {}},
  };
  const KvxwHeader header{.version = 2, .width = 2048, .height = 1024, .items_major = 3, .items_minor = 57};
  const KvxwMap map = parse_ok(test::write_kvxw(tiles, header));
  EXPECT_EQ(map.version, 2u);
  EXPECT_EQ(map.width, 2048);
  EXPECT_EQ(map.height, 1024);
  EXPECT_EQ(map.items_major, 3u);
  EXPECT_EQ(map.items_minor, 57u);
  ASSERT_EQ(map.tiles.size(), 3u);
  EXPECT_EQ(map.tiles[0].x, 100u);
  EXPECT_EQ(map.tiles[0].y, 200u);
  EXPECT_EQ(map.tiles[0].z, 7);
  EXPECT_EQ(map.tiles[0].ground(), 4526);
  EXPECT_EQ(items_of(map, 0), (std::vector<KvxwItem>{item(1987), item(2050)}));
  EXPECT_EQ(map.tiles[1].ground(), std::nullopt);
  EXPECT_EQ(items_of(map, 1), std::vector<KvxwItem>{item(3031)});
  EXPECT_EQ(map.tiles[2].x, 300u);
  EXPECT_EQ(map.tiles[2].z, 6);
  EXPECT_TRUE(items_of(map, 2).empty());
}

TEST(KvxwMapTest, oldest_dialect_needs_the_item_table) {
  const KvxwTileSpec tiles[] = {{.x = 1, .y = 1, .z = 7, .ground = 100, .items = {}}};
  const Bytes v0 = test::write_kvxw(tiles, {.version = 0});
  auto map = KvxwMap::parse_with_kvx(v0, nullptr);
  ASSERT_FALSE(map);
  EXPECT_EQ(map.error(), AssetError(AssetError::Kvxw1RequiresItemKvx{}));
  EXPECT_EQ(map.error().display_text(),
            "this .kvxw is in the KVXW_1 dialect (root version field 0), whose stackable/splash/fluid "
            "items write a raw subtype byte after their id; it can only be read together with the "
            "map's own items.kvx (use KvxwMap::load_with_kvx/parse_with_kvx)");
  const ItemsKvx table = item_table();
  EXPECT_EQ(parse_ok(v0, &table).tiles.size(), 1u);
}

TEST(KvxwMapTest, later_dialects_ignore_the_item_table) {
  KvxwWriter writer({.version = 1});
  writer.begin_area(0, 0, 7).begin_tile(0, 0);
  // Bytes after the id: 09 04 2A 00. With a subtype byte they would be subtype 9 and value 42.
  writer.begin_item(k_stackable_id).tree().raw({0x09, 0x04, 0x2A, 0x00});
  writer.end_item().end_tile().end_area();
  const Bytes bytes = writer.finish();
  const ItemsKvx table = item_table();
  const KvxwMap without = parse_ok(bytes);
  const KvxwMap with = parse_ok(bytes, &table);
  EXPECT_EQ(without, with);
  // Property 0x09 passes two bytes over, 0x00 ends the properties.
  EXPECT_EQ(items_of(with, 0), std::vector<KvxwItem>{item(k_stackable_id)});
}

TEST(KvxwMapTest, oldest_dialect_reads_a_subtype_byte_for_stackable_and_fluid_items) {
  struct Case {
    std::uint16_t id;
    KvxwItem expected;
  };
  const Case cases[] = {
      {k_stackable_id, item(k_stackable_id, 9, 42)},
      {k_splash_id, item(k_splash_id, 9, 42)},
      {k_fluid_id, item(k_fluid_id, 9, 42)},
      {k_plain_id, item(k_plain_id)},  // 09 is a property: two bytes passed over, then 00
      {4444, item(4444)},              // unknown to the table: no subtype byte
  };
  const ItemsKvx table = item_table();
  for (const Case& c : cases) {
    KvxwWriter writer({.version = 0});
    writer.begin_area(0, 0, 7).begin_tile(0, 0);
    writer.begin_item(c.id).tree().raw({0x09, 0x04, 0x2A, 0x00});
    writer.end_item().end_tile().end_area();
    const KvxwMap map = parse_ok(writer.finish(), &table);
    EXPECT_EQ(items_of(map, 0), std::vector<KvxwItem>{c.expected}) << c.id;
  }
}

TEST(KvxwMapTest, item_properties) {
  KvxwWriter writer;
  writer.begin_area(0, 0, 7).begin_tile(0, 0);
  writer.begin_item(100).item_value(7).item_subtype(3).item_subtype(5);  // the later subtype wins
  writer.tree().u8(0x0A).u16(0xFFFF).u8(0x06).u16(2).u8('h').u8('i');    // passed over
  writer.end_item();
  writer.begin_item(101).end_item_props().end_item();
  writer.end_tile().end_area();
  const KvxwMap map = parse_ok(writer.finish());
  EXPECT_EQ(items_of(map, 0), (std::vector<KvxwItem>{item(100, 5, 7), item(101)}));
}

TEST(KvxwMapTest, tile_properties_and_house_tiles) {
  KvxwWriter writer;
  writer.begin_area(1000, 2000, 8);
  writer.begin_tile(1, 2).tile_item(400).tree().u8(0x03).u32(0xFEFDFFFE);  // tile flags, passed over
  writer.tile_item(401).tile_item(402).item(500).end_tile();
  writer.begin_house_tile(3, 4, 0xFFFEFDFC).tile_item(410).item(501).end_tile();
  writer.end_area();
  const KvxwMap map = parse_ok(writer.finish());
  ASSERT_EQ(map.tiles.size(), 2u);
  EXPECT_EQ(map.tiles[0].ground(), 400);
  // Later item-id properties come first, ahead of the item nodes.
  EXPECT_EQ(items_of(map, 0), (std::vector<KvxwItem>{item(401), item(402), item(500)}));
  EXPECT_EQ(map.tiles[1].x, 1003u);
  EXPECT_EQ(map.tiles[1].y, 2004u);
  EXPECT_EQ(map.tiles[1].z, 8);
  EXPECT_EQ(map.tiles[1].ground(), 410);
  EXPECT_EQ(items_of(map, 1), std::vector<KvxwItem>{item(501)});
}

// Each unusual tile is read between runs of plain ones, far enough from the end of the file that
// the reader meets it in the middle of a stretch of plain tiles, and the plain tiles after it must
// still come out right.
void write_plain_tiles(KvxwWriter& writer, std::uint8_t from_x, int count) {
  for (int i = 0; i < count; ++i) {
    writer.begin_tile(static_cast<std::uint8_t>(from_x + i), 9).tile_item(20);
    writer.begin_item(21).item_subtype(static_cast<std::uint8_t>(i)).end_item();
    writer.item(22).end_tile();
  }
}

// The same bytes read by the newer dialect's reader, which takes plain tiles straight off the
// bytes, and by the byte-wise reader alone: as an oldest-dialect map, with an item table that
// announces no subtype byte for the ids written here (any but k_stackable_id, k_splash_id and
// k_fluid_id). The version field of the second is set back, so that equal maps compare equal.
std::pair<AssetResult<KvxwMap>, AssetResult<KvxwMap>> read_both_ways(std::span<const std::uint8_t> bytes) {
  static const ItemsKvx table = *parse_items_kvx(test::KvxWriter().add(test::kvx_item(k_plain_id, 1987)).bytes());
  Bytes byte_wise(bytes.begin(), bytes.end());
  // The version's low byte, after the identifier and the root's start and type.
  if (byte_wise.size() > 6) byte_wise[6] = 0;
  auto from_runs = KvxwMap::parse_with_kvx(bytes, nullptr);
  auto from_bytes = KvxwMap::parse_with_kvx(byte_wise, &table);
  if (from_runs && from_bytes) from_bytes->version = from_runs->version;
  return {std::move(from_runs), std::move(from_bytes)};
}

// Every shape of the commonest tiles (a ground or none, up to three items, each with or without a
// subtype), and each with a value to escape in every place it can hold one, among common tiles
// that are read straight off the bytes: the tile reads as written, its neighbours too, and the
// whole map as the byte-wise reader reads it. The escape byte in the data moves the tile's end and
// every part after it; a raw marker or property byte in the data must be read as data.
TEST(KvxwMapTest, every_common_tile_shape_reads_as_written) {
  struct Shape {
    bool ground = true;
    std::vector<bool> subtypes;  // one per item: whether it has a subtype property
  };
  std::vector<Shape> shapes;
  for (const bool ground : {true, false}) {
    for (std::size_t items = 0; items <= 3; ++items) {
      for (std::uint32_t bits = 0; bits < (1u << items); ++bits) {
        Shape shape{.ground = ground, .subtypes = {}};
        for (std::size_t i = 0; i < items; ++i) shape.subtypes.push_back(((bits >> i) & 1) != 0);
        shapes.push_back(shape);
      }
    }
  }
  // Values without bytes to escape, and replacements holding an escape, start or end byte, or a
  // byte that a marker or property would have at that place.
  constexpr std::uint16_t k_ground = 0x0102;
  constexpr std::uint8_t k_subtype = 0x07;
  constexpr std::array<std::uint16_t, 6> k_odd_ids = {0x00FD, 0xFD03, 0xFEFF, 0x06FE, 0x0F0F, 0xFF09};
  constexpr std::array<std::uint8_t, 5> k_odd_subtypes = {0xFD, 0xFE, 0xFF, 0x0F, 0x06};
  const auto id_of = [](std::size_t item) { return static_cast<std::uint16_t>(0x0200 + item); };

  for (const Shape& shape : shapes) {
    // Which value is replaced: none (-1), the ground (0), item i's id (1 + 2i) or subtype (2 + 2i).
    for (int place = -1; place < 1 + 2 * static_cast<int>(shape.subtypes.size()); ++place) {
      if (place == 0 && !shape.ground) continue;
      if (place > 0 && place % 2 == 0 && !shape.subtypes[static_cast<std::size_t>(place / 2 - 1)]) continue;
      const std::size_t odd_count = place < 0                      ? 1
                                    : place % 2 == 1 || place == 0 ? k_odd_ids.size()
                                                                   : k_odd_subtypes.size();
      for (std::size_t odd = 0; odd < odd_count; ++odd) {
        std::optional<std::uint16_t> ground = shape.ground ? std::optional(k_ground) : std::nullopt;
        if (place == 0) ground = k_odd_ids[odd];
        std::vector<KvxwItem> items;
        for (std::size_t i = 0; i < shape.subtypes.size(); ++i) {
          const int id_place = 1 + 2 * static_cast<int>(i);
          const std::uint16_t id = place == id_place ? k_odd_ids[odd] : id_of(i);
          std::optional<std::uint8_t> subtype;
          if (shape.subtypes[i]) subtype = place == id_place + 1 ? k_odd_subtypes[odd] : k_subtype;
          items.push_back(item(id, subtype));
        }

        KvxwWriter writer;
        writer.begin_area(1000, 2000, 7);
        write_plain_tiles(writer, 10, 4);
        writer.begin_tile(50, 60);
        if (ground) writer.tile_item(*ground);
        for (const KvxwItem& it : items) {
          writer.begin_item(it.id);
          if (it.subtype()) writer.item_subtype(*it.subtype());
          writer.end_item();
        }
        writer.end_tile();
        // The next tile starts with escape bytes (offsets 0xFD, 0xFD escaped), which the test
        // tile's own reading sees past its end and must leave alone.
        write_plain_tiles(writer, 0xFD, 4);
        writer.end_area();
        const Bytes bytes = writer.finish();

        const std::string name = "shape with " + std::to_string(items.size()) + " items, value " +
                                 std::to_string(place) + " replaced by its kind " + std::to_string(odd);
        const auto [from_runs, from_bytes] = read_both_ways(bytes);
        ASSERT_TRUE(from_runs && from_bytes) << name;
        EXPECT_TRUE(*from_runs == *from_bytes) << name;
        ASSERT_EQ(from_runs->tiles.size(), 9u) << name;
        const KvxwTile& tile = from_runs->tiles[4];
        EXPECT_EQ(tile.x, 1050u) << name;
        EXPECT_EQ(tile.y, 2060u) << name;
        EXPECT_EQ(tile.ground(), ground) << name;
        EXPECT_EQ(items_of(*from_runs, 4), items) << name;
        for (const std::size_t neighbour : {3, 5}) {
          EXPECT_EQ(from_runs->tiles[neighbour].ground(), 20) << name;
          EXPECT_EQ(items_of(*from_runs, neighbour).size(), 2u) << name;
        }
      }
    }
  }
}

TEST(KvxwMapTest, unusual_tiles_among_plain_ones) {
  struct Case {
    const char* name;
    void (*write)(KvxwWriter&);  // one tile at offsets (0, 0)
    std::optional<std::uint16_t> ground;
    std::vector<KvxwItem> items;
  };
  const Case cases[] = {
      {"escaped ground",
       [](KvxwWriter& w) { w.begin_tile(0, 0).tile_item(0x01FD).item(0xFEFF).end_tile(); },
       0x01FD,
       {item(0xFEFF)}},
      {"escaped item id, the tile plain otherwise",
       [](KvxwWriter& w) { w.begin_tile(0, 0).tile_item(4).item(0x00FD).end_tile(); },
       4,
       {item(0x00FD)}},
      {"escaped item ids and subtype",
       [](KvxwWriter& w) {
         w.begin_tile(0, 0).tile_item(4).item(0x00FD).begin_item(0xFD02).item_subtype(0xFD).end_item();
         w.item(0xFEFF).item(0x01FE).end_tile();
       },
       4,
       {item(0x00FD), item(0xFD02, 0xFD), item(0xFEFF), item(0x01FE)}},
      {"no ground, three items",
       [](KvxwWriter& w) { w.begin_tile(0, 0).item(30).item(31).item(32).end_tile(); },
       std::nullopt,
       {item(30), item(31), item(32)}},
      {"item value, subtypes and the end of properties",
       [](KvxwWriter& w) {
         w.begin_tile(0, 0).tile_item(5).begin_item(40).item_value(0x01FE).item_subtype(2).item_subtype(3);
         w.end_item_props().end_item().end_tile();
       },
       5,
       {item(40, 3, 0x01FE)}},
      {"fixed and length-prefixed properties",
       [](KvxwWriter& w) {
         w.begin_tile(0, 0).tile_item(6).tree().u8(0x03).u32(0xFDFDFDFD);
         w.tile_item(7).begin_item(41).tree().u8(0x08).u8(1).u16(2).u16(3).u8(0x0A).u16(4).u8(0x06).u16(1).u8(9);
         w.end_item().end_tile();
       },
       6,
       {item(7), item(41)}},
      {"container with contents",
       [](KvxwWriter& w) {
         w.begin_tile(0, 0).tile_item(8).begin_item(42).item_subtype(1).item(43).item(44).end_item();
         w.item(45).end_tile();
       },
       8,
       {item(42, 1), item(45)}},
      {"two hundred plain items, then an escaped one",
       [](KvxwWriter& w) {
         w.begin_tile(0, 0).tile_item(9);
         for (std::uint16_t id = 0x0100; id < 0x01C8; ++id) w.item(id);
         w.item(0x00FD).end_tile();
       },
       9,
       [] {
         std::vector<KvxwItem> items;
         for (std::uint16_t id = 0x0100; id < 0x01C8; ++id) items.push_back(item(id));
         items.push_back(item(0x00FD));
         return items;
       }()},
  };
  for (const Case& c : cases) {
    KvxwWriter writer;
    writer.begin_area(1000, 2000, 7);
    write_plain_tiles(writer, 10, 3);
    c.write(writer);
    write_plain_tiles(writer, 20, 4);
    writer.end_area().begin_area(0, 0, 6);
    writer.begin_house_tile(0xFD, 0xFE, 0xFDFEFFFD).tile_item(50).item(51).end_tile();
    write_plain_tiles(writer, 30, 4);
    writer.end_area();
    const KvxwMap map = parse_ok(writer.finish());
    ASSERT_EQ(map.tiles.size(), 13u) << c.name;
    EXPECT_EQ(map.tiles[3].x, 1000u) << c.name;
    EXPECT_EQ(map.tiles[3].y, 2000u) << c.name;
    EXPECT_EQ(map.tiles[3].ground(), c.ground) << c.name;
    EXPECT_EQ(items_of(map, 3), c.items) << c.name;
    EXPECT_EQ(map.tiles[8].x, 0xFDu) << c.name;
    EXPECT_EQ(map.tiles[8].y, 0xFEu) << c.name;
    EXPECT_EQ(map.tiles[8].z, 6) << c.name;
    EXPECT_EQ(items_of(map, 8), std::vector<KvxwItem>{item(51)}) << c.name;
    for (const std::size_t tile : {0, 1, 2, 4, 5, 6, 7, 9, 10, 11, 12}) {
      const int i = tile < 3   ? static_cast<int>(tile)
                    : tile < 8 ? static_cast<int>(tile) - 4
                               : static_cast<int>(tile) - 9;
      EXPECT_EQ(map.tiles[tile].ground(), 20) << c.name << " tile " << tile;
      EXPECT_EQ(map.tiles[tile].x, (tile < 8 ? 1000u : 0u) +
                                       (tile < 3   ? 10u
                                        : tile < 8 ? 20u
                                                   : 30u) +
                                       static_cast<unsigned>(i))
          << c.name << " tile " << tile;
      EXPECT_EQ(items_of(map, tile), (std::vector<KvxwItem>{item(21, static_cast<std::uint8_t>(i)), item(22)}))
          << c.name << " tile " << tile;
    }
  }
}

TEST(KvxwMapTest, positions_sum_in_32_bits) {
  KvxwWriter writer;
  writer.begin_area(65500, 65535, 15).begin_tile(200, 255).end_tile().end_area();
  const KvxwMap map = parse_ok(writer.finish());
  ASSERT_EQ(map.tiles.size(), 1u);
  EXPECT_EQ(map.tiles[0].x, 65700u);
  EXPECT_EQ(map.tiles[0].y, 65790u);
}

// Megabytes of output, so that the outputs' pages are faulted in ahead of the writes many times
// over; every tile and item must read back as written, up to the highest coordinates.
TEST(KvxwMapTest, a_large_map_reads_back_every_tile) {
  struct Area {
    std::uint16_t x, y;
    std::uint8_t z;
  };
  const Area areas[] = {{65535, 65535, 15}, {0, 0, 0}};
  const auto ground_of = [](std::uint32_t n) { return static_cast<std::uint16_t>(100 + n % 4000); };
  KvxwWriter writer;
  std::uint32_t n = 0;
  for (const Area& area : areas) {
    writer.begin_area(area.x, area.y, area.z);
    for (int dx = 0; dx < 256; ++dx) {
      for (int dy = 0; dy < 256; ++dy, ++n) {
        writer.begin_tile(static_cast<std::uint8_t>(dx), static_cast<std::uint8_t>(dy));
        if (n % 5 != 0) writer.tile_item(ground_of(n));
        if (n % 3 == 1) writer.item(static_cast<std::uint16_t>(n));
        if (n % 3 == 2) writer.begin_item(static_cast<std::uint16_t>(n)).item_value(7).item_subtype(9).end_item();
        writer.end_tile();
      }
    }
    writer.end_area();
  }
  const KvxwMap map = parse_ok(writer.finish());
  ASSERT_EQ(map.tiles.size(), n);
  std::uint32_t mismatches = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const KvxwTile& tile = map.tiles[i];
    const Area& area = areas[i / 65536];
    const std::vector<KvxwItem> expected = i % 3 == 0 ? std::vector<KvxwItem>{}
                                           : i % 3 == 1
                                               ? std::vector<KvxwItem>{item(static_cast<std::uint16_t>(i))}
                                               : std::vector<KvxwItem>{item(static_cast<std::uint16_t>(i), 9, 7)};
    const bool same =
        tile.x == area.x + (i % 65536) / 256 && tile.y == area.y + i % 256 && tile.z == std::uint64_t{area.z} &&
        tile.ground() == (i % 5 != 0 ? std::optional(ground_of(i)) : std::nullopt) && items_of(map, i) == expected;
    if (!same && ++mismatches <= 3) ADD_FAILURE() << "tile " << i << " at " << tile.x << "," << tile.y;
  }
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(map.tiles[65535].x, 65790u);
  EXPECT_EQ(map.tiles[65535].y, 65790u);
}

// The same bytes read by the byte-wise reader alone (as an oldest-dialect map, with an item table
// that announces no subtype byte for these ids) and by the newer dialect's reader, which takes
// plain tiles in one sweep, must come out the same: every tile and item, or, cut short anywhere, the same failure
// (or, cut right after an area, the same areas before it).
// The tiles mix every common shape with values that need escaping, marker and property bytes
// written raw where the readers take data, house tiles, other properties, long item lists and
// containers.
TEST(KvxwMapTest, runs_of_tiles_read_as_the_byte_wise_reader_reads_them) {
  std::mt19937 rng(20261215);
  const auto pick = [&rng](std::uint32_t n) { return static_cast<std::uint32_t>(rng() % n); };
  std::uint32_t escapes = 10;  // one value in this many holds a byte to escape (two kinds of them)
  const auto value = [&pick, &escapes]() {
    switch (pick(escapes)) {
      case 0:
        return static_cast<std::uint16_t>(0x00FD + 0x100 * pick(8));
      case 1:
        return static_cast<std::uint16_t>(0xFE00 + pick(256));
      default:
        return static_cast<std::uint16_t>(100 + pick(1800));
    }
  };
  constexpr std::array<std::uint8_t, 8> k_raw = {0xFE, 0xFF, 0x05, 0x06, 0x09, 0x0F, 0x00, 0x04};
  const auto raw = [&pick, &k_raw] { return k_raw[pick(k_raw.size())]; };

  KvxwWriter writer;
  for (std::uint32_t area = 0; area < 6; ++area) {
    writer.begin_area(static_cast<std::uint16_t>(1000 + 256 * area), 2000, static_cast<std::uint8_t>(area));
    // Every other area almost only of common tiles, so that long runs of them take the sweep.
    const std::uint32_t unusual = area % 2 == 0 ? 400 : 40;
    escapes = area % 2 == 0 ? 200 : 10;
    // Runs of hundreds of plain tiles; each change below reads the whole map twice, so the map is
    // kept to a few thousand tiles and the changes and cuts fall close together.
    const std::uint32_t tiles = 500 + pick(170);
    for (std::uint32_t t = 0; t < tiles; ++t) {
      const auto dx = static_cast<std::uint8_t>(pick(256));
      const auto dy = static_cast<std::uint8_t>(pick(256));
      const std::uint32_t kind = pick(unusual);
      if (kind == 0) {
        writer.begin_house_tile(dx, dy, pick(1000));
      } else {
        writer.begin_tile(dx, dy);
      }
      if (pick(8) != 0) writer.tile_item(value());
      if (kind == 1) writer.tree().u8(0x03).u32(pick(16));  // tile flags
      if (kind == 2) writer.tile_item(value());             // an item as a tile property
      if (kind == 3) writer.tree().u8(0x09).raw({raw(), raw()});
      const std::uint32_t items = kind == 4 ? 3 + pick(3) : pick(3);
      for (std::uint32_t i = 0; i < items; ++i) {
        const std::uint32_t form = pick(unusual / 40 * 24);
        if (form < 8) {
          writer.begin_item(value()).item_subtype(static_cast<std::uint8_t>(pick(256))).end_item();
        } else if (form == 8) {
          writer.begin_item(value()).item_value(value()).end_item();
        } else if (form == 9) {
          writer.begin_item(value()).end_item_props().end_item();
        } else if (form == 10) {
          writer.begin_item(value()).item(value()).end_item();  // a container
        } else if (form == 11) {
          writer.begin_item(value()).tree().raw({0x0F, raw()});
          writer.end_item();
        } else if (form == 12) {
          writer.tree().start_node(0x06).raw({raw(), raw()});
          writer.end_item();
        } else if (form == 13) {
          writer.begin_item(value()).tree().u8(0x0C).u8(static_cast<std::uint8_t>(pick(256)));
          writer.end_item();
        } else {
          writer.item(value());
        }
      }
      writer.end_tile();
    }
    writer.end_area();
  }
  const Bytes runs = writer.finish();
  ASSERT_EQ(runs[6], 2);  // the version's low byte, after the identifier and the root's start

  const auto read_both = [&](std::size_t size) { return read_both_ways(std::span(runs).first(size)); };
  const auto [whole_runs, whole_bytes] = read_both(runs.size());
  ASSERT_TRUE(whole_runs && whole_bytes);
  EXPECT_GE(whole_runs->tiles.size(), 3000u);
  EXPECT_EQ(whole_runs->tiles.size(), whole_bytes->tiles.size());
  EXPECT_EQ(whole_runs->items.size(), whole_bytes->items.size());
  EXPECT_TRUE(*whole_runs == *whole_bytes);
  for (std::size_t size = 20; size < runs.size(); size += 110 + pick(22)) {
    const auto [cut_runs, cut_bytes] = read_both(size);
    ASSERT_EQ(cut_runs.has_value(), cut_bytes.has_value()) << size;
    if (cut_runs) {
      // Cut right after an area's end, the map is the areas before it: no more is looked for.
      EXPECT_EQ(runs[size - 1], 0xFF) << size;
      EXPECT_LT(cut_runs->tiles.size(), whole_runs->tiles.size()) << size;
      EXPECT_TRUE(*cut_runs == *cut_bytes) << size;
    } else {
      EXPECT_EQ(cut_runs.error(), cut_bytes.error()) << size;
    }
  }

  // One byte changed anywhere after the header, to a marker or property byte or another value:
  // the same map or the same failure.
  constexpr std::array<std::uint8_t, 12> k_changes = {0x00, 0x04, 0x05, 0x06, 0x07, 0x09,
                                                      0x0C, 0x0E, 0x0F, 0xFD, 0xFE, 0xFF};
  for (int n = 0; n < 600; ++n) {
    // Half of the changes where a marker or property byte stands.
    std::size_t at = 0;
    do {
      at = 30 + pick(static_cast<std::uint32_t>(runs.size() - 30));
    } while (n % 2 == 0 && runs[at] != 0x06 && runs[at] != 0x0F && runs[at] != 0x09 && runs[at] < 0xFE);
    const std::uint8_t was = runs[at];
    const std::uint8_t change = k_changes[pick(k_changes.size())];
    Bytes changed = runs;
    changed[at] = change;
    const auto [from_runs, from_bytes] = read_both_ways(changed);
    ASSERT_EQ(from_runs.has_value(), from_bytes.has_value()) << at << ": " << int{was} << " to " << int{change};
    if (from_runs) {
      EXPECT_TRUE(*from_runs == *from_bytes) << at << ": " << int{was} << " to " << int{change};
    } else {
      EXPECT_EQ(from_runs.error(), from_bytes.error()) << at << ": " << int{was} << " to " << int{change};
    }
  }
}

TEST(KvxwMapTest, container_contents_are_passed_over) {
  KvxwWriter writer;
  writer.begin_area(0, 0, 7).begin_tile(0, 0);
  writer.begin_item(1987).item_value(1).end_item_props();
  writer.begin_item(2000).item_subtype(4).item(2001).end_item();
  writer.item(2002);
  writer.end_item();
  writer.item(3000);
  writer.end_tile().end_area();
  const KvxwMap map = parse_ok(writer.finish());
  EXPECT_EQ(items_of(map, 0), (std::vector<KvxwItem>{item(1987, std::nullopt, 1), item(3000)}));
}

TEST(KvxwMapTest, deep_nesting_does_not_exhaust_the_stack) {
  constexpr int k_depth = 100000;
  KvxwWriter writer;
  writer.begin_area(0, 0, 7).begin_tile(0, 0);
  for (int i = 0; i < k_depth; ++i) writer.begin_item(static_cast<std::uint16_t>(100 + i % 1000));
  for (int i = 0; i < k_depth; ++i) writer.end_item();
  writer.end_tile().end_area();
  Bytes bytes = writer.finish();
  const KvxwMap map = parse_ok(bytes);
  EXPECT_EQ(items_of(map, 0), std::vector<KvxwItem>{item(100)});

  // Cut before the innermost closes: fails cleanly at the end of the data.
  bytes.resize(bytes.size() - k_depth / 2);
  auto cut = KvxwMap::parse_with_kvx(bytes, nullptr);
  ASSERT_FALSE(cut);
  EXPECT_EQ(cut.error(), AssetError(Eof{"tree byte", bytes.size() - 4}));
}

TEST(KvxwMapTest, reading_stops_at_the_first_node_that_is_not_a_tile_area) {
  KvxwWriter writer;
  writer.tree().attribute(0x01, std::string_view("description"));  // map-data attributes
  writer.begin_area(0, 0, 7).begin_tile(1, 1).end_tile().end_area();
  writer.tree().start_node(0x0C).u8(0xEE).end_node();                 // towns: ends the reading
  writer.begin_area(0, 0, 7).begin_tile(2, 2).end_tile().end_area();  // not read
  Bytes bytes = writer.finish();
  EXPECT_EQ(parse_ok(bytes).tiles.size(), 1u);

  KvxwWriter first_not_area;
  first_not_area.tree().start_node(0x0C).end_node();
  first_not_area.begin_area(0, 0, 7).begin_tile(2, 2).end_tile().end_area();
  EXPECT_TRUE(parse_ok(first_not_area.finish()).tiles.empty());
}

TEST(KvxwMapTest, file_may_end_after_the_last_tile_area) {
  KvxwWriter writer;
  writer.begin_area(0, 0, 7).begin_tile(1, 1).end_tile().end_area();
  Bytes bytes = writer.finish();
  bytes.resize(bytes.size() - 2);  // without the map-data and root ends
  EXPECT_EQ(parse_ok(bytes).tiles.size(), 1u);
}

TEST(KvxwMapTest, malformed_structure_fails_at_the_offending_byte) {
  struct Case {
    const char* name;
    void (*build)(KvxwWriter&, std::size_t& offset);
    AssetError (*expected)(std::size_t offset);
  };
  const Case cases[] = {
      {"property after the end of item properties",
       [](KvxwWriter& w, std::size_t& at) {
         w.begin_area(0, 0, 7).begin_tile(0, 0).begin_item(100).end_item_props();
         at = w.tree().tree_offset();
         w.item_value(5).end_item().end_tile().end_area();
       },
       [](std::size_t at) {
         return AssetError(Malformed{"node end (0xFF)", 0x04, at});
       }},
      {"node of another type in a tile area",
       [](KvxwWriter& w, std::size_t& at) {
         w.begin_area(0, 0, 7);
         at = w.tree().tree_offset();
         w.tree().start_node(0x07).end_node();
         w.end_area();
       },
       [](std::size_t at) {
         return AssetError(Malformed{"node end (0xFF)", 0xFE, at});
       }},
      {"node of another type in a tile",
       [](KvxwWriter& w, std::size_t& at) {
         w.begin_area(0, 0, 7).begin_tile(0, 0);
         at = w.tree().tree_offset();
         w.tree().start_node(0x05).end_node();
         w.end_tile().end_area();
       },
       [](std::size_t at) {
         return AssetError(Malformed{"node end (0xFF)", 0xFE, at});
       }},
  };
  for (const Case& c : cases) {
    KvxwWriter writer;
    std::size_t offset = 0;
    c.build(writer, offset);
    auto map = KvxwMap::parse_with_kvx(writer.finish(), nullptr);
    ASSERT_FALSE(map) << c.name;
    EXPECT_EQ(map.error(), c.expected(offset)) << c.name;
  }
  // The same with plain tiles before and after the offending one.
  for (const Case& c : cases) {
    KvxwWriter writer;
    writer.begin_area(0, 0, 5);
    write_plain_tiles(writer, 0, 3);
    writer.end_area();
    std::size_t offset = 0;
    c.build(writer, offset);
    writer.begin_area(0, 0, 5);
    write_plain_tiles(writer, 0, 3);
    writer.end_area();
    auto map = KvxwMap::parse_with_kvx(writer.finish(), nullptr);
    ASSERT_FALSE(map) << c.name;
    EXPECT_EQ(map.error(), c.expected(offset)) << c.name;
  }
}

TEST(KvxwMapTest, framing_failures) {
  struct Case {
    Bytes bytes;
    AssetError expected;
  };
  const Case cases[] = {
      {{1, 2, 3, 4}, Eof{"tree byte", 0}},
      {{1, 2, 3, 4, 0x05}, Malformed{"node start (0xFE)", 0x05, 0}},
      {{1, 2, 3, 4, 0xFE, 0x00, 2, 0, 0}, Eof{"tree byte", 5}},
      {{1, 2, 3, 4, 0xFE, 0x00, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00},
       Malformed{"node start (0xFE)", 0x00, 18}},
  };
  for (const Case& c : cases) {
    auto map = KvxwMap::parse_with_kvx(c.bytes, nullptr);
    ASSERT_FALSE(map) << c.expected.debug_text();
    EXPECT_EQ(map.error(), c.expected);
  }
}

TEST(KvxwMapTest, load_reads_the_file_or_names_it_in_the_error) {
  const std::filesystem::path dir = std::filesystem::path(KAVRA_BINARY_DIR) / "kvxw_map_test";
  std::filesystem::create_directories(dir);
  const std::filesystem::path missing = dir / "missing.kvxw";
  std::filesystem::remove(missing);
  auto none = KvxwMap::load_with_kvx(missing, nullptr);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display_text(), "I/O error reading " + missing.string() + ": No such file or directory");

  const KvxwTileSpec tiles[] = {{.x = 5, .y = 6, .z = 7, .ground = 100, .items = {}}};
  const Bytes bytes = test::write_kvxw(tiles);
  const std::filesystem::path file = dir / "small.kvxw";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  auto loaded = KvxwMap::load_with_kvx(file, nullptr);
  ASSERT_TRUE(loaded) << loaded.error().debug_text();
  EXPECT_EQ(*loaded, parse_ok(bytes));

  auto directory = KvxwMap::load_with_kvx(dir, nullptr);
  ASSERT_FALSE(directory);
  EXPECT_TRUE(directory.error().is<AssetError::Io>());
}

}  // namespace
}  // namespace kavra::assets
