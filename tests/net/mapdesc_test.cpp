// Map descriptions: visit lists, skip counts, tile and thing forms, creature descriptions, floor
// changes and full maps, read into the session model.

#include "net/mapdesc.hpp"
#include "net/mapdesc_index.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/event_names.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"

namespace kavra::net {
namespace {

using core::Direction;
using core::Position;
using kavra::test::ByteVec;
using kavra::test::FakeCreature;
using kavra::test::FakeItem;
using kavra::test::FakeMap;
using kavra::test::FakePos;
using kavra::test::WireBuilder;
using namespace fixture;

// The tile used by tests that read a single tile or thing and have no visit list to take a
// position from.
constexpr Position kDescTile{100, 100, 7};

// A tile that lists nothing and skips `skip` positions.
WireBuilder& end_tile(WireBuilder& out, std::uint8_t skip = 0) { return out.u8(skip).u8(0xFF); }

// A creature's tail: health 100, the given direction byte, looktype 128 with colours 1 to 4, light
// (3, 215), speed 220, skull 1, shield 2, flag 5.
WireBuilder& creature_tail(WireBuilder& out, std::uint8_t direction = 2) {
  return out.u8(100).u8(direction).u16(128).u8(1).u8(2).u8(3).u8(4).u8(3).u8(215).u16(220).u8(1).u8(2).u8(5);
}
// The 0x0061 form introduces a creature with its name. It first names an id to forget; 0 stands
// for none. Both forms end in the same tail.
WireBuilder& new_creature(WireBuilder& out, std::uint32_t id, std::string_view name, std::uint32_t removed = 0) {
  out.u16(0x0061).u32(removed).u32(id).str(name);
  return creature_tail(out);
}
// The 0x0062 form has no name, so the reader must find one in the model.
WireBuilder& known_creature(WireBuilder& out, std::uint32_t id) {
  out.u16(0x0062).u32(id);
  return creature_tail(out);
}

// The described tiles' positions, event after event; an area never sends a per-tile event.
std::vector<Position> event_positions(SessionFixture& f) {
  std::vector<Position> out;
  // Polling takes the events out of the session, so a second call returns just the positions
  // described since the first.
  for (const NetEvent& e : f.events()) {
    EXPECT_FALSE(e.is<ev::TileItemsChanged>());
    if (const auto* described = e.get_if<ev::TilesDescribed>()) {
      for (const auto& tile : described->tiles) out.push_back(tile.position);
    }
  }
  return out;
}

// A visit list's positions in visiting order.
std::vector<Position> positions_of(const VisitList& list) {
  std::vector<Position> out;
  // The visitor returns true to keep the walk going; the second argument is not needed here.
  list.walk([&](const Position& p, std::uint32_t) {
    out.push_back(p);
    return true;
  });
  return out;
}

// One floor's width x height rectangle from `base`, unshifted.
VisitList rectangle(Position base, int width, int height) {
  VisitList list(base.x, base.y, width, height);
  list.add_layer(base.z, 0);
  return list;
}

// The fake map works out the visiting order with its own code, which gives the tests an expected
// order that does not come from VisitList.
std::vector<Position> fake_area(int base_x, int base_y, int z, int width, int height) {
  std::vector<Position> out;
  for (const FakePos& p : FakeMap::area_positions(base_x, base_y, z, width, height)) {
    out.push_back({p.x, p.y, static_cast<std::int8_t>(p.z)});
  }
  return out;
}

// [SECTION] Visit lists

TEST(MapdescVisitList, FloorsAndShiftsFollowTheViewersFloor) {
  struct Case {
    int z;
    std::vector<int> floors;
  };
  // From floors 0 to 7 the viewer gets all of 7 down to 0. From floor 8 on it is two floors either
  // side, going downwards and stopping at 15: floor 14 gives 12 to 15, and floor 15 gives 13 to
  // 15.
  const std::vector<Case> cases{{7, {7, 6, 5, 4, 3, 2, 1, 0}}, {0, {7, 6, 5, 4, 3, 2, 1, 0}}, {8, {6, 7, 8, 9, 10}},
                                {13, {11, 12, 13, 14, 15}},    {14, {12, 13, 14, 15}},        {15, {13, 14, 15}}};
  for (const auto& c : cases) {
    const auto z = static_cast<std::int8_t>(c.z);
    const VisitList list = area_positions(92, 94, z, 18, 14);
    ASSERT_EQ(list.size(), c.floors.size() * 18 * 14) << c.z;
    const auto positions = positions_of(list);
    for (std::size_t k = 0; k < c.floors.size(); ++k) {
      const int f = c.floors[k];
      // Floors are drawn shifted by their distance from the viewer. For a viewer on 7, floor 5 has
      // a shift of 2 and starts at (94, 96) instead of (92, 94).
      const int d = c.z - f;
      // One floor takes 18 x 14 = 252 slots, so k * 252 is the first slot of floor k. The next
      // slot is one step in y, and slot 251 is the far corner at 92 + 17 and 94 + 13.
      EXPECT_EQ(positions[k * 252], (Position{92 + d, 94 + d, static_cast<std::int8_t>(f)})) << c.z;
      EXPECT_EQ(positions[k * 252 + 1], (Position{92 + d, 95 + d, static_cast<std::int8_t>(f)})) << "y inner";
      EXPECT_EQ(positions[k * 252 + 251], (Position{109 + d, 107 + d, static_cast<std::int8_t>(f)})) << c.z;
    }
    EXPECT_EQ(positions, fake_area(92, 94, c.z, 18, 14));
  }
  // Eight floors of 252 positions.
  EXPECT_EQ(area_positions(92, 94, 7, 18, 14).size(), 2016u);
  // A width of zero or a negative height gives an empty list, not an error.
  EXPECT_TRUE(positions_of(area_positions(0, 0, 7, 0, 14)).empty());
  EXPECT_TRUE(positions_of(area_positions(0, 0, 7, 18, -1)).empty());
}

// [SECTION] Skip counts

TEST(MapdescArea, SkipCountsPassPositionsAndRunOutAtTheEnd) {
  SessionFixture f;
  const VisitList row = rectangle({100, 100, 7}, 6, 1);
  const auto list = positions_of(row);
  ASSERT_EQ(list.size(), 6u);
  WireBuilder msg;
  msg.u16(kPlainA).u8(0);
  end_tile(msg, 2);    // position 0, then 1 and 2 skipped
  end_tile(msg, 0);    // position 3
  end_tile(msg, 200);  // position 4; the skip runs past the end and is simply used up
  msg.u8(0x42);        // not read: the list is done
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_area(r, f.model, row);
  EXPECT_EQ(event_positions(f), (std::vector<Position>{list[0], list[3], list[4]}));
  // The byte left over is 0x42. A reader that kept asking for tiles after the last position would
  // have consumed it.
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_EQ(f.model.tile_items.copy_of(list[0]), std::vector<TileItem>{item(kPlainA)});

  // A new area starts with its own counter.
  MessageReader again(std::span<const std::uint8_t>(bytes).first(5));
  // The first five bytes are the item, its attribute and a marker that skips 2. With one position
  // in the area those two skips have nothing to pass, and they end with it.
  parse_area(again, f.model, rectangle(list[0], 1, 1));
  EXPECT_EQ(event_positions(f), (std::vector<Position>{list[0]}));
}

TEST(MapdescArea, SkipOf255PassesOver255Positions) {
  SessionFixture f;
  const VisitList area = area_positions(92, 94, 7, 18, 14);
  const auto list = positions_of(area);
  WireBuilder msg;
  // Position 0 is read and positions 1 to 255 are passed, so the second marker belongs to 256. Its
  // own skip leads to position 512, where the bytes have run out and the area ends.
  end_tile(msg, 255);
  end_tile(msg, 255);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_area(r, f.model, area);
  EXPECT_EQ(event_positions(f), (std::vector<Position>{list[0], list[256]}));
}

TEST(MapdescArea, TenThingsTakeTheNextTwoBytesAsTheMarker) {
  SessionFixture f;
  WireBuilder msg;
  // Ten things are the most a tile can hold. After the tenth the reader no longer looks at the
  // high byte to tell an id from a marker: 0x34 becomes the skip and 0x12 is discarded.
  for (int i = 0; i < 10; ++i) msg.u16(kPlainA).u8(static_cast<std::uint8_t>(i));
  msg.u8(0x34).u8(0x12);  // would read as item 0x1234 on a tile with fewer things
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  const auto tile = parse_tile(r, f.model, kDescTile);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->items.size(), 10u);
  EXPECT_EQ(tile->skip, 0x34);
  EXPECT_FALSE(r.has_remaining());
}

// [SECTION] Tiles and things

TEST(MapdescTile, Forms) {
  struct Case {
    const char* name;
    ByteVec bytes;
    std::optional<TileDescription> expected;
  };
  // A tile is a run of things closed by a marker, whose low byte is the skip. Ground is read but
  // not listed, whereas an id the item data does not know is kept. The attribute loses its high
  // bits, so 0xC5 becomes 5. Stackable and fluid items have a count byte ahead of the attribute,
  // and an unknown id is assumed to have none. If the bytes end before the marker is complete, the
  // whole tile is refused, including the things already read.
  const std::vector<Case> cases{
      {"empty", WireBuilder().u8(0).u8(0xFF), TileDescription{}},
      {"skip", WireBuilder().u8(5).u8(0xFF), TileDescription{{}, {}, 5}},
      {"marker_not_compared", WireBuilder().u8(5).u8(0xFF).u8(0x00), TileDescription{{}, {}, 5}},
      {"ground_left_out", WireBuilder().u16(kGround).u8(0).u16(kPlainA).u8(0).u8(0).u8(0xFF),
       TileDescription{{item(kPlainA)}, {}, 0}},
      {"unknown_ground_kept", WireBuilder().u16(500).u8(0).u8(0).u8(0xFF), TileDescription{{item(500)}, {}, 0}},
      {"attribute_high_bits_dropped", WireBuilder().u16(kPlainA).u8(0xC5).u8(0).u8(0xFF),
       TileDescription{{item(kPlainA, std::nullopt, 5)}, {}, 0}},
      {"counts", WireBuilder().u16(kStackable).u8(7).u8(0).u16(kFluid).u8(2).u8(1).u8(0).u8(0xFF),
       TileDescription{{item(kStackable, 7, 0), item(kFluid, 2, 1)}, {}, 0}},
      {"unknown_id_has_no_count", WireBuilder().u16(500).u8(0xC5).u8(0).u8(0xFF),
       TileDescription{{item(500, std::nullopt, 5)}, {}, 0}},
      {"stackable_cut_after_id", WireBuilder().u16(kStackable), std::nullopt},
      {"one_byte_left", WireBuilder().u8(0), std::nullopt},
      {"marker_missing", WireBuilder().u16(kPlainA).u8(0).u8(0), std::nullopt},
      {"nothing", ByteVec{}, std::nullopt},
  };
  for (const auto& c : cases) {
    SessionFixture f;
    MessageReader r(c.bytes);
    EXPECT_EQ(parse_tile(r, f.model, kDescTile), c.expected) << c.name;
  }
}

TEST(MapdescThing, UnknownItemIdTakesOneAttributeByteAndLogs) {
  SessionFixture f;
  // The item data cannot say whether id 500 has a count byte. The reader takes the shorter form,
  // so 0xC5 is the attribute, and it logs the guess because a wrong one would shift everything
  // after it.
  const ByteVec bytes = WireBuilder().u16(500).u8(0xC5);
  MessageReader r(bytes);
  log::CaptureLog log;
  const auto thing = parse_thing(r, f.model, kDescTile);
  ASSERT_TRUE(thing);
  EXPECT_EQ(*thing, Thing(ThingItem{500, std::nullopt, 5}));
  // The text follows the Some and None style in which the log lines print optional values.
  EXPECT_EQ(debug_text(*thing), "Item(500, None, 5)");
  EXPECT_TRUE(
      log.contains("tile-description item id 500 at Position { x: 100, y: 100, z: 7 } not found in .dat; "
                   "assuming no trailing count/fluid byte"));
  EXPECT_EQ(log.records().at(0).target, "kavra_net::mapdesc");
  EXPECT_EQ(debug_text(Thing(ThingItem{101, 3, 0})), "Item(101, Some(3), 0)");
  EXPECT_EQ(debug_text(Thing(ThingCreature{77})), "Creature(77)");
}

// [SECTION] Creature forms

TEST(MapdescCreature, NewCreatureIsWrittenWithEveryField) {
  SessionFixture f;
  WireBuilder msg;
  new_creature(msg, 6, "Rat");
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  log::CaptureLog log;
  EXPECT_EQ(parse_thing(r, f.model, kDescTile), Thing(ThingCreature{6}));
  // Every field is given a value so that a swapped pair in the tail is noticed: light level 3 and
  // colour 215, for example, are neighbouring bytes.
  CreatureInfo expected;
  expected.id = 6;
  expected.name = "Rat";
  expected.outfit = Outfit{128, 1, 2, 3, 4, 0, false, false};
  expected.position = kDescTile;
  expected.health = 100;
  expected.direction = Direction::South;
  expected.light_level = 3;
  expected.light_colour = 215;
  expected.speed = 220;
  expected.skull = 1;
  expected.shield = 2;
  expected.creature_flag = 5;
  EXPECT_EQ(f.model.creatures.at(6), expected);
  EXPECT_EQ(f.model.identity_cache.at(6), "Rat");
  // The log names the old and the new position. A creature seen for the first time has no old one,
  // so the same tile appears twice.
  EXPECT_TRUE(
      log.contains("apply_creature_tail: id=6 name=\"Rat\" Position { x: 100, y: 100, z: 7 } -> Position { "
                   "x: 100, y: 100, z: 7 } step_speed=220 health_percent=100"));
}

TEST(MapdescCreature, RemovalIdDropsTheOldCreatureAndItsName) {
  SessionFixture f;
  f.model.creatures[5] = creature(5, {101, 100, 7}, "Old");
  f.model.identity_cache[5] = "Old";
  WireBuilder msg;
  new_creature(msg, 6, "New", 5);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_thing(r, f.model, kDescTile);
  // Removal by id clears the registry and the remembered name. Pruning, tested further down,
  // clears the registry and keeps the name.
  EXPECT_FALSE(f.model.creatures.contains(5));
  EXPECT_FALSE(f.model.identity_cache.contains(5));
  EXPECT_EQ(f.model.creatures.at(6).name, "New");
}

TEST(MapdescCreature, NewCreatureUnderAKnownIdReplacesItsName) {
  SessionFixture f;
  f.model.creatures[6] = creature(6, kDescTile, "Old");
  f.model.identity_cache[6] = "Old";
  WireBuilder msg;
  // The id to forget is the creature's own. The old entry has to go before the new one is written;
  // in the other order the new creature would be deleted again.
  new_creature(msg, 6, "New", 6);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_thing(r, f.model, {101, 100, 7});
  EXPECT_EQ(f.model.creatures.at(6).name, "New");
  EXPECT_EQ(f.model.creatures.at(6).position, (Position{101, 100, 7}));
  EXPECT_EQ(f.model.identity_cache.at(6), "New");
}

TEST(MapdescCreature, KnownCreatureRedescribedAfterPruningGetsItsNameBack) {
  SessionFixture f;
  WireBuilder first;
  new_creature(first, 6, "Rat");
  end_tile(first);
  end_tile(first);  // the same tile again, now without the rat
  const ByteVec first_bytes = first;
  MessageReader r1(first_bytes);
  // The tile's floor twice: the second layer has no cell of its own.
  VisitList twice(kDescTile.x, kDescTile.y, 1, 1);
  twice.add_layer(kDescTile.z, 0);
  twice.add_layer(kDescTile.z, 0);
  parse_area(r1, f.model, twice);
  // The second, empty description of the tile prunes the rat from the registry but not from
  // identity_cache.
  EXPECT_FALSE(f.model.creatures.contains(6));
  EXPECT_EQ(f.events_of<ev::CreaturesUpdated>().size(), 1u);

  // With the registry entry gone, the name for this form can come only from identity_cache.
  // Without it the creature would return nameless and the warning checked below would be logged.
  WireBuilder second;
  known_creature(second, 6);
  end_tile(second);
  const ByteVec second_bytes = second;
  MessageReader r2(second_bytes);
  log::CaptureLog log;
  parse_area(r2, f.model, rectangle(kDescTile, 1, 1));
  EXPECT_EQ(f.model.creatures.at(6).name, "Rat");
  EXPECT_FALSE(log.contains("known-creature form"));
}

TEST(MapdescCreature, UnseenKnownIdWarnsWithNearbyBytes) {
  SessionFixture f;
  WireBuilder msg;
  known_creature(msg, 9);
  end_tile(msg);
  const ByteVec bytes = msg;
  std::string dump = "[";
  // The message has 23 bytes: 6 for the form and id, 15 for the tail and 2 for the marker. The
  // dump covers the first 22, so it stops one short of the end.
  for (std::size_t i = 0; i < 22; ++i) dump += fmt::format("{}{:02x}", i ? ", " : "", bytes[i]);
  dump += "]";
  MessageReader r(bytes);
  log::CaptureLog log;
  // The missing name is a warning and no failure: the tile is still read and the creature is
  // registered with an empty name.
  ASSERT_TRUE(parse_tile(r, f.model, kDescTile));
  EXPECT_TRUE(
      log.contains("parse_thing: known-creature form for id=9 at Position { x: 100, y: 100, z: 7 } with no "
                   "prior registry *or* identity-cache entry (name will be empty) — reader pos=6, bytes[0..22]=" +
                   dump));
  EXPECT_EQ(f.model.creatures.at(9).name, "");
}

TEST(MapdescCreature, KnownCreatureKeepsANonEmptyName) {
  SessionFixture f;
  f.model.creatures[9] = creature(9, kDescTile, "Kept");
  // The two sources disagree on purpose. The name in the registry wins, and the cache is a
  // fallback for creatures that have no name there.
  f.model.identity_cache[9] = "Other";
  WireBuilder msg;
  known_creature(msg, 9);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_thing(r, f.model, {101, 100, 7});
  EXPECT_EQ(f.model.creatures.at(9).name, "Kept");
  EXPECT_EQ(f.model.creatures.at(9).position, (Position{101, 100, 7}));
}

TEST(MapdescCreature, CutShortTailChangesNothingButYieldsTheId) {
  SessionFixture f;
  // The tail stops after the look type. The thing reader still returns id 6, but it writes to the
  // registry and the cache only once a tail is complete, so no half-filled creature appears. Read
  // as a tile, the same bytes give nothing.
  const ByteVec bytes = WireBuilder().u16(0x0061).u32(0).u32(6).str("Rat").u8(100).u8(2).u16(128);
  MessageReader r(bytes);
  EXPECT_EQ(parse_thing(r, f.model, kDescTile), Thing(ThingCreature{6}));
  EXPECT_TRUE(f.model.creatures.empty());
  EXPECT_TRUE(f.model.identity_cache.empty());
  MessageReader again(bytes);
  EXPECT_EQ(parse_tile(again, f.model, kDescTile), std::nullopt);
}

TEST(MapdescCreature, OutfitFormsAndWireDirections) {
  // The four main directions run clockwise from north, but the diagonals start at south-west.
  // Values above 7 fall back to south.
  const std::pair<std::uint8_t, Direction> directions[] = {
      {0, Direction::North},     {1, Direction::East},      {2, Direction::South},     {3, Direction::West},
      {4, Direction::SouthWest}, {5, Direction::SouthEast}, {6, Direction::NorthWest}, {7, Direction::NorthEast},
      {8, Direction::South},     {9, Direction::South},     {255, Direction::South}};
  for (const auto& [wire, direction] : directions) EXPECT_EQ(direction_from_wire(wire), direction) << int(wire);

  SessionFixture f;
  // A look type of 0 is followed by an item id in place of the four colours, so this tail is two
  // bytes shorter. Item 2000 is the look here, and direction 9 falls back to south.
  const ByteVec item_look = WireBuilder().u8(50).u8(9).u16(0).u16(2000).u8(0).u8(0).u16(100).u8(0).u8(0).u8(0);
  MessageReader r(item_look);
  ASSERT_TRUE(apply_creature_tail(r, f.model, 3, std::string("Box"), kDescTile));
  EXPECT_EQ(f.model.creatures.at(3).outfit, (Outfit{0, 0, 0, 0, 0, 2000, true, false}));
  EXPECT_EQ(f.model.creatures.at(3).direction, Direction::South);
  // When the look type and the item id are both 0 the creature is invisible.
  const ByteVec invisible = WireBuilder().u8(50).u8(3).u16(0).u16(0).u8(0).u8(0).u16(100).u8(0).u8(0).u8(0);
  MessageReader r2(invisible);
  // Passing no name leaves the registered one alone, so "Box" is still there after the second
  // tail.
  ASSERT_TRUE(apply_creature_tail(r2, f.model, 3, std::nullopt, kDescTile));
  EXPECT_EQ(f.model.creatures.at(3).outfit, (Outfit{0, 0, 0, 0, 0, 0, false, true}));
  EXPECT_EQ(f.model.creatures.at(3).direction, Direction::West);
  EXPECT_EQ(f.model.creatures.at(3).name, "Box");
}

// [SECTION] Areas: pruning, orders, items, cut-short input

TEST(MapdescArea, TilesThatNoLongerListACreatureDropItOnceForTheArea) {
  SessionFixture f;
  const Position a{100, 100, 7}, b{100, 101, 7};
  // Creatures one and two stand on a, three on b. The message lists two alone on a and nothing on
  // b, so one and three have to go.
  f.model.creatures[1] = creature(1, a, "one");
  f.model.creatures[2] = creature(2, a, "two");
  f.model.creatures[3] = creature(3, b, "three");
  f.model.identity_cache = {{1, "one"}, {2, "two"}, {3, "three"}};
  WireBuilder msg;
  known_creature(msg, 2);
  msg.u16(kPlainA).u8(0);
  end_tile(msg);
  end_tile(msg);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  // One wide and two high, so the list visits a and then b.
  parse_area(r, f.model, rectangle(a, 1, 2));
  EXPECT_EQ(f.model.creatures.size(), 1u);
  EXPECT_TRUE(f.model.creatures.contains(2));
  // The cache keeps all three names, which lets a pruned creature come back in the form without a
  // name.
  EXPECT_EQ(f.model.identity_cache.size(), 3u);
  EXPECT_EQ(f.model.creature_order.at(a), std::vector<std::uint32_t>{2});
  EXPECT_FALSE(f.model.creature_order.contains(b));
  // Two tiles each lost a creature, yet the registry event is sent once, after the whole area and
  // after its tiles.
  EXPECT_EQ(f.event_names(), (std::vector<std::string>{"TilesDescribed", "CreaturesUpdated"}));
}

TEST(MapdescArea, CreaturesAddedOrMovedSendNoRegistryEvent) {
  SessionFixture f;
  // Creature two starts on the neighbouring tile and is moved by the description, while three is
  // new. Neither sends CreaturesUpdated: in an area it takes a removal to do that.
  f.model.creatures[2] = creature(2, {99, 100, 7}, "two");
  WireBuilder msg;
  known_creature(msg, 2);
  new_creature(msg, 3, "three");
  end_tile(msg);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_area(r, f.model, rectangle(kDescTile, 1, 1));
  EXPECT_EQ(f.model.creature_order.at(kDescTile), (std::vector<std::uint32_t>{2, 3}));
  EXPECT_EQ(f.event_names(), std::vector<std::string>{"TilesDescribed"});
}

TEST(MapdescArea, CutShortInputKeepsWhatWasRead) {
  SessionFixture f;
  f.model.creatures[1] = creature(1, {100, 100, 7});
  const VisitList column = rectangle({100, 100, 7}, 1, 3);
  const auto list = positions_of(column);
  WireBuilder msg;
  end_tile(msg);  // prunes creature 1
  msg.u16(kPlainB).u8(0);
  end_tile(msg);
  msg.u16(kStackable);  // cut short
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_area(r, f.model, column);
  // The third tile breaks off after its item id. The two complete tiles are reported all the same,
  // and the pruning done by the first one stands.
  EXPECT_EQ(event_positions(f), (std::vector<Position>{list[0], list[1]}));
  EXPECT_TRUE(f.model.creatures.empty());
  EXPECT_FALSE(r.has_remaining());
  EXPECT_FALSE(f.model.tile_items.contains(list[2]));
}

TEST(MapdescArea, RecordedTilesReplaceTheirItemsAndLog) {
  SessionSetup setup;
  setup.initial[kDescTile] = {item(kPlainA), item(kPlainB)};
  SessionFixture f(setup);
  // The tile starts with two plain items, and neither is described again. Both must disappear,
  // since a description replaces the stored items and does not add to them.
  const ByteVec bytes = WireBuilder().u16(kTop1).u8(0).u16(kStackable).u8(3).u8(0).u8(0).u8(0xFF);
  MessageReader r(bytes);
  log::CaptureLog log;
  parse_area(r, f.model, rectangle(kDescTile, 1, 1));
  const std::vector<TileItem> expected{item(kTop1), item(kStackable, 3, 0)};
  EXPECT_EQ(f.model.tile_items.copy_of(kDescTile), expected);
  // A described tile holds its position, the index of its first item in the event's shared item
  // list, and its item count: here from 0, two items.
  EXPECT_EQ(f.events_of<ev::TilesDescribed>(), (std::vector<ev::TilesDescribed>{{{{kDescTile, 0, 2}}, expected}}));
  EXPECT_TRUE(log.contains(
      "record_tile_items at Position { x: 100, y: 100, z: 7 }: items=[(110, None, 0), (101, Some(3), 0)]"));
}

// [SECTION] Floor changes

struct FloorChangeCase {
  const char* name;
  Position before, after;
  std::vector<FloorShift> block;  // the floors expected before the strips, with their shifts
  // The two strips: base and size, on the new floor.
  int first_x, first_y, first_w, first_h;
  int second_x, second_y, second_w, second_h;
  // Selects the reader and the strip opcodes: 0x68 then 0x65 when going up, 0x66 then 0x67 when
  // going down.
  bool up;
};

// Has no members, because each case builds its own session in the test body.
class MapdescFloorChange : public ::testing::TestWithParam<FloorChangeCase> {};

// Every position is described as an empty tile, so the events list the visited positions in order.
TEST_P(MapdescFloorChange, ReadsTheFloorsThatComeIntoView) {
  const FloorChangeCase& c = GetParam();
  std::vector<Position> block;
  for (const auto& fs : c.block) {
    for (int i = 0; i < 18; ++i) {
      for (int j = 0; j < 14; ++j) {
        // The whole floors are laid out around the old position, while the strips use the new one.
        // In up_to_7, floor 5 has shift 3 and so begins at x = 100 - 8 + 3 = 95.
        block.push_back({c.before.x - 8 + fs.shift + i, c.before.y - 6 + fs.shift + j, fs.floor});
      }
    }
  }
  const auto first = fake_area(c.first_x, c.first_y, c.after.z, c.first_w, c.first_h);
  const auto second = fake_area(c.second_x, c.second_y, c.after.z, c.second_w, c.second_h);
  WireBuilder msg;
  // One marker with no skip for each position. A reader that visits too few or too many would run
  // into a strip opcode at the wrong place.
  for (std::size_t i = 0; i < block.size(); ++i) end_tile(msg);
  msg.u8(c.up ? 0x68 : 0x66);
  for (std::size_t i = 0; i < first.size(); ++i) end_tile(msg);
  msg.u8(c.up ? 0x65 : 0x67);
  for (std::size_t i = 0; i < second.size(); ++i) end_tile(msg);
  const ByteVec bytes = msg;

  SessionFixture f;
  MessageReader r(bytes);
  if (c.up) {
    parse_move_up(r, f.model, c.before, c.after);
  } else {
    parse_move_down(r, f.model, c.before, c.after);
  }
  std::vector<Position> expected = block;
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), second.begin(), second.end());
  EXPECT_EQ(event_positions(f), expected);
  EXPECT_FALSE(r.has_remaining());
}

