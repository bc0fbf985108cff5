/*
 * Checks the tables a frame is built from: creature highlights, recent creature squares, covered
 * creatures, a session's starting tiles, portrait caches and VIP icon picks. In the square tests,
 * note_creature_square stamps a creature with a time, expire_creature_squares drops old stamps,
 * and the highlight functions read the same table through the pointer in HighlightInputs. Times
 * are passed in as offsets from t0, so no test has to sleep. The VIP test alone writes to disk, in
 * a temporary directory selected through an environment variable.
 */
#include "app/frame/keyed_tables.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

struct TrackedCreature {
  core::Position position;
};

using Creatures = std::unordered_map<std::uint32_t, TrackedCreature>;

// An hour past the clock's epoch leaves room for earlier stamps such as t0 - 2s.
const KeyedClock::time_point t0 = KeyedClock::time_point{} + 1h;

TEST(CreatureHighlights, ColourRulesInPriorityOrder) {
  CreatureSquareTimes squares;
  note_creature_square(squares, 1, t0);
  note_creature_square(squares, 4, t0);
  note_creature_square(squares, 5, t0);
  struct Case {
    const char* what;
    std::optional<std::uint32_t> hovered, attack, follow;
    std::uint32_t creature;
    std::optional<HighlightColour> colour;
  };
  // After the label, a row gives the hovered, attack and follow ids, the creature asked about and
  // its expected colour. Creature 1 also has a square, so its four rows show that attack and
  // follow outrank a square as well as each other.
  const std::vector<Case> cases = {
      {"attack and follow target", {}, 1, 1, 1, k_attack_highlight},
      {"hovered attack and follow target", 1, 1, 1, 1, k_attack_hover_highlight},
      {"follow target", {}, 2, 1, 1, k_follow_highlight},
      {"hovered follow target", 1, {}, 1, 1, k_follow_hover_highlight},
      {"hovered with a square", 4, {}, {}, 4, k_hover_highlight},
      {"square", {}, {}, {}, 5, k_square_highlight},
      {"nothing", {}, {}, {}, 6, std::nullopt},
  };
  for (const Case& c : cases) {
    // The squares are 1 s old here, inside their two-second life; past it, the "square" row would
    // get no colour.
    const HighlightInputs in{7, c.hovered, c.attack, c.follow, &squares, t0 + 1s};
    EXPECT_EQ(creature_highlight(c.creature, in), c.colour) << c.what;
  }
}

TEST(CreatureHighlights, RebuiltFromTheShownFloorsCreaturesOnly) {
  const Creatures creatures = {{1, {{5, 5, 7}}}, {2, {{6, 5, 6}}}, {3, {{7, 5, 7}}}};
  CreatureSquareTimes squares;
  note_creature_square(squares, 2, t0);       // on another floor
  note_creature_square(squares, 3, t0 - 2s);  // arrived 2 s ago
  HighlightInputs in{7, std::nullopt, std::nullopt, std::nullopt, &squares, t0};
  // Empty for three different reasons: creature 1 has nothing to show, creature 2 has a fresh
  // square but stands on floor 6, and creature 3's square is exactly 2 s old, which already counts
  // as expired.
  EXPECT_TRUE(creature_highlights_for_frame(creatures, in).empty());

  in.attack_target = 1;
  in.follow_target = 2;
  // Creature 2 is the follow target, yet its floor still keeps it out.
  EXPECT_EQ(creature_highlights_for_frame(creatures, in), (CreatureHighlights{{1, k_attack_highlight}}));

  // One millisecond under the limit, so the square counts again. The inputs hold a pointer to the
  // table and see the new stamp without being rebuilt.
  note_creature_square(squares, 3, t0 - 1999ms);
  EXPECT_EQ(creature_highlights_for_frame(creatures, in),
            (CreatureHighlights{{1, k_attack_highlight}, {3, k_square_highlight}}));
}

TEST(CreatureSquares, ExpireAfterTwoSecondsEvenOffTheShownFloor) {
  CreatureSquareTimes squares;
  note_creature_square(squares, 1, t0);
  note_creature_square(squares, 2, t0 + 500ms);
  expire_creature_squares(squares, t0 + 1999ms);
  EXPECT_EQ(squares.size(), 2u);
  EXPECT_TRUE(creature_square_recent(squares, 1, t0 + 1999ms));
  EXPECT_FALSE(creature_square_recent(squares, 1, t0 + 2s));
  // Creature 1's stamp is now 2000 ms old and goes; creature 2's is 1500 ms old and stays.
  expire_creature_squares(squares, t0 + 2s);
  EXPECT_FALSE(squares.contains(1));
  EXPECT_TRUE(squares.contains(2));
  // A new notification replaces the old time.
  note_creature_square(squares, 2, t0 + 2s);
  // The replaced stamp of t0 + 500ms would be 2.5 s old by now and be dropped; the new one is 1 s
  // old.
  expire_creature_squares(squares, t0 + 3s);
  EXPECT_TRUE(squares.contains(2));
}

