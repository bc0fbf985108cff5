// The session's game model: stack positions over tracked items and creatures, the creature
// operations, containers, inventory, VIP list and the snapshot events they send.

#include "net/session_model.hpp"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "tests/net/session_fixture.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::net {
namespace {

using core::Direction;
using core::Position;
using kavra::test::WireBuilder;
using namespace fixture;

constexpr Position kTile{100, 100, 7};
constexpr std::uint32_t kModelOwn = 0x10000000;
constexpr std::uint32_t kOther = 7;

const TileItem kA = item(kPlainA);
const TileItem kX = item(kTop2);
const TileItem kB = item(kPlainB);

// Ground prefix 1, tracked items [A (down, newest), X (top, order 2), B (down)], one creature.
SessionSetup stacked_tile(TopOrders orders = TopOrders::Known) {
  // The ground is counted from its own table and is not in the item list. With one creature
  // placed, the stack positions are 0 ground, 1 X, 2 creature, 3 A, 4 B: top items stand before
  // creatures and down items after them, although the list has A first. With orders Absent, X
  // counts as a down item, which gives 0 ground, 1 creature, 2 A, 3 X, 4 B.
  SessionSetup setup;
  setup.top_orders = orders;
  setup.grounds[kTile] = 1;
  setup.initial[kTile] = {kA, kX, kB};
  return setup;
}

// Writes the registry and the tile's order directly, without an event. The id goes to the back, so
// creatures placed one after another stand in call order; add_creature_to_tile puts an id in front
// instead. A lookup by stack position needs both tables to agree, and a second call for the same
// id would list it twice.
void place(SessionModel& model, const CreatureInfo& info) {
  model.creatures[info.id] = info;
  model.creature_order[info.position].push_back(info.id);
}

// [SECTION] Stack positions

TEST(SessionModelStack, CreatureStandsBetweenTopAndDownItems) {
  SessionFixture f(stacked_tile());
  place(f.model, creature(kOther, kTile));
  EXPECT_EQ(f.model.top_prefix(kTile), 2u);
  EXPECT_EQ(f.model.creature_count(kTile), 1u);
  EXPECT_EQ(f.model.creature_at_stackpos(kTile, 2), kOther);
  for (std::uint8_t s : {0, 1, 3, 4}) EXPECT_EQ(f.model.creature_at_stackpos(kTile, s), std::nullopt) << int(s);
}

struct RemovalCase {
  const char* name;
  TopOrders orders;
  std::uint8_t stackpos;
  std::vector<TileItem> items_after;  // the tile's items afterwards
  bool creature_removed;
  std::vector<std::string> events;
  std::string log;  // a text the log must contain; empty: none expected
};

class SessionModelRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(SessionModelRemoval, RemovesWhatTheStackPositionNames) {
  const RemovalCase& c = GetParam();
  SessionFixture f(stacked_tile(c.orders));
  place(f.model, creature(kOther, kTile));
  log::CaptureLog log;
  f.model.remove_at_stackpos(kTile, c.stackpos);
  EXPECT_EQ(f.model.tile_items.copy_of(kTile), c.items_after);
  EXPECT_EQ(!f.model.creatures.contains(kOther), c.creature_removed);
  EXPECT_EQ(f.event_names(), c.events);
  if (!c.log.empty()) {
    EXPECT_TRUE(log.contains(c.log)) << c.log;
  }
  for (const auto& r : log.records()) EXPECT_EQ(r.target, "kavra_net::game");
}

const std::vector<std::string> kTileEvent{"TileItemsChanged"};
const std::vector<std::string> kCreatureEvent{"CreaturesUpdated"};

// With prefix 2 and one creature, a down item's index is stackpos - 2 - 1, counted over down items
// only: 4 gives index 1, which is B at list index 2 because X is passed over. 5 gives index 2,
// past A and B, so nothing changes and the log says so. Position 1 lies between the ground and the
// end of the prefix and names the first top item, X.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionModelRemoval,
    ::testing::Values(
        RemovalCase{"ground",
                    TopOrders::Known,
                    0,
                    {kA, kX, kB},
                    false,
                    {},
                    "0x6C at Position { x: 100, y: 100, z: 7 } stackpos 0 is below the ground prefix (1); ignoring as "
                    "an item removal"},
        RemovalCase{"top_item", TopOrders::Known, 1, {kA, kB}, false, kTileEvent, ""},
        RemovalCase{"creature",
                    TopOrders::Known,
                    2,
                    {kA, kX, kB},
                    true,
                    kCreatureEvent,
                    "0x6C at Position { x: 100, y: 100, z: 7 } stackpos 2: removed creature 7 (resolved via tracked "
                    "stack order)"},
        RemovalCase{"newest_down_item", TopOrders::Known, 3, {kX, kB}, false, kTileEvent, ""},
        RemovalCase{"oldest_down_item", TopOrders::Known, 4, {kA, kX}, false, kTileEvent, ""},
        RemovalCase{"past_the_down_items",
                    TopOrders::Known,
                    5,
                    {kA, kX, kB},
                    false,
                    {},
                    "0x6C at Position { x: 100, y: 100, z: 7 } stackpos 5: computed down-item index 2 is out of range "
                    "for tracked down-items in [(100, None, 0), (111, None, 0), (105, None, 0)]; leaving tile_items "
                    "untouched"},
        // Without items.kvx every item is a down item: stack position G + C + k removes index k.
        RemovalCase{"no_kvx_creature", TopOrders::Absent, 1, {kA, kX, kB}, true, kCreatureEvent, ""},
        RemovalCase{"no_kvx_index_0", TopOrders::Absent, 2, {kX, kB}, false, kTileEvent, ""},
        RemovalCase{"no_kvx_index_1", TopOrders::Absent, 3, {kA, kB}, false, kTileEvent, ""},
        RemovalCase{"no_kvx_index_2", TopOrders::Absent, 4, {kA, kX}, false, kTileEvent, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionModelStack, RemovalOnTileWithoutItemsDoesNothing) {
  SessionFixture f;
  log::CaptureLog log;
  f.model.remove_at_stackpos(kTile, 0);
  f.model.remove_at_stackpos(kTile, 3);
  // The lookup must not leave an empty entry behind, since contains() tells a tile with an empty
  // list from one without any. Unlike an index past the down items of a filled tile, this case is
  // not even logged.
  EXPECT_FALSE(f.model.tile_items.contains(kTile));
  EXPECT_TRUE(f.events().empty());
  EXPECT_TRUE(log.records().empty());
}

TEST(SessionModelStack, StaleOrderResolvesThroughLiveOrderWhenCountsAgree) {
  SessionFixture f;
  place(f.model, creature(1, kTile));
  place(f.model, creature(2, kTile));
  place(f.model, creature(3, kTile));
  f.model.creatures[3].position = {101, 100, 7};  // moved away; its id stays in the order
  // The raw order holds 1, 2, 3, but only ids whose creature still stands on the tile are live.
  // Two live ids match a creature count of two, so position 1, with no ground here, is id 2.
  EXPECT_EQ(f.model.live_creature_order(kTile), (std::vector<std::uint32_t>{1, 2}));
  f.model.remove_at_stackpos(kTile, 1);
  EXPECT_FALSE(f.model.creatures.contains(2));
  EXPECT_TRUE(f.model.creatures.contains(1));
  EXPECT_TRUE(f.model.creatures.contains(3));
  // Removal erases the one id it resolved; the stale 3 is left in the order.
  EXPECT_EQ(f.model.creature_order[kTile], (std::vector<std::uint32_t>{1, 3}));
}

TEST(SessionModelStack, MismatchedOrderFallsBackToAnUnorderedGuess) {
  SessionFixture f;
  place(f.model, creature(1, kTile));
  place(f.model, creature(2, kTile));
  f.model.creatures[4] = creature(4, kTile);  // stands there but is missing from the order
  log::CaptureLog log;
  EXPECT_EQ(f.model.creature_at_stackpos(kTile, 0), std::nullopt);
  f.model.remove_at_stackpos(kTile, 0);
  EXPECT_TRUE(
      log.contains("0x6C at Position { x: 100, y: 100, z: 7 } stackpos 0: tracked creature_order (2 id(s)) "
                   "doesn't match live creature_count (3) at this tile; falling back to an unordered guess"));
  // The guess has no defined order, so the test counts what is left, 3 - 1 = 2, and does not say
  // which creature went.
  EXPECT_EQ(f.model.creatures.size(), 2u);
  EXPECT_EQ(f.event_names(), kCreatureEvent);
}

TEST(SessionModelStack, CreatureRangeWithNothingToRemoveOnlyWarns) {
  SessionFixture f;
  f.model.own_id = kModelOwn;
  f.model.tracked_position = kTile;  // counts one creature, but the own id is in no order
  log::CaptureLog log;
  // No ground and one counted creature make the creature range [0, 1), so position 0 falls inside
  // it. Order and registry are both empty, which leaves even the unordered guess without a
  // candidate.
  f.model.remove_at_stackpos(kTile, 0);
  EXPECT_TRUE(
      log.contains("0x6C at Position { x: 100, y: 100, z: 7 } stackpos 0: resolved within the creature range "
                   "but no creature found to remove"));
  EXPECT_TRUE(f.events().empty());
}

TEST(SessionModelStack, OwnCreatureIsCountedAndNeverLeavesTheRegistryThroughRemoval) {
  SessionFixture f;
  f.model.own_id = kModelOwn;
  f.model.tracked_position = kTile;
  f.model.put_own_creature_first(kTile);
  f.model.creatures[kModelOwn] = creature(kModelOwn, kTile);  // briefly present, as after a 0x6A
  place(f.model, creature(kOther, kTile));
  // The own creature is counted once, although both tracked_position and the registry put it on
  // the tile: own plus kOther is 2, not 3.
  EXPECT_EQ(f.model.creature_count(kTile), 2u);
  EXPECT_EQ(f.model.creature_at_stackpos(kTile, 0), kModelOwn);
  EXPECT_EQ(f.model.creature_at_stackpos(kTile, 1), kOther);
  // For the own id, a removal takes it out of the tile's order and keeps the registry entry, so
  // kOther moves up to position 0.
  f.model.remove_at_stackpos(kTile, 0);
  EXPECT_TRUE(f.model.creatures.contains(kModelOwn));
  EXPECT_EQ(f.model.creature_order[kTile], (std::vector<std::uint32_t>{kOther}));
}

// [SECTION] Inserting and replacing items

struct InsertCase {
  const char* name;
  std::vector<TileItem> before;
  std::uint16_t id;
  std::vector<TileItem> after;
};

class SessionModelInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(SessionModelInsert, PutsTheItemWhereItsKindBelongs) {
  const InsertCase& c = GetParam();
  SessionSetup setup;
  // An empty before adds no entry, so into_empty_tile starts from a tile unknown to the table, not
  // from one with an empty list.
  if (!c.before.empty()) setup.initial[kTile] = c.before;
  SessionFixture f(setup);
  f.model.insert_tile_item(kTile, c.id, std::nullopt, 0);
  EXPECT_EQ(f.model.tile_items.copy_of(kTile), c.after);
  // Insertion changes the list silently, unlike remove_at_stackpos; a caller that wants the change
  // announced calls emit_tile_items.
  EXPECT_TRUE(f.events().empty());
}

// A top item goes directly after the last top item of a strictly lower order, with down items
// passed over. Order 2 into orders [1, 2] lands at index 1, before its equal; order 3 into [1,
// down, 2] lands at index 3. With no lower one in the list it goes to index 0. A down item goes to
// index 0 even when top items are there.
INSTANTIATE_TEST_SUITE_P(
    Table, SessionModelInsert,
    ::testing::Values(InsertCase{"top_in_front_of_equal_order",
                                 {item(kTop1), item(kTop2), kA},
                                 kTop2b,
                                 {item(kTop1), item(kTop2b), item(kTop2), kA}},
                      InsertCase{"top_after_last_lower_order",
                                 {item(kTop1), kA, item(kTop2)},
                                 kTop3,
                                 {item(kTop1), kA, item(kTop2), item(kTop3)}},
                      InsertCase{"top_into_tile_without_tops", {kA, kB}, kTop3, {item(kTop3), kA, kB}},
                      InsertCase{"down_item_first", {item(kTop1), kA}, kPlainB, {kB, item(kTop1), kA}},
                      InsertCase{"into_empty_tile", {}, kPlainA, {kA}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SessionModelInsert, WithoutKvxEveryItemGoesFirst) {
  SessionSetup setup;
  setup.top_orders = TopOrders::Absent;
  setup.initial[kTile] = {kA};
  SessionFixture f(setup);
  f.model.insert_tile_item(kTile, kTop1, std::nullopt, 0);
  EXPECT_EQ(f.model.tile_items.copy_of(kTile), (std::vector<TileItem>{item(kTop1), kA}));
}

struct ReplaceCase {
  const char* name;
  std::uint8_t stackpos;
  std::vector<TileItem> after;
  bool warns;
};

class SessionModelReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(SessionModelReplace, OverwritesTheResolvedItemOnly) {
  const ReplaceCase& c = GetParam();
  SessionFixture f(stacked_tile());
  place(f.model, creature(kOther, kTile));
  log::CaptureLog log;
  // Prefix and creature count are passed in, here 2 and 1 straight from the model. Both must
  // describe the tile as it stands, or the same stack position would resolve to another item.
  f.model.replace_tile_item(kTile, c.stackpos, f.model.top_prefix(kTile), f.model.creature_count(kTile), kStackable, 9,
                            4);
  EXPECT_EQ(f.model.tile_items.copy_of(kTile), c.after);
  EXPECT_EQ(log.contains("no tracked item resolves to this position"), c.warns);
  EXPECT_TRUE(f.events().empty());
}

// Must match the id, count and tier that the test above passes to replace_tile_item.
const TileItem kNew = item(kStackable, 9, 4);

// Positions 0 and 2 name the ground and the creature, which are not tracked items, so the update
// is dropped with a warning; a removal at 2 would take the creature instead. Position 5 gives down
// index 5 - 2 - 1 = 2, past the two down items. A replaced item keeps its place in the list.
INSTANTIATE_TEST_SUITE_P(Table, SessionModelReplace,
                         ::testing::Values(ReplaceCase{"ground", 0, {kA, kX, kB}, true},
                                           ReplaceCase{"top_item", 1, {kA, kNew, kB}, false},
                                           ReplaceCase{"creature", 2, {kA, kX, kB}, true},
                                           ReplaceCase{"newest_down_item", 3, {kNew, kX, kB}, false},
                                           ReplaceCase{"oldest_down_item", 4, {kA, kX, kNew}, false},
                                           ReplaceCase{"past_the_end", 5, {kA, kX, kB}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionModelReplace, WarningNamesPrefixCountAndList) {
  SessionFixture f(stacked_tile());
  log::CaptureLog log;
  f.model.replace_tile_item(kTile, 9, 2, 0, kPlainA, std::nullopt, 0);
  EXPECT_TRUE(
      log.contains("0x6B tile item update at Position { x: 100, y: 100, z: 7 } stackpos 9: no tracked item "
                   "resolves to this position (top_prefix=2, creature_count=0, tracked=[(100, None, 0), (111, "
                   "None, 0), (105, None, 0)]); ignoring update"));
}

// [SECTION] Tile items over the shared initial table

TEST(SessionModelTileItems, ChangesStayInTheOverlayAndWinOverTheInitialTable) {
  SessionSetup setup;
  setup.initial[kTile] = {kA};
  setup.initial[{101, 100, 7}] = {kB};
  SessionFixture f(setup);
  EXPECT_EQ(f.model.tile_items.changed_tiles(), 0u);
  EXPECT_EQ(f.model.tile_items.copy_of({101, 100, 7}), std::vector<TileItem>{kB});

  f.model.remove_at_stackpos(kTile, 0);  // the only item: the tile is now empty, not back to its start
  // The tile needs an entry with an empty list: were the entry erased, find() would fall through
  // to the initial table and A would come back.
  EXPECT_EQ(f.model.tile_items.find(kTile)->size(), 0u);
  EXPECT_TRUE(f.model.tile_items.contains(kTile));
  EXPECT_TRUE(std::ranges::equal(f.model.inputs().initial_tiles->at(kTile).items, std::vector<TileItem>{kA}));
  EXPECT_EQ(f.model.tile_items.changed_tiles(), 1u);

  const auto events = f.events_of<ev::TileItemsChanged>();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], (ev::TileItemsChanged{{}, kTile}));
}

// The store keeps the view in a window that follows the own creature; wherever the window has
// been moved, every tile answers as a plain overlay over the initial table would.
TEST(SessionModelTileItems, AnswersDoNotDependOnWhereTheWindowIs) {
  SessionSetup setup;
  std::unordered_map<Position, std::vector<TileItem>>& initial = setup.initial;
  const std::vector<Position> spots{{100, 100, 7},  {101, 99, 0},   {131, 100, 7}, {100, 121, 15}, {70, 80, 7},
                                    {100, 100, -1}, {100, 100, 16}, {3, 2, 7},     {0, 0, 0},      {1000, 1000, 7},
                                    {112, 110, 7},  {88, 90, 6},    {119, 121, 3}, {100, 132, 7},  {-5, 100, 7}};
  // Every second spot gets a starting entry, 8 of 15, so tiles with and without one are both
  // tried.
  for (std::size_t i = 0; i < spots.size(); i += 2) initial[spots[i]] = {item(kPlainA, std::nullopt, 1)};
  TileItemStore store(initial_tiles_of(setup));
  std::unordered_map<Position, std::vector<TileItem>> overlay;
  const auto expected = [&](Position p) -> const std::vector<TileItem>* {
    if (const auto it = overlay.find(p); it != overlay.end()) return &it->second;
    if (const auto it = initial.find(p); it != initial.end()) return &it->second;
    return nullptr;
  };
  const std::vector<Position> centres{{100, 100, 7}, {101, 100, 7}, {100, 140, 7}, {1000, 1000, 7},
                                      {100, 100, 9}, {120, 110, 7}, {99, 99, 7},   {3, 2, 7}};
  std::uint32_t seed = 7;
  // A fixed seed makes the same steps on each run, so a failing step can be repeated. Unsigned
  // overflow wraps, as the generator needs. The low bits are dropped because they are the least
  // random: with an odd factor and an odd addend the lowest one simply alternates.
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  for (int step = 0; step < 400; ++step) {
    const Position at = spots[next(static_cast<std::uint32_t>(spots.size()))];
    // The tier marks which step wrote an item, so leftovers of an older write show up as a
    // mismatch; it repeats after 64 steps, so step 70 writes 6 again.
    const auto tier = static_cast<std::uint8_t>(step % 64);
    switch (next(4)) {
      case 0: {
        // next(3) gives 0 to 2 items. An assigned empty list must still count as an entry and hide
        // the starting items.
        const std::vector<TileItem> items(next(3), item(kPlainB, std::nullopt, tier));
        store.assign(at, items);
        overlay[at] = items;
        break;
      }
      case 1: {
        const std::vector<TileItem> items(next(3), item(kStackable, 2, tier));
        store.assign_copy(at, items);
        overlay[at] = items;
        break;
      }
      case 2: {
        store.edit(at).push_back(item(kTop1, std::nullopt, tier));
        // The right side of an assignment is evaluated first, so expected(at) still sees the
        // initial table before overlay[at] creates an entry. If nothing has changed {100, 100, 7}
        // before, its first edit thus appends to the one starting item and gives two.
        if (!overlay.contains(at)) overlay[at] = expected(at) ? *expected(at) : std::vector<TileItem>{};
        overlay[at].push_back(item(kTop1, std::nullopt, tier));
        break;
      }
      default:
        store.centre_on(centres[next(static_cast<std::uint32_t>(centres.size()))]);
        break;
    }
    // All spots are compared after each step, not just the one touched, so a window move that
    // loses or mixes up another tile fails at that very step.
    for (const Position& p : spots) {
      const auto* want = expected(p);
      const auto got = store.find(p);
      ASSERT_EQ(got.has_value(), want != nullptr) << "step " << step << " at " << core::debug_text(p);
      if (want) {
        ASSERT_EQ(store.copy_of(p), *want) << "step " << step << " at " << core::debug_text(p);
      }
    }
    ASSERT_EQ(store.changed_tiles(), overlay.size()) << "step " << step;
  }
}

TEST(SessionModelTileItems, TileWithoutEntrySendsAnEmptyList) {
  SessionFixture f;
  f.model.emit_tile_items(kTile);
  EXPECT_EQ(f.events_of<ev::TileItemsChanged>(), (std::vector<ev::TileItemsChanged>{{{}, kTile}}));
}

// [SECTION] Creatures

TEST(SessionModelCreatures, StepDirections) {
  struct Case {
    int dx, dy;
    std::optional<Direction> expected;
  };
  // y grows to the south and x to the east. Just the eight one-tile steps have a direction: {-1,
  // 5} gives none instead of being clamped to SouthWest.
  const Case cases[] = {{0, -1, Direction::North}, {0, 1, Direction::South},      {1, -1, Direction::NorthEast},
                        {1, 0, Direction::East},   {1, 1, Direction::SouthEast},  {-1, -1, Direction::NorthWest},
                        {-1, 0, Direction::West},  {-1, 1, Direction::SouthWest}, {0, 0, std::nullopt},
                        {2, 0, std::nullopt},      {0, -2, std::nullopt},         {-1, 5, std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(step_direction(c.dx, c.dy), c.expected) << c.dx << "," << c.dy;
}

TEST(SessionModelCreatures, MoveUpdatesDirectionPositionAndBothOrders) {
  SessionFixture f;
  const Position to{101, 99, 7};
  place(f.model, creature(kOther, kTile));
  place(f.model, creature(8, to));
  f.model.move_other_creature(kOther, kTile, to);
  EXPECT_EQ(f.model.creatures[kOther].direction, Direction::NorthEast);
  EXPECT_EQ(f.model.creatures[kOther].position, to);
  EXPECT_TRUE(f.model.creature_order[kTile].empty());
  // The step {1, -1} gives NorthEast, and the arriving id goes in front of 8. One event covers the
  // whole move.
  EXPECT_EQ(f.model.creature_order[to], (std::vector<std::uint32_t>{kOther, 8}));
  EXPECT_EQ(f.event_names(), kCreatureEvent);
}

TEST(SessionModelCreatures, JumpKeepsTheDirection) {
  SessionFixture f;
  auto info = creature(kOther, kTile);
  info.direction = Direction::West;
  place(f.model, info);
  f.model.move_other_creature(kOther, kTile, {102, 100, 7});
  EXPECT_EQ(f.model.creatures[kOther].direction, Direction::West);
}

TEST(SessionModelCreatures, MoveOfUnknownCreatureDoesNothing) {
  SessionFixture f;
  f.model.move_other_creature(kOther, kTile, {101, 100, 7});
  // Asks the map itself, because operator[] would create the entry that must not exist: an unknown
  // id is turned away before either tile's order is touched.
  EXPECT_TRUE(f.model.creature_order.empty());
  EXPECT_TRUE(f.events().empty());
}

TEST(SessionModelCreatures, AddedCreatureGoesFirstOnItsTile) {
  SessionFixture f;
  place(f.model, creature(1, kTile));
  place(f.model, creature(2, kTile));
  // Id 2 is already at the back of the order, so it has to be moved, not added a second time: [1,
  // 2] becomes [2, 1].
  f.model.add_creature_to_tile(kTile, 2);
  EXPECT_EQ(f.model.creature_order[kTile], (std::vector<std::uint32_t>{2, 1}));
  EXPECT_EQ(f.event_names(), kCreatureEvent);
}

TEST(SessionModelCreatures, RevertedOwnMoveGoesBackAndAnnouncesIt) {
  SessionFixture f;
  const Position to{101, 100, 7};
  f.model.own_id = kModelOwn;
  f.model.tracked_position = to;
  f.model.put_own_creature_first(to);
  log::CaptureLog log;
  f.model.revert_own_move(kTile, to, "0x66 (east strip)", 12);
  EXPECT_TRUE(log.contains(
      "0x6D own move tail: expected 0x66 (east strip) at r.pos()=12, got something else — this 0x6D was "
      "mis-attributed as our own move (its old position matched tracked_position but it carried no own-move map "
      "strips, so it was really another creature's step from our tile); reverting our position from Position { x: "
      "101, y: 100, z: 7 } back to Position { x: 100, y: 100, z: 7 } and abandoning the rest of this message"));
  EXPECT_EQ(f.model.tracked_position, kTile);
  EXPECT_TRUE(f.model.creature_order[to].empty());
  EXPECT_EQ(f.model.creature_order[kTile], (std::vector<std::uint32_t>{kModelOwn}));
  const auto events = f.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(*events[0].get_if<ev::MapChanged>(), ev::MapChanged{kTile});
  EXPECT_TRUE(events[1].is<ev::CreaturesUpdated>());
  EXPECT_EQ(events[1].generation, 1u);
}

TEST(SessionModelCreatures, FarCreaturesLeaveTheRegistryButKeepTheirNames) {
  SessionFixture f;
  f.model.own_id = kModelOwn;
  f.model.tracked_position = kTile;
  f.model.creatures[kModelOwn] = creature(kModelOwn, {300, 300, 7});
  // The limit is inclusive and applies to x and y separately: creature 1 stands at the full
  // distance on both axes and stays. One tile more on one axis is enough to go, as creature 2
  // shows.
  place(f.model, creature(1, {100 + kFarCreatureDistance, 100 - kFarCreatureDistance, 7}, "near"));
  place(f.model, creature(2, {100 + kFarCreatureDistance + 1, 100, 7}, "east"));
  place(f.model, creature(3, {100, 100 - kFarCreatureDistance - 1, 3}, "north"));
  f.model.identity_cache = {{1, "near"}, {2, "east"}, {3, "north"}};
  EXPECT_EQ(f.model.drop_far_creatures(kTile), 2u);
  EXPECT_TRUE(f.model.creatures.contains(1));
  EXPECT_TRUE(f.model.creatures.contains(kModelOwn));
  EXPECT_FALSE(f.model.creatures.contains(2));
  EXPECT_FALSE(f.model.creatures.contains(3));
  // The own creature was never put in an order, so creature 1's tile is the one entry left: orders
  // emptied by the drop are erased, not kept as empty lists.
  EXPECT_EQ(f.model.creature_order.size(), 1u);
  EXPECT_EQ(f.model.identity_cache.size(), 3u);
  EXPECT_TRUE(f.events().empty());
}

// [SECTION] Containers, inventory and VIP list

OpenContainer container(std::uint8_t index, std::vector<SlotItem> items = {}) {
  OpenContainer c;
  c.index = index;
  c.container_item_id = 1988;
  c.name = "bag";
  c.capacity = 8;
  c.items = std::move(items);
  return c;
}

SlotItem slot_item(std::uint16_t id) { return SlotItem{id, std::nullopt, 0, false, false}; }

TEST(SessionModelContainers, ReopeningCountsUp) {
  SessionFixture f;
  for (std::uint32_t expected : {0u, 1u, 2u}) {
    // The container passed in is new each time; the count carries on from the one open under the
    // same index, and closing forgets it.
    f.model.open_container(container(0));
    EXPECT_EQ(f.model.containers.at(0).reopen_count, expected);
  }
  f.model.close_container(0);
  f.model.open_container(container(0));
  EXPECT_EQ(f.model.containers.at(0).reopen_count, 0u);
  EXPECT_EQ(f.events_of<ev::ContainersChanged>().size(), 5u);
}

TEST(SessionModelContainers, TheCopyListsContainersInContainerOrder) {
  SessionFixture f;
  for (const std::uint8_t index : {7, 0, 15, 3, 200, 1}) f.model.open_container(container(index));
  const auto sent = f.events_of<ev::ContainersChanged>();
  ASSERT_FALSE(sent.empty());
  std::vector<std::uint8_t> order;
  // Each event holds all open containers, so the last one is enough. They come by index as a
  // number, not in opening order or text order: 3 before 15, 15 before 200.
  for (const OpenContainer& c : sent.back().containers) order.push_back(c.index);
  EXPECT_EQ(order, (std::vector<std::uint8_t>{0, 1, 3, 7, 15, 200}));
}

TEST(SessionModelContainers, ChangesSendOnlyWhatThePartSays) {
  struct Case {
    const char* name;
    std::function<void(SessionModel&)> change;
    std::vector<std::uint16_t> items_after;  // of container 0 (open with items 1..5)
    bool sends;
  };
  // Slots count from 0, so five items fill 0 to 4 and slot 5 is out of range. A missing container
  // or slot is ignored without an event, except that closing sends a snapshot even when that
  // container is not open. Added items go to the front, which shifts the others by one slot.
  const std::vector<Case> cases{
      {"close_not_open", [](SessionModel& m) { m.close_container(3); }, {1, 2, 3, 4, 5}, true},
      {"add_to_open", [](SessionModel& m) { m.container_add_item(0, slot_item(9)); }, {9, 1, 2, 3, 4, 5}, true},
      {"add_to_not_open", [](SessionModel& m) { m.container_add_item(3, slot_item(9)); }, {1, 2, 3, 4, 5}, false},
      {"update_slot_4", [](SessionModel& m) { m.container_update_item(0, 4, slot_item(9)); }, {1, 2, 3, 4, 9}, true},
      {"update_slot_5", [](SessionModel& m) { m.container_update_item(0, 5, slot_item(9)); }, {1, 2, 3, 4, 5}, false},
      {"update_not_open", [](SessionModel& m) { m.container_update_item(3, 0, slot_item(9)); }, {1, 2, 3, 4, 5}, false},
      {"remove_slot_1", [](SessionModel& m) { m.container_remove_item(0, 1); }, {1, 3, 4, 5}, true},
      {"remove_slot_5", [](SessionModel& m) { m.container_remove_item(0, 5); }, {1, 2, 3, 4, 5}, false},
      {"remove_not_open", [](SessionModel& m) { m.container_remove_item(3, 0); }, {1, 2, 3, 4, 5}, false},
  };
  for (const auto& c : cases) {
    SessionFixture f;
    f.model.open_container(container(0, {slot_item(1), slot_item(2), slot_item(3), slot_item(4), slot_item(5)}));
    f.events();
    c.change(f.model);
    std::vector<std::uint16_t> ids;
    for (const auto& i : f.model.containers.at(0).items) ids.push_back(i.item_id);
    EXPECT_EQ(ids, c.items_after) << c.name;
    const auto sent = f.events_of<ev::ContainersChanged>();
    EXPECT_EQ(sent.size(), c.sends ? 1u : 0u) << c.name;
    if (!sent.empty()) {
      EXPECT_EQ(sent[0].containers.size(), f.model.containers.size()) << c.name;
    }
  }
}

TEST(SessionModelInventory, OnlySlotsOneToTenChange) {
  struct Case {
    std::uint8_t slot;
    std::optional<std::size_t> index;
  };
  // Slot n maps to index n - 1, so 1 is index 0 and 10 is index 9. Slots 0 and 11 must be turned
  // away before that step, or they would fall outside the array.
  for (const Case c : {Case{0, std::nullopt}, Case{1, 0}, Case{10, 9}, Case{11, std::nullopt}}) {
    SessionFixture f;
    f.model.set_inventory_slot(c.slot, slot_item(77));
    const auto sent = f.events_of<ev::InventorySlot>();
    if (!c.index) {
      EXPECT_TRUE(sent.empty()) << int(c.slot);
      EXPECT_EQ(f.model.inventory, (std::array<std::optional<SlotItem>, kInventorySlots>{})) << int(c.slot);
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].slots[*c.index], slot_item(77));
    EXPECT_EQ(sent[0].slots, f.model.inventory);
    f.model.set_inventory_slot(c.slot, std::nullopt);
    EXPECT_EQ(f.events_of<ev::InventorySlot>().at(0).slots[*c.index], std::nullopt);
  }
}

TEST(SessionModelVip, OnlineChangesOnlyForKnownIds) {
  SessionFixture f;
  f.model.vip_add({5, "Ana", false});
  f.model.vip_set_online(5, true);
  f.model.vip_set_online(6, true);
  f.model.vip_add({5, "Ana B", false});
  const auto sent = f.events_of<ev::VipListChanged>();
  // Four calls, three events: id 6 is unknown, so setting it online neither adds an entry nor
  // sends a list. Adding id 5 again replaces the whole entry, and online goes back to false.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].entries, (std::vector<VipEntry>{{5, "Ana", true}}));
  EXPECT_EQ(sent[2].entries, (std::vector<VipEntry>{{5, "Ana B", false}}));
}

TEST(SessionModelEvents, CreatureSnapshotCopiesTheWholeRegistry) {
  SessionFixture f;
  place(f.model, creature(1, kTile, "a"));
  place(f.model, creature(2, kTile, "b"));
  f.model.emit_creatures();
  const auto sent = f.events_of<ev::CreaturesUpdated>();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].creatures.size(), 2u);
  for (const auto& info : sent[0].creatures) EXPECT_EQ(info, f.model.creatures.at(info.id));
}

// [SECTION] Wire forms

TEST(SessionModelWire, ReadItemTakesACountByteOnlyWhenTheTypeHasOne) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<SlotItem> expected;
  };
  const SessionInputs inputs = make_inputs({});
  // The form is the id, then a count byte just for stackable, fluid and splash types, then an
  // attribute byte. Its low bits are the third field, 0x40 the first flag and 0x80 the second:
  // 0xC5 is 0x80 + 0x40 + 5. An id without a type, such as 99 or 500, has no count, so 7 is its
  // attribute. Id 115 is past the primary list and gets its count byte through the fallback list.
  const std::vector<Case> cases{
      {"plain", WireBuilder().u16(kPlainA).u8(0xC5), SlotItem{kPlainA, std::nullopt, 5, true, true}},
      {"stackable", WireBuilder().u16(kStackable).u8(20).u8(0x41), SlotItem{kStackable, 20, 1, true, false}},
      {"fluid", WireBuilder().u16(kFluid).u8(3).u8(0), SlotItem{kFluid, 3, 0, false, false}},
      {"splash", WireBuilder().u16(kSplash).u8(3).u8(0x80), SlotItem{kSplash, 3, 0, false, true}},
      {"fallback_list", WireBuilder().u16(kFallbackStackable).u8(2).u8(0), SlotItem{kFallbackStackable, 2, 0}},
      {"below_100", WireBuilder().u16(99).u8(7), SlotItem{99, std::nullopt, 7}},
      {"unknown", WireBuilder().u16(500).u8(7), SlotItem{500, std::nullopt, 7}},
      {"count_missing", WireBuilder().u16(kStackable), std::nullopt},
      {"attribute_missing", WireBuilder().u16(kPlainA), std::nullopt},
      {"id_cut", WireBuilder().u8(1), std::nullopt},
  };
  for (const auto& c : cases) {
    MessageReader r(c.bytes);
    EXPECT_EQ(read_item(r, inputs), c.expected) << c.name;
  }
}

TEST(SessionModelWire, ReadOutfitForms) {
  const std::vector<std::uint8_t> outfit = WireBuilder().u16(128).u8(1).u8(2).u8(3).u8(4);
  const std::vector<std::uint8_t> item_look = WireBuilder().u16(0).u16(2000);
  const std::vector<std::uint8_t> invisible = WireBuilder().u16(0).u16(0);
  const std::vector<std::uint8_t> cut = WireBuilder().u16(128).u8(1).u8(2).u8(3);
  MessageReader a(outfit), b(item_look), c(invisible), d(cut);
  // A first number other than 0 is followed by four single bytes. After 0 comes a second number:
  // 2000 becomes the item look and sets the first flag, while 0 sets the second flag. With just
  // three bytes left the whole outfit is refused, not partly filled.
  EXPECT_EQ(read_outfit(a), (Outfit{128, 1, 2, 3, 4, 0, false, false}));
  EXPECT_EQ(read_outfit(b), (Outfit{0, 0, 0, 0, 0, 2000, true, false}));
  EXPECT_EQ(read_outfit(c), (Outfit{0, 0, 0, 0, 0, 0, false, true}));
  EXPECT_EQ(read_outfit(d), std::nullopt);
}

TEST(SessionModelWire, TileItemDebugForms) {
  // These forms also appear in the log texts that the removal and replacement tests expect, so a
  // change here changes those as well.
  EXPECT_EQ(debug_text(item(100, 3, 1)), "(100, Some(3), 1)");
  const std::vector<TileItem> list{item(100), item(101, 2, 0)};
  EXPECT_EQ(debug_text(list), "[(100, None, 0), (101, Some(2), 0)]");
  EXPECT_EQ(debug_text(std::vector<TileItem>{}), "[]");
}

}  // namespace
}  // namespace kavra::net