// Crossing between floors 7 and 8 brings in several floors, because the range of visible floors
// changes there: six when going up, three when going down. Deeper down a step adds one, two floors
// beyond the new one: 9 - 2 = 7 and 10 + 2 = 12. A shift is the old floor less the described one,
// so 10 - 7 = 3 and 9 - 12 = -3. Going to 14 adds none since 16 does not exist, and 7 to 6 adds
// none since those floors are in view already. The last case moves "down" to a smaller floor
// number and gets just its strips.
INSTANTIATE_TEST_SUITE_P(
    Table, MapdescFloorChange,
    ::testing::Values(
        FloorChangeCase{"up_to_7",
                        {100, 100, 8},
                        {100, 100, 7},
                        {{5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}},
                        92,
                        95,
                        1,
                        14,
                        92,
                        94,
                        18,
                        1,
                        true},
        FloorChangeCase{"up_to_6", {100, 100, 7}, {100, 100, 6}, {}, 92, 95, 1, 14, 92, 94, 18, 1, true},
        FloorChangeCase{"up_to_9", {100, 100, 10}, {100, 100, 9}, {{7, 3}}, 92, 95, 1, 14, 92, 94, 18, 1, true},
        FloorChangeCase{"down_to_8",
                        {100, 100, 7},
                        {100, 100, 8},
                        {{8, -1}, {9, -2}, {10, -3}},
                        109,
                        93,
                        1,
                        14,
                        92,
                        107,
                        18,
                        1,
                        false},
        FloorChangeCase{"down_to_10", {100, 100, 9}, {100, 100, 10}, {{12, -3}}, 109, 93, 1, 14, 92, 107, 18, 1, false},
        FloorChangeCase{"down_to_14", {100, 100, 13}, {100, 100, 14}, {}, 109, 93, 1, 14, 92, 107, 18, 1, false},
        FloorChangeCase{"down_not_below", {100, 100, 11}, {100, 100, 10}, {}, 109, 93, 1, 14, 92, 107, 18, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MapdescFloorChangeStrips, SkipInTheWestStripDoesNotCarryIntoTheNorthStrip) {
  SessionFixture f;
  WireBuilder msg;
  msg.u8(0x68);
  end_tile(msg, 255);  // 8 floors x 14 positions: far more than the strip holds
  msg.u8(0x65);
  msg.u16(kPlainA).u8(0);
  end_tile(msg, 255);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  // Going from 7 to 6 adds no whole floors, so the message can start with the strip opcode.
  parse_move_up(r, f.model, {100, 100, 7}, {100, 100, 6});
  const auto north = fake_area(92, 94, 6, 18, 1);
  // The west strip has 112 positions: one is read, 111 are skipped and 144 skips are left over.
  // The north strip has 18 x 8 = 144 positions, so a leftover that carried over would swallow all
  // of it, item included.
  EXPECT_EQ(event_positions(f), (std::vector<Position>{fake_area(92, 95, 6, 1, 14)[0], north[0]}));
  EXPECT_EQ(f.model.tile_items.copy_of(north[0]), std::vector<TileItem>{item(kPlainA)});
}

TEST(MapdescFloorChangeStrips, MissingStripOpcodeEndsQuietly) {
  SessionFixture f;
  WireBuilder msg;
  // Exactly the three floors that come into view below ground, each 18 x 14. The message ends
  // where 0x66 would stand.
  for (int i = 0; i < 3 * 252; ++i) end_tile(msg);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  log::CaptureLog log(log::Level::Warn);
  parse_move_down(r, f.model, {100, 100, 7}, {100, 100, 8});
  EXPECT_EQ(event_positions(f).size(), 3u * 252u);
  // The floors already read are kept, and a missing strip gives no warning.
  EXPECT_TRUE(log.records().empty());
}

TEST(MapdescStrip, TraceNamesBaseSizeSlotsAndFloors) {
  SessionFixture f;
  // A single tile whose skip outlasts either strip, so the same two bytes serve both calls.
  const ByteVec bytes = WireBuilder().u8(255).u8(0xFF);
  MessageReader r(bytes);
  log::CaptureLog log;
  parse_strip(r, f.model, 92, 94, 7, 18, 1);
  // The slots are the strip's size times the visible floors: 18 x 8 = 144 from floor 7, and 14 x 5
  // = 70 from floor 9 below.
  EXPECT_TRUE(log.contains("parse_strip: base=(92,94) z=7 18x1 -> 144 slots, floors [7, 6, 5, 4, 3, 2, 1, 0]"));
  MessageReader r2(bytes);
  parse_strip(r2, f.model, 109, 94, 9, 1, 14);
  EXPECT_TRUE(log.contains("parse_strip: base=(109,94) z=9 1x14 -> 70 slots, floors [7, 8, 9, 10, 11]"));
}

// [SECTION] Full map

TEST(MapdescFullMap, DescriptionFillsItemsOrdersAndRegistry) {
  FakeMap map;
  map.put({100, 100, 7}, FakeItem{kGround, std::nullopt, 0})
      .put({100, 100, 7}, FakeItem{kTop1, std::nullopt, 0})
      .put({100, 100, 7}, FakeCreature{.id = 0x10000000, .name = "Me"})
      .put({101, 100, 7}, FakeItem{kStackable, 5, 0x02})
      .put({101, 100, 7}, FakeItem{kPlainA, std::nullopt, 0})
      .put({101, 100, 7}, FakeCreature{.id = 20, .name = "Rat", .direction = 1})
      .put({101, 100, 7}, FakeCreature{.id = 21, .name = "Cat"})
      .put({95, 97, 5}, FakeItem{kPlainB, std::nullopt, 0})     // floor 5, seen shifted by 2
      .put({109, 107, 7}, FakeItem{kPlainB, std::nullopt, 0});  // the last position of floor 7
  const ByteVec bytes = map.describe_full({100, 100, 7});

  SessionFixture f;
  // One step beyond the allowed distance and on no described tile, so it can only be dropped for
  // being too far away. Creature 98 is close by and has to be pruned through its tile instead.
  f.model.creatures[99] = creature(99, {100 + kFarCreatureDistance + 1, 100, 7}, "far");
  f.model.creatures[98] = creature(98, {101, 100, 7}, "gone");  // its tile no longer lists it
  MessageReader r(bytes);
  parse_map_description(r, f.model, {100, 100, 7});
  EXPECT_FALSE(r.has_remaining());

  // The ground is missing from the store because the tile reader leaves it out.
  EXPECT_EQ(f.model.tile_items.copy_of({100, 100, 7}), std::vector<TileItem>{item(kTop1)});
  EXPECT_EQ(f.model.tile_items.copy_of({101, 100, 7}), (std::vector<TileItem>{item(kStackable, 5, 2), item(kPlainA)}));
  EXPECT_EQ(f.model.tile_items.copy_of({95, 97, 5}), std::vector<TileItem>{item(kPlainB)});
  EXPECT_EQ(f.model.tile_items.copy_of({109, 107, 7}), std::vector<TileItem>{item(kPlainB)});
  EXPECT_EQ(f.model.creature_order.at({101, 100, 7}), (std::vector<std::uint32_t>{20, 21}));
  EXPECT_EQ(f.model.creatures.size(), 3u);  // the own creature, the rat and the cat
  EXPECT_EQ(f.model.creatures.at(20).direction, Direction::East);
  EXPECT_EQ(f.model.creatures.at(21).name, "Cat");
  EXPECT_FALSE(f.model.creatures.contains(99));
  EXPECT_FALSE(f.model.creatures.contains(98));

  // One event with every described tile, each carrying what the store now holds for it, then the
  // registry.
  const auto events = f.events();
  ASSERT_EQ(events.size(), 2u);
  const auto* described = events[0].get_if<ev::TilesDescribed>();
  ASSERT_NE(described, nullptr);
  // Positions passed by a skip are not in the event, so the number of tiles depends on how the
  // fake encodes its empty stretches. A lower bound is enough here.
  EXPECT_GE(described->tiles.size(), 5u);
  std::size_t pooled = 0;
  for (const auto& tile : described->tiles) {
    // The tiles' items lie back to back in the event: each tile starts where the one before it
    // ended, and the final sum must equal the length of the list.
    EXPECT_EQ(tile.first_item, pooled);
    pooled += tile.item_count;
    const auto items = described->items_of(tile);
    EXPECT_EQ(std::vector<TileItem>(items.begin(), items.end()), f.model.tile_items.copy_of(tile.position))
        << core::debug_text(tile.position);
  }
  EXPECT_EQ(pooled, described->items.size());
  EXPECT_TRUE(events.back().is<ev::CreaturesUpdated>());  // 98 was pruned
}

TEST(MapdescFullMap, EveryPositionDescribedIsListedInOneEvent) {
  SessionFixture f;
  WireBuilder msg;
  // Eight floors of 252 positions, all with a skip of 0, so that each position has a tile of its
  // own.
  for (int i = 0; i < 2016; ++i) end_tile(msg);
  const ByteVec bytes = msg;
  MessageReader r(bytes);
  parse_map_description(r, f.model, {100, 100, 7});
  const auto events = f.events_of<ev::TilesDescribed>();
  ASSERT_EQ(events.size(), 1u);
  std::vector<Position> positions;
  for (const auto& tile : events[0].tiles) {
    positions.push_back(tile.position);
    EXPECT_EQ(tile.item_count, 0u);
  }
  // The order counts as well: tiles are reported in visiting order.
  EXPECT_EQ(positions, positions_of(area_positions(92, 94, 7, 18, 14)));
  EXPECT_TRUE(events[0].items.empty());
  EXPECT_FALSE(r.has_remaining());
}

// The plain reading of a visit list: tile by tile, each pruned against the whole registry. The
// reference the indexed reading must agree with.
bool read_plainly(MessageReader& reader, SessionModel& model, std::span<const Position> positions) {
  ev::TilesDescribed described;
  bool registry_changed = false;
  bool whole = true;
  // The count belongs to the whole list, so a skip can run from one floor into the next.
  unsigned skip = 0;
  for (const Position& p : positions) {
    if (skip > 0) {
      --skip;
      continue;
    }
    auto tile = parse_tile(reader, model, p);
    if (!tile) {
      // Reading stops at the first incomplete tile, but the tiles before it are still reported
      // below.
      whole = false;
      break;
    }
    skip = tile->skip;
    // The pruning returns the ids it removed. Nothing is sent at this point, so that one event can
    // cover the whole list.
    if (!prune_tile_creatures(model, p, tile->creature_ids).empty()) registry_changed = true;
    // A tile without creatures has its entry erased. Storing an empty list instead would make the
    // comparison of the two models fail.
    if (tile->creature_ids.empty()) {
      model.creature_order.erase(p);
    } else {
      model.creature_order.insert_or_assign(p, tile->creature_ids);
    }
    model.tile_items.assign_copy(p, tile->items);
    // The tile's start index is the length of the item list before its own items are appended, so
    // this must come ahead of the insert.
    described.tiles.push_back(
        {p, static_cast<std::uint32_t>(described.items.size()), static_cast<std::uint32_t>(tile->items.size())});
    described.items.insert(described.items.end(), tile->items.begin(), tile->items.end());
  }
  // Tiles go out before the registry, and a message with no complete tile sends no tile event.
  if (!described.tiles.empty()) model.events().send(std::move(described));
  if (registry_changed) model.emit_creatures();
  return whole;
}

// A full map's tiles are matched with the registry through a per-area index; the plain reading
// above matches them tile by tile against the whole registry. Random registries, orders and
// descriptions (some cut short) must leave both with the same model and the same events.
TEST(MapdescFullMap, IndexedAreaMatchesReadingTheSamePositionsOneByOne) {
  std::mt19937 random(7);
  // Gives a number from 0 to n - 1, so n must be above zero.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 40; ++round) {
    // Even rounds view eight floors from floor 7, odd rounds five floors from floor 9.
    const Position centre{100, 100, static_cast<std::int8_t>(round % 2 == 0 ? 7 : 9)};
    const auto positions = positions_of(area_positions(centre.x - 8, centre.y - 6, centre.z, 18, 14));
    const auto somewhere = [&] {
      // One position in four is drawn from a wider box across all 16 floors, so that some
      // creatures stand outside the area and must not be pruned by it. The others are in the area.
      if (pick(4) == 0) return Position{90 + pick(40), 90 + pick(40), static_cast<std::int8_t>(pick(16))};
      return positions[static_cast<std::size_t>(pick(static_cast<int>(positions.size())))];
    };

    SessionFixture indexed;
    SessionFixture listed;
    // The ids drawn below stay at 80 or less, so none of them is the own creature.
    for (SessionModel* model : {&indexed.model, &listed.model}) model->own_id = 0x10000000;
    // Seeding from the round number makes each round's data independent of the rounds before it.
    random.seed(static_cast<unsigned>(round) * 31 + 1);
    for (int n = 0; n < 30; ++n) {
      const auto id = static_cast<std::uint32_t>(1 + pick(60));
      // Drawn once, outside the loop over the models, so that both get the same creature. Ids can
      // repeat, in which case the later position replaces the earlier.
      const Position at = somewhere();
      for (SessionModel* model : {&indexed.model, &listed.model}) {
        model->creatures[id] = creature(id, at, "c" + std::to_string(id));
        // A third of the ids have a remembered name, which covers creatures with and without one.
        if (id % 3 == 0) model->identity_cache[id] = "c" + std::to_string(id);
      }
    }
    for (int n = 0; n < 20; ++n) {
      const Position at = somewhere();
      // These orders need not agree with the registry: they may name creatures that are elsewhere,
      // unknown, or listed twice.
      const std::vector<std::uint32_t> order{static_cast<std::uint32_t>(1 + pick(60)),
                                             static_cast<std::uint32_t>(1 + pick(60))};
      for (SessionModel* model : {&indexed.model, &listed.model}) model->creature_order[at] = order;
    }

    WireBuilder msg;
    for (std::size_t i = 0; i < positions.size();) {
      // At most four things, well under the limit of ten, so each tile is closed by a normal
      // marker.
      const int things = pick(5);
      for (int t = 0; t < things; ++t) {
        switch (pick(8)) {
          case 0:
            // Ids up to 70 reach past the registered 60, so some known forms meet a creature that
            // was never introduced.
            known_creature(msg, static_cast<std::uint32_t>(1 + pick(70)));
            break;
          case 1:
            // New ids start at 61 and so never match a creature placed above. About half of these
            // also remove an id from 1 to 60, possibly one that an earlier tile has just listed.
            new_creature(msg, static_cast<std::uint32_t>(61 + pick(20)), "new",
                         pick(2) ? 0 : static_cast<std::uint32_t>(1 + pick(60)));
            break;
          case 2:
            msg.u16(kStackable).u8(static_cast<std::uint8_t>(pick(100))).u8(static_cast<std::uint8_t>(pick(256)));
            break;
          case 3:
            msg.u16(kGround).u8(0);
            break;
          case 4:
            msg.u16(500).u8(1);
            break;
          default:
            msg.u16(static_cast<std::uint16_t>(pick(2) ? kPlainA : kTop1)).u8(static_cast<std::uint8_t>(pick(64)));
            break;
        }
      }
      const auto skip = static_cast<std::uint8_t>(pick(6) == 0 ? pick(4) : 0);
      end_tile(msg, skip);
      // Moves past the tile and the positions it skips, so the message describes the area once.
      // The last skip may reach beyond the end.
      i += 1u + skip;
    }
    ByteVec bytes = msg;
    // Every fourth message is cut at a random byte. The new length is below the old one, so
    // something is always missing.
    if (round % 4 == 3) bytes.resize(static_cast<std::size_t>(pick(static_cast<int>(bytes.size()))));

    const log::CaptureLog quiet(log::Level::Error);
    MessageReader a(bytes);
    const bool indexed_whole = parse_map_description(a, indexed.model, centre);
    MessageReader b(bytes);
    // The full-map reader centres the item store before the tiles and drops far creatures after
    // them. The plain reading covers the tiles alone, so both steps are added around it, in the
    // same order.
    listed.model.tile_items.centre_on(centre);
    const bool listed_whole = read_plainly(b, listed.model, positions);
    listed.model.drop_far_creatures(centre);

    EXPECT_EQ(indexed_whole, listed_whole) << round;
    // Equal results are not enough: after a cut message both must also have stopped at the same
    // byte.
    EXPECT_EQ(a.pos(), b.pos()) << round;
    EXPECT_EQ(indexed.model.creatures, listed.model.creatures) << round;
    EXPECT_EQ(indexed.model.identity_cache, listed.model.identity_cache) << round;
    EXPECT_EQ(indexed.model.creature_order, listed.model.creature_order) << round;
    for (const Position& p : positions) {
      EXPECT_EQ(indexed.model.tile_items.copy_of(p), listed.model.tile_items.copy_of(p)) << round;
    }
    const auto indexed_events = indexed.events();
    const auto listed_events = listed.events();
    // This has to stop the test, because the loop below uses one index for both lists.
    ASSERT_EQ(indexed_events.size(), listed_events.size()) << round;
    for (std::size_t i = 0; i < indexed_events.size(); ++i) {
      EXPECT_EQ(test::event_name(indexed_events[i].payload), test::event_name(listed_events[i].payload)) << round;
      const auto* x = indexed_events[i].get_if<ev::TilesDescribed>();
      const auto* y = listed_events[i].get_if<ev::TilesDescribed>();
      // Tile events are compared in full. The others are matched by name, since the registries
      // behind them were compared above.
      if (x && y) {
        EXPECT_EQ(*x, *y) << round;
      }
    }
  }
}

// A cell keeps the chain of an earlier description until this one marks it: a tile that lists a
// creature on a cell nothing stood on in this area must not follow the old chain.
TEST(MapdescIndex, ACellNotMarkedInThisAreaHasNoCandidates) {
  AreaCreatureIndex index;
  index.begin(4);
  index.add(1, 10);
  index.add(1, 11);
  // Starting the second area must make cell 1 forget 10 and 11, although nothing is added to it
  // again.
  index.begin(4);
  index.add(2, 12);
  std::vector<std::uint32_t> seen;
  // Cell 1 was filled in the earlier area, cell 2 in this one and cell 3 in neither, so 12 is the
  // only id to be found.
  for (std::uint32_t cell : {1u, 2u, 3u}) index.for_each(cell, [&](std::uint32_t id) { seen.push_back(id); });
  EXPECT_EQ(seen, std::vector<std::uint32_t>{12});
}

TEST(MapdescFullMap, AfterATeleportATileListsACreatureOnACellThatHadOneInTheLastView) {
  FakeMap before;
  before.put({101, 100, 7}, FakeCreature{.id = 20, .name = "Rat"})
      .put({101, 100, 7}, FakeCreature{.id = 21, .name = "Cat"});
  // The same place in the view, a hundred tiles further on.
  FakeMap after;
  // One step east of the centre at (200, 200), as (101, 100) was of (100, 100), so both tiles fall
  // on the same cell of the index.
  after.put({201, 200, 7}, FakeCreature{.id = 30, .name = "Bat"});

  SessionFixture f;
  const ByteVec first = before.describe_full({100, 100, 7});
  MessageReader r1(first);
  parse_map_description(r1, f.model, {100, 100, 7});
  // Stops the test if the first view did not fill that cell, since the second half would then
  // prove nothing.
  ASSERT_EQ(f.model.creature_order.at({101, 100, 7}), (std::vector<std::uint32_t>{20, 21}));

  const ByteVec second = after.describe_full({200, 200, 7});
  MessageReader r2(second);
  parse_map_description(r2, f.model, {200, 200, 7});
  EXPECT_FALSE(r2.has_remaining());
  EXPECT_EQ(f.model.creature_order.at({201, 200, 7}), std::vector<std::uint32_t>{30});
  ASSERT_TRUE(f.model.creatures.contains(30));
  EXPECT_EQ(f.model.creatures.at(30).position, (Position{201, 200, 7}));
  // The second map does not describe the old tile, so the rat and the cat leave by distance from
  // the new centre and not by pruning.
  EXPECT_FALSE(f.model.creatures.contains(20));
  EXPECT_FALSE(f.model.creatures.contains(21));
}

// [SECTION] Fuzz seeds

// The seeds of the map-description fuzz target: a header of four bytes (reader, floor, centre,
// strip size; see fuzz/mapdesc_fuzz.cpp) and a message. The disabled test rewrites them:
//   make fuzz-seeds
std::map<std::string, ByteVec> mapdesc_seeds() {
  std::map<std::string, ByteVec> seeds;
  const auto with_header = [](std::uint8_t op, std::uint8_t floor, std::uint8_t strip, const ByteVec& body) {
    WireBuilder out;
    out.u8(op).u8(floor).u8(0).u8(strip).raw(body);
    return out.take();
  };
  FakeMap map = kavra::test::FakeGameServer::small_map();
  map.put({99, 99, 7}, FakeItem{kStackable, 4, 0x45}).put({99, 99, 7}, FakeItem{kTop1, std::nullopt, 0});
  seeds["full_map"] = with_header(0, 7, 0, map.describe_full({100, 100, 7}));
  seeds["strip"] = with_header(1, 7, 17, map.describe_area(92, 94, 7, 18, 1));
  WireBuilder up;
  // A marker with skip 251 covers 252 positions, which is one whole floor, so six of them fill the
  // floors that appear on the way up to 7.
  for (int i = 0; i < 6; ++i) end_tile(up, 251);
  up.u8(0x68);
  // 1 + 111 = 112 positions, the 14 of the west strip on eight floors. The 143 below does the same
  // for the north strip: 144 = 18 x 8.
  end_tile(up, 111);
  up.u8(0x65);
  up.u16(kPlainA).u8(0);
  end_tile(up, 143);
  seeds["move_up_to_7"] = with_header(2, 8, 0, up);
  WireBuilder down;
  // Three floors this time, and the strips cover the five floors seen from floor 8: 1 + 69 = 14 x
  // 5 and 1 + 89 = 18 x 5.
  for (int i = 0; i < 3; ++i) end_tile(down, 251);
  down.u8(0x66);
  end_tile(down, 69);
  down.u8(0x67);
  end_tile(down, 89);
  seeds["move_down_to_8"] = with_header(3, 7, 0, down);
  WireBuilder tiles;
  // The first tile is filled to the limit of ten, so its marker is read by the special rule. The
  // second mixes ground, an unknown id and a fluid.
  for (int i = 0; i < 10; ++i) tiles.u16(kPlainA).u8(static_cast<std::uint8_t>(i));
  tiles.u8(3).u8(0xFF);
  tiles.u16(kGround).u8(0).u16(500).u8(0xC5).u16(kFluid).u8(1).u8(0);
  end_tile(tiles);
  seeds["tile_forms"] = with_header(4, 7, 0, tiles);
  WireBuilder creatures;
  // The order builds up state: 6 is introduced, seen again and then removed by 7; 9 was never
  // introduced; the last creature breaks off after the first byte of its tail.
  new_creature(creatures, 6, "Rat");
  known_creature(creatures, 6);
  new_creature(creatures, 7, "Cat", 6);
  known_creature(creatures, 9);
  creatures.u16(0x0061).u32(0).u32(8).str("Cut").u8(1);
  seeds["creature_forms"] = with_header(5, 7, 0, creatures);
  return seeds;
}

// Built from the source directory, so the tests find the seeds from whatever directory they are
// run in.
std::filesystem::path mapdesc_seed_dir() {
  return std::filesystem::path(KAVRA_SOURCE_DIR) / "fuzz" / "seeds" / "mapdesc";
}

// Disabled for the same reason as the login seeds: it writes into the source tree.
TEST(MapdescFuzzSeeds, DISABLED_write_fuzz_seeds) {
  std::filesystem::create_directories(mapdesc_seed_dir());
  for (const auto& [name, bytes] : mapdesc_seeds()) {
    std::ofstream out(mapdesc_seed_dir() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
}

// Every committed seed (and every input a fuzzer found, once added there) goes through the readers.
TEST(MapdescFuzzSeeds, EverySeedReadsWithoutFault) {
  // The seeds are built again in memory, so a change to the builders shows up as a stale file.
  const auto written = mapdesc_seeds();
  const log::CaptureLog quiet;  // hostile seeds warn a lot
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(mapdesc_seed_dir())) {
    std::ifstream in(entry.path(), std::ios::binary);
    const ByteVec bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Files named after a built seed must match it byte for byte. Files under other names are
    // simply replayed.
    if (const auto it = written.find(entry.path().filename().string()); it != written.end()) {
      EXPECT_EQ(bytes, it->second) << entry.path() << " is stale; rewrite the seeds";
    }
    ++files;
    // Too short to hold the header of four bytes. Such a file still counts towards the total.
    if (bytes.size() < 4) continue;
    const std::span<const std::uint8_t> body = std::span<const std::uint8_t>(bytes).subspan(4);
    // Only the floor is taken from the header. It is any byte read as signed, so 200 becomes -56
    // and the readers also meet floors outside 0 to 15.
    const Position centre{100, 100, static_cast<std::int8_t>(bytes[1])};
    // Each body goes through all six readers, not just the one its header names, and each reader
    // starts with a fresh session.
    for (int op = 0; op < 6; ++op) {
      SessionFixture f;
      MessageReader r(body);
      switch (op) {
        case 0:
          parse_map_description(r, f.model, centre);
          break;
        case 1:
          parse_strip(r, f.model, 92, 94, centre.z, 18, 1);
          break;
        case 2:
          // The subtraction is done in int and then narrowed, so floor -128 gives -129 and wraps
          // to 127.
          parse_move_up(r, f.model, centre, {100, 100, static_cast<std::int8_t>(centre.z - 1)});
          break;
        case 3:
          parse_move_down(r, f.model, centre, {100, 100, static_cast<std::int8_t>(centre.z + 1)});
          break;
        case 4:
          // The loop ends because a tile that is read takes at least the two bytes of its marker,
          // and an incomplete one returns nothing.
          while (r.has_remaining() && parse_tile(r, f.model, centre)) {
          }
          break;
        default:
          while (r.has_remaining() && parse_thing(r, f.model, centre)) {
          }
          break;
      }
      // Holds whether or not the body could be read: no reader may move past the end of its bytes.
      EXPECT_LE(r.pos(), r.size());
    }
  }
  // Guards against an empty or incomplete seed directory, where the loop above would pass without
  // testing much.
  EXPECT_GE(files, written.size());
}

}  // namespace
}  // namespace kavra::net