TEST(CoveredCreatures, ShownFloorCreaturesThatTheCoverTestHides) {
  const Creatures creatures = {{1, {{5, 5, 7}}}, {2, {{5, 6, 6}}}, {3, {{9, 5, 7}}}};
  std::int8_t seen_cut_off = -1;
  // Hides x == 5 on every floor, so only the floor filter can tell creatures 1 and 2 apart. It
  // also records the cut-off to show that the caller's value arrives unchanged.
  const auto covered = [&](core::Position position, std::int8_t cut_off) {
    seen_cut_off = cut_off;
    return position.x == 5;
  };
  EXPECT_EQ(covered_creatures_for_frame(creatures, 7, 4, covered), (CoveredCreatures{1}));
  EXPECT_EQ(seen_cut_off, 4);
  EXPECT_EQ(covered_creatures_for_frame(creatures, 6, 4, covered), (CoveredCreatures{2}));
}

// A session starts from the world's tiles as they were loaded: each tile's ground prefix and its
// items, and nothing the main thread's own map takes in afterwards.
TEST(SessionTileTables, ASessionStartsFromACopyOfTheLoadedTiles) {
  assets::TileMap tiles;
  tiles[{1, 1, 7}] = assets::Tile{{}, std::uint16_t{100}, 0};
  tiles[{2, 1, 7}] = assets::Tile{{{200, std::nullopt, 0}, {201, std::uint8_t{5}, 3}}, std::nullopt, 0};
  const SharedSessionTables tables = shared_session_tables(tiles);
  // Added after the tables were built; it would turn up in the checks below if they still referred
  // to this map.
  tiles[{3, 1, 7}] = assets::Tile{{{202, std::nullopt, 0}}, std::uint16_t{100}, 0};

  net::SessionInputs inputs;
  inputs.initial_tiles = tables.initial_tiles;
  // Three distinct answers: 1 for a tile with ground, 0 for a loaded tile without it, and nullopt
  // for a tile absent from the copy.
  EXPECT_EQ(inputs.ground_prefix_entry({1, 1, 7}), 1);
  EXPECT_EQ(inputs.ground_prefix_entry({2, 1, 7}), 0);
  EXPECT_EQ(inputs.ground_prefix_entry({3, 1, 7}), std::nullopt);
  const net::TileItemStore store(tables.initial_tiles);
  // A tile with ground but no items gets no entry in the item store.
  EXPECT_FALSE(store.contains({1, 1, 7}));
  EXPECT_EQ(store.copy_of({2, 1, 7}),
            (std::vector<assets::TileItem>{{200, std::nullopt, 0}, {201, std::uint8_t{5}, 3}}));
  EXPECT_FALSE(store.contains({3, 1, 7}));
}

// Reaches a size of count only if key gives a different key for each index.
template <class Cache, class Key>
void fill(Cache& cache, std::size_t count, Key (*key)(std::size_t)) {
  for (std::size_t i = 0; i < count; ++i) cache.get_or_make(key(i), [] { return UiTextureHandle{}; });
}

PortraitKey portrait(std::size_t i) { return {static_cast<std::uint32_t>(i), 1, 2}; }
PlayerPortraitKey player(std::size_t i) { return {3, static_cast<std::uint32_t>(i)}; }

TEST(PortraitCaches, EmptiedWholeWhenANewEntryArrivesAtTheLimit) {
  PortraitCache portraits;
  fill(portraits, 511, portrait);
  portraits.get_or_make(portrait(511), [] { return UiTextureHandle{}; });
  EXPECT_EQ(portraits.size(), 512u);
  // A key it holds is found without making anything.
  int made = 0;
  portraits.get_or_make(portrait(3), [&] {
    ++made;
    return UiTextureHandle{};
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(portraits.size(), 512u);
  // The 513th distinct key empties the cache before it is stored, leaving 1 entry; evicting a
  // single old entry would have left 512.
  portraits.get_or_make(portrait(9999), [] { return UiTextureHandle{}; });
  EXPECT_EQ(portraits.size(), 1u);
  EXPECT_NE(portraits.find(portrait(9999)), nullptr);
  EXPECT_EQ(portraits.find(portrait(3)), nullptr);

  PlayerPortraitCache players;
  fill(players, 256, player);
  EXPECT_EQ(players.size(), 256u);
  players.get_or_make(player(256), [] { return UiTextureHandle{}; });
  EXPECT_EQ(players.size(), 1u);
}

// Binary mode keeps line endings as written. A file that cannot be opened also yields an empty
// string.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(VipIcons, EveryPickWritesTheWholeTable) {
  testing::TempDir dir;
  testing::ScopedEnv env;
  const std::filesystem::path file = dir.path() / "vip_icons.cfg";
  env.set("KAVRA_VIP_ICON_FILE", file.string());

  VipIconTable table;
  pick_vip_icon(table, "Ann", 3);
  EXPECT_EQ(table, (VipIconTable{{"Ann", 3}}));
  EXPECT_EQ(read_file(file), "Ann=3\n");

  pick_vip_icon(table, "Ann", 5);
  EXPECT_EQ(read_file(file), "Ann=5\n");

  // Icon 0 for a VIP without an entry changes nothing and still writes the file.
  std::filesystem::remove(file);
  // The file was just removed, so the text read back below must come from this pick.
  pick_vip_icon(table, "Bob", 0);
  EXPECT_EQ(table, (VipIconTable{{"Ann", 5}}));
  EXPECT_EQ(read_file(file), "Ann=5\n");

  pick_vip_icon(table, "Ann", 0);
  EXPECT_TRUE(table.empty());
  // Checked separately because read_file returns the same empty string for a missing file.
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(read_file(file), "");
}

}  // namespace
}  // namespace kavra::app
