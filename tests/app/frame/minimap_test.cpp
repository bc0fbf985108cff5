// Minimap colours, floor lists, tile updates and the widget mapping.
#include "app/frame/minimap.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kavra::app {
namespace {

using assets::ThingType;
using assets::Tile;
using assets::TileItem;
using core::Position;

// Item ids of the test table.
enum : std::uint16_t {
  kGroundNoColour = 100,  // ground speed, colour 0
  kBottom86 = 101,        // on-bottom, colour 86
  kGround30 = 102,        // ground speed, colour 30
  kTop10 = 103,           // on-top, colour 10
  kTop20 = 104,           // on-top, colour 20
  kPlain50 = 105,         // no class flags, colour 50
  kGround216 = 106,       // ground speed, colour 216
  kGroundLike = 107,      // ground speed, no colour of its own (augment override 40)
  kGround1 = 108,         // ground speed, colour 1
};

assets::DatFile minimap_things() {
  assets::DatFile dat;
  const auto add = [&](std::uint16_t id, std::optional<std::uint16_t> colour, bool top, bool bottom, bool ground) {
    ThingType t;
    t.id = id;
    t.set_minimap_color(colour);
    t.on_top = top;
    t.on_bottom = bottom;
    if (ground) t.set_ground_speed(150);
    // The table is indexed by id − 100, and this makes the new id its last entry: id 103 gives
    // four entries, the last at index 3. The ids must therefore be added in ascending order, as a
    // smaller one would cut off those already there.
    dat.items.resize(id - 99);
    dat.items[id - 100] = t;
  };
  add(kGroundNoColour, 0, false, false, true);
  add(kBottom86, 86, false, true, false);
  add(kGround30, 30, false, false, true);
  add(kTop10, 10, true, false, false);
  add(kTop20, 20, true, false, false);
  add(kPlain50, 50, false, false, false);
  add(kGround216, 216, false, false, true);
  add(kGroundLike, std::nullopt, false, false, true);
  add(kGround1, 1, false, false, true);
  return dat;
}

Tile tile(std::optional<std::uint16_t> ground, std::vector<std::uint16_t> items = {}) {
  Tile t;
  t.ground = ground;
  for (std::uint16_t id : items) t.items.push_back(TileItem{id, std::nullopt, 0});
  return t;
}

class MinimapTest : public ::testing::Test {
 protected:
  MinimapSources sources() const { return {tiles, things, overrides}; }

  void put(Position p, Tile t) { tiles[p] = std::move(t); }

  assets::DatFile things = minimap_things();
  // The second entry gives a colour to an id below 100, which the table above cannot hold, so the
  // override has to work without a thing type.
  std::unordered_map<std::uint16_t, std::uint16_t> overrides = {{kGroundLike, 40}, {50, 12}};
  assets::TileMap tiles;
};

void expect_rgb(const std::optional<MinimapRgb>& got, std::optional<MinimapRgb> expected, const std::string& name) {
  // A failed ASSERT leaves this helper but not the test that called it, so the remaining cases
  // still run. It also keeps the values from being read when one side has no colour.
  ASSERT_EQ(got.has_value(), expected.has_value()) << name;
  if (!got) return;
  // The channels are fifths, which a float does not hold exactly, hence the tolerance.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR((*got)[i], (*expected)[i], 1e-6f) << name << " channel " << i;
}

TEST_F(MinimapTest, TileColourFollowsClassesThenLastOfEqualClass) {
  struct Case {
    const char* name;
    Tile tile;
    std::optional<MinimapRgb> expected;
  };
  // The order of classes is on-top, on-bottom, ground, whatever the order of the items; within a
  // class the later item wins. An item of none of these classes gives no colour even if it has
  // one. The colours are base-6 digits over 5: 86 = 2·36 + 2·6 + 2 gives 0.4 in each channel.
  const std::vector<Case> cases = {
      {"on_bottom_item_over_colourless_ground", tile(kGroundNoColour, {kBottom86}), MinimapRgb{0.4f, 0.4f, 0.4f}},
      {"ground_colour_30_is_light_green", tile(kGround30), MinimapRgb{0.6f, 1.0f, 0.4f}},
      {"later_of_two_on_top_items_wins", tile(kGround30, {kTop10, kTop20}), MinimapRgb{0.0f, 0.6f, 0.4f}},
      {"on_top_beats_later_on_bottom", tile(kGround30, {kTop10, kBottom86}), MinimapRgb{0.0f, 0.2f, 0.8f}},
      {"on_bottom_beats_ground", tile(kGround30, {kBottom86}), MinimapRgb{0.4f, 0.4f, 0.4f}},
      {"class_three_items_only_give_none", tile(std::nullopt, {kPlain50}), std::nullopt},
      {"unknown_item_ids_give_none", tile(std::nullopt, {9999, 20}), std::nullopt},
      {"index_216_is_black", tile(kGround216), MinimapRgb{0.0f, 0.0f, 0.0f}},
      {"augment_override_colours_a_ground_like_item", tile(std::nullopt, {kGroundLike}), MinimapRgb{0.2f, 0.0f, 0.8f}},
      {"override_of_an_id_below_100_colours_a_ground", tile(50), MinimapRgb{0.0f, 0.4f, 0.0f}},
      {"nothing_at_all", tile(std::nullopt), std::nullopt},
  };
  for (const Case& c : cases) expect_rgb(minimap_tile_colour(sources(), c.tile), c.expected, c.name);
}

TEST(MinimapIndexRgb, ColourCubeWithTwoSpecialCases) {
  // An index is read as 36·red + 6·green + blue with digits 0 to 5, so 43 = 36 + 6 + 1 gives 0.2
  // three times and 180 = 5·36 is pure red. Index 30 would be plain green by that rule but has a
  // lighter colour of its own, and from 216 on, past the cube's end, the result is black.
  const std::vector<std::pair<std::uint16_t, MinimapRgb>> cases = {
      {0, {0, 0, 0}},   {30, {0.6f, 1.0f, 0.4f}}, {215, {1, 1, 1}},         {216, {0, 0, 0}},
      {999, {0, 0, 0}}, {1, {0, 0, 0.2f}},        {43, {0.2f, 0.2f, 0.2f}}, {180, {1, 0, 0}},
  };
  for (const auto& [index, rgb] : cases) expect_rgb(minimap_index_rgb(index), rgb, std::to_string(index));
}

TEST_F(MinimapTest, FloorListIsSortedByXThenYWithFitScale) {
  // The tiles are put in an order that differs from the expected one, so the list has to be sorted
  // while it is built.
  put({3, 1, 7}, tile(kGround1));
  put({1, 5, 7}, tile(kGround1));
  put({1, 2, 7}, tile(kGround1));
  put({9, 0, 7}, tile(kGroundNoColour));  // no colour, but counts for the extent
  put({2, 2, 6}, tile(kGround1));         // another floor
  MinimapCache cache;
  ensure_minimap_floor(cache, sources(), 7);
  const MinimapFloor& floor = cache.at(7);
  // Five tiles were put. The one on floor 6 and the one without a colour give no square, although
  // the latter still widens the extent used for the fit scale. Without it the extent would be 5
  // rows or 160, and the scale 1.44.
  ASSERT_EQ(floor.instances.size(), 3u);
  EXPECT_EQ(floor.instances[0].world_pos, (std::array<float, 2>{32, 64}));
  EXPECT_EQ(floor.instances[1].world_pos, (std::array<float, 2>{32, 160}));
  EXPECT_EQ(floor.instances[2].world_pos, (std::array<float, 2>{96, 32}));
  EXPECT_NEAR(floor.instances[0].tint[2], 0.2f, 1e-6f);
  EXPECT_EQ(floor.instances[0].tint[3], 1.0f);
  // Extent max(9 × 32, 6 × 32) = 288: 256 / 288 × 0.9.
  EXPECT_FLOAT_EQ(floor.fit_scale, 0.8f);
  // A new list has yet to be uploaded, which is what the flag asks for.
  EXPECT_TRUE(floor.dirty);
}

TEST_F(MinimapTest, FitScaleLimits) {
  put({5, 5, 7}, tile(kGround1));  // one tile: 256 / 32 × 0.9 = 7.2, capped to 4
  put({0, 0, 6}, tile(kGround1));
  // The rows 0 to 2,000,000 span about 64 million world pixels, so the plain formula would give
  // about 0.0000036.
  put({0, 2'000'000, 6}, tile(kGround1));  // huge extent: at least 0.0005
  MinimapCache cache;
  ensure_minimap_floor(cache, sources(), 7);
  ensure_minimap_floor(cache, sources(), 6);
  ensure_minimap_floor(cache, sources(), 3);  // empty floor
  EXPECT_FLOAT_EQ(cache.at(7).fit_scale, 4.0f);
  EXPECT_FLOAT_EQ(cache.at(6).fit_scale, 0.0005f);
  // An empty floor has no extent to divide by and takes the scale 1.
  EXPECT_FLOAT_EQ(cache.at(3).fit_scale, 1.0f);
  EXPECT_TRUE(cache.at(3).instances.empty());
}

TEST_F(MinimapTest, ExistingFloorIsNotRebuilt) {
  MinimapCache cache;
  ensure_minimap_floor(cache, sources(), 7);
  // This tile is put behind the cache's back. A built floor takes in changes through
  // update_minimap_tile, not through another ensure, so the list stays empty. Clearing the flag
  // below makes a rebuild visible in a second way.
  put({1, 1, 7}, tile(kGround1));
  cache.at(7).dirty = false;
  ensure_minimap_floor(cache, sources(), 7);
  EXPECT_TRUE(cache.at(7).instances.empty());
  EXPECT_FALSE(cache.at(7).dirty);
}

TEST_F(MinimapTest, FloorListHoldsEveryColouredTileOfDenseAndSpreadFloors) {
  // Each tile gets a ground and up to two items from the table (unknown ids and overrides too);
  // the list must be the coloured tiles of the floor, each with minimap_tile_colour, by x then y.
  const std::vector<std::uint16_t> ids = {kGroundNoColour, kBottom86,   kGround30, kTop10, kTop20, kPlain50,
                                          kGround216,      kGroundLike, kGround1,  50,     9999};
  struct Case {
    const char* name;
    std::vector<Position> positions;
  };
  std::vector<Position> block;
  // 60 × 40 = 2400 squares are too few for a floor to be kept as a grid, so the result can be
  // compared as a list.
  for (std::int32_t x = -30; x < 30; ++x) {
    for (std::int32_t y = 100; y < 140; ++y) block.push_back({x, y, 7});
  }
  std::vector<Position> spread;
  for (std::int32_t i = 0; i < 200; ++i) spread.push_back({(i * 7919) % 100'000 - 50'000, (i * 104'729) % 3'000, 7});
  const std::vector<Case> cases = {{"a dense block", block}, {"spread far apart", spread}};

  for (const Case& c : cases) {
    tiles = assets::TileMap();
    // The fixed seed makes each run use the same tiles. The picks come from the upper bits because
    // the low bits of such a generator repeat after a few steps.
    std::uint32_t state = 99;
    const auto pick = [&] {
      state = state * 1664525u + 1013904223u;
      return ids[(state >> 16) % ids.size()];
    };
    for (const Position& p : c.positions) {
      std::vector<std::uint16_t> items = {pick()};
      if (p.x % 3 == 0) items.push_back(pick());
      put(p, tile(pick(), items));
      // A coloured twin on floor 6 at each position would show up as extra squares if the floor
      // were not checked.
      put({p.x, p.y, 6}, tile(kGround30));  // another floor
    }
    std::vector<render::FlatInstance> expected;
    // The expected list is worked out tile by tile with the function tested above, independently
    // of how the floor is built.
    for (const auto& [position, view] : tiles) {
      if (position.z != 7) continue;
      if (const auto rgb = minimap_tile_colour(sources(), view)) {
        expected.push_back({{32.0f * static_cast<float>(position.x), 32.0f * static_cast<float>(position.y)},
                            {(*rgb)[0], (*rgb)[1], (*rgb)[2], 1.0f}});
      }
    }
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return std::pair(a.world_pos[0], a.world_pos[1]) < std::pair(b.world_pos[0], b.world_pos[1]);
    });
    // Guards against a table or seed that leaves nearly all tiles without colour, when the
    // comparison would prove little.
    ASSERT_GT(expected.size(), 10u) << c.name;
    MinimapCache cache;
    ensure_minimap_floor(cache, sources(), 7);
    EXPECT_EQ(cache.at(7).instances, expected) << c.name;
  }
}

class MinimapUpdateTest : public MinimapTest {
 protected:
  void SetUp() override {
    put({1, 1, 7}, tile(kGround1));
    put({4, 1, 7}, tile(kGround1));
    ensure_minimap_floor(cache, sources(), 7);
    // Both marks are set as if the floor had been uploaded and baked, so that a test can see
    // whether an update disturbs them. The list holds (1, 1) at index 0 and (4, 1) at index 1.
    cache.at(7).dirty = false;
    view.baked_floor = 7;
  }

  void update(Position p) {
    // The callback stands where the write into the uploaded squares would happen. It records the
    // index and the new square, so the tests need no graphics device.
    update_minimap_tile(cache, view, sources(), p,
                        [&](std::uint32_t i, const render::FlatInstance& f) { writes.emplace_back(i, f); });
  }

  MinimapCache cache;
  MinimapView view;
  std::vector<std::pair<std::uint32_t, render::FlatInstance>> writes;
};

TEST_F(MinimapUpdateTest, ChangedTileOfTheUploadedFloorIsWrittenInPlace) {
  view.uploaded_floor = 7;
  put({4, 1, 7}, tile(kGround30));
  update({4, 1, 7});
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].first, 1u);
  EXPECT_EQ(writes[0].second.tint, (std::array<float, 4>{0.6f, 1.0f, 0.4f, 1.0f}));
  EXPECT_EQ(cache.at(7).instances[1], writes[0].second);
  // The single write already brings the uploaded copy in line with the list, so no full upload is
  // asked for. The baked picture still shows the old colour and has to be made again.
  EXPECT_FALSE(cache.at(7).dirty);
  EXPECT_FALSE(view.baked_floor.has_value());
}

TEST_F(MinimapUpdateTest, ChangedTileOfAnotherUploadedFloorDirtiesTheList) {
  view.uploaded_floor = 6;
  put({1, 1, 7}, tile(kGround30));
  update({1, 1, 7});
  // The uploaded squares belong to floor 6, where index 0 is some other tile. A write would spoil
  // that floor's picture, so the change waits for the next upload of floor 7.
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(cache.at(7).dirty);
  EXPECT_FALSE(view.baked_floor.has_value());
}

TEST_F(MinimapUpdateTest, UnchangedColourCostsNothing) {
  view.uploaded_floor = 7;
  update({1, 1, 7});
  EXPECT_TRUE(writes.empty());
  EXPECT_FALSE(cache.at(7).dirty);
  // The bake stays valid as well. Updates that leave the colour alone, such as an item without a
  // minimap class being moved, must not cause a new bake.
  EXPECT_EQ(view.baked_floor, std::optional<std::uint8_t>(7));
}

TEST_F(MinimapUpdateTest, TileThatLostItsColourTurnsBackgroundGrey) {
  tiles.erase({1, 1, 7});
  update({1, 1, 7});
  // The square stays in the list, painted in the background colour. Taking it out would shift the
  // index of each square behind it.
  ASSERT_EQ(cache.at(7).instances.size(), 2u);
  EXPECT_EQ(cache.at(7).instances[0].tint, (std::array<float, 4>{0.05f, 0.05f, 0.05f, 1.0f}));
  EXPECT_TRUE(cache.at(7).dirty);
}

TEST_F(MinimapUpdateTest, NewColouredTileIsInsertedInOrder) {
  put({2, 9, 7}, tile(kGround1));
  update({2, 9, 7});
  const auto& list = cache.at(7).instances;
  ASSERT_EQ(list.size(), 3u);
  // (2, 9) sorts between (1, 1) and (4, 1), so it takes index 1 and the square behind it moves on.
  // One write in place cannot express that, which is why the floor is marked dirty.
  EXPECT_EQ(list[1].world_pos, (std::array<float, 2>{64, 288}));
  EXPECT_TRUE(cache.at(7).dirty);
  EXPECT_FALSE(view.baked_floor.has_value());
}

TEST_F(MinimapUpdateTest, NewTileWithoutColourAndUnbuiltFloorsChangeNothing) {
  put({2, 9, 7}, tile(std::nullopt, {kPlain50}));
  // The new tile holds just an item of no minimap class, so no square is added and nothing needs
  // drawing again.
  update({2, 9, 7});
  put({2, 9, 5}, tile(kGround1));
  // Floor 5 has no entry in the cache and must not gain one here; it will be built from the tiles
  // once it is shown. Floor -1 is ignored and must not wrap round to 255.
  update({2, 9, 5});
  update({2, 9, -1});
  EXPECT_EQ(cache.at(7).instances.size(), 2u);
  EXPECT_FALSE(cache.at(7).dirty);
  EXPECT_FALSE(cache.contains(5));
  EXPECT_EQ(view.baked_floor, std::optional<std::uint8_t>(7));
}

// Every tile of the floor with a colour as its square, by x then y: the list a floor stands for.
std::vector<render::FlatInstance> coloured_list(const assets::TileMap& tiles, const MinimapSources& sources,
                                                std::int8_t floor) {
  std::vector<render::FlatInstance> list;
  for (const auto& [position, view] : tiles) {
    if (position.z != floor) continue;
    if (const auto rgb = minimap_tile_colour(sources, view)) {
      list.push_back({{32.0f * static_cast<float>(position.x), 32.0f * static_cast<float>(position.y)},
                      {(*rgb)[0], (*rgb)[1], (*rgb)[2], 1.0f}});
    }
  }
  // Sorted here so that the result does not depend on the order in which the map hands out its
  // tiles.
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return std::pair(a.world_pos[0], a.world_pos[1]) < std::pair(b.world_pos[0], b.world_pos[1]);
  });
  return list;
}

// The picture the flat-quad pipeline keeps a floor's squares as, in either form; none for squares.
std::optional<render::FlatPicture> floor_picture(const MinimapFloor& floor) {
  if (floor.grid) return minimap_grid_picture(*floor.grid);
  // Gives nothing when the squares are too few or too far apart for a picture, which is also when
  // a floor is kept as a list.
  return render::flat_picture_of(floor.instances);
}

void expect_same_picture(const std::optional<render::FlatPicture>& got,
                         const std::optional<render::FlatPicture>& expected, const std::string& name) {
  ASSERT_EQ(got.has_value(), expected.has_value()) << name;
  if (!got) return;
  EXPECT_EQ(got->first_tile, expected->first_tile) << name;
  EXPECT_EQ(got->tiles, expected->tiles) << name;
  // Compared through a plain bool, so a mismatch does not print the thousands of texels.
  EXPECT_TRUE(got->texels == expected->texels) << name;
}

TEST_F(MinimapTest, LargeCompactFloorsAreKeptAsAGridThatDrawsLikeTheirList) {
  const std::vector<std::uint16_t> ids = {kGroundNoColour, kBottom86,   kGround30, kTop10, kTop20, kPlain50,
                                          kGround216,      kGroundLike, kGround1,  50,     9999};
  struct Case {
    const char* name;
    std::vector<Position> coloured;    // given a coloured ground
    std::vector<Position> colourless;  // only widen the floor
    bool grid;
  };
  const auto block = [](std::int32_t x0, std::int32_t y0, std::int32_t columns, std::int32_t rows) {
    std::vector<Position> tiles;
    for (std::int32_t x = x0; x < x0 + columns; ++x) {
      for (std::int32_t y = y0; y < y0 + rows; ++y) tiles.push_back({x, y, 7});
    }
    return tiles;
  };
  std::vector<Position> sparse;  // 64 × 64 squares, 60 tiles apart
  // These are 4096 squares, enough in number, but they span 63 × 60 + 1 = 3781 tiles on each axis,
  // so nearly the whole grid would be gaps.
  for (std::int32_t i = 0; i < 4096; ++i) sparse.push_back({(i % 64) * 60, (i / 64) * 60, 7});
  // Coloured tiles alone decide the form: a colourless tile 100,000 columns away does not stop the
  // 80 × 80 block from becoming a grid. The third case has 63 × 65 = 4095 squares, one below the
  // 4096 needed.
  const std::vector<Case> cases = {
      {"a block inside colourless edges", block(-40, 100, 80, 80), {{-45, 120, 7}, {0, 185, 7}}, true},
      {"a block with a far colourless tile", block(0, 0, 80, 80), {{100'000, 3, 7}}, true},
      {"one square fewer than a picture takes", block(0, 0, 63, 65), {}, false},
      {"squares too far apart for a picture", sparse, {}, false},
  };
  for (const Case& c : cases) {
    tiles = assets::TileMap();
    std::uint32_t state = 7;
    const auto pick = [&] {
      state = state * 1664525u + 1013904223u;
      return ids[(state >> 16) % ids.size()];
    };
    // Every tile coloured by its ground, some of them differently by an item on it.
    const std::vector<std::uint16_t> grounds = {kGround30, kGround216, kGround1};
    // The sum of the coordinates must not be negative, since the cast to an unsigned type would
    // then give a huge number. The smallest in the table is -40 + 100 = 60.
    for (const Position& p : c.coloured) put(p, tile(grounds[static_cast<std::size_t>(p.x + p.y) % 3], {pick()}));
    for (const Position& p : c.colourless) put(p, tile(kGroundNoColour));
    const std::vector<render::FlatInstance> expected = coloured_list(tiles, sources(), 7);
    // Confirms that no picked item took away its ground's colour, so the square counts named in
    // the cases hold.
    ASSERT_EQ(expected.size(), c.coloured.size()) << c.name;

    MinimapCache cache;
    ensure_minimap_floor(cache, sources(), 7);
    const MinimapFloor& floor = cache.at(7);
    EXPECT_EQ(floor.grid.has_value(), c.grid) << c.name;
    EXPECT_EQ(minimap_square_count(floor), expected.size()) << c.name;
    // A floor is held in one form at a time: with a grid its list stays empty, so code that needs
    // the number of squares has to ask minimap_square_count.
    EXPECT_EQ(floor.instances, c.grid ? std::vector<render::FlatInstance>() : expected) << c.name;
    // Both forms must lead to the same picture, or the minimap would look different depending on
    // the size of the floor.
    expect_same_picture(floor_picture(floor), render::flat_picture_of(expected), c.name);
  }
}

TEST_F(MinimapTest, AFloorKeptAsAGridAnswersEveryTileChangeAsItsList) {
  // 70 × 70 coloured tiles but one; the same squares kept as a list are the reference.
  for (std::int32_t x = 10; x < 80; ++x) {
    for (std::int32_t y = 20; y < 90; ++y) put({x, y, 7}, tile(kGround1));
  }
  // Replaces one of the coloured tiles, which leaves a gap in the grid and 4899 squares, still
  // enough for a grid.
  put({11, 20, 7}, tile(kGroundNoColour));
  MinimapCache grid_cache;
  ensure_minimap_floor(grid_cache, sources(), 7);
  ASSERT_TRUE(grid_cache.at(7).grid.has_value());
  MinimapCache list_cache;
  // Filled by hand, because ensure_minimap_floor would turn these squares into a grid as well.
  list_cache[7].instances = coloured_list(tiles, sources(), 7);

  struct Step {
    const char* name;
    Position at;
    std::optional<Tile> tile;  // none: the tile goes
    std::uint8_t uploaded_floor;
    bool stays_grid;
  };
  // The steps build on one another, so their order matters. The grid starts as columns 10 to 79
  // and rows 20 to 89. It grows towards (80, 95), then towards (8, 18), which moves its first
  // tile, and (12, 25) then checks that codes are still found. Reaching (3000, 3000) would take a
  // rectangle of almost 3000 × 3000 tiles, so the floor changes to a list and is still one in the
  // step after.
  const std::vector<Step> steps = {
      {"recoloured on the uploaded floor", {12, 25, 7}, tile(kGround30), 7, true},
      {"recoloured on a floor not uploaded", {13, 25, 7}, tile(kGround1, {kTop10}), 6, true},
      {"the same colour again", {12, 25, 7}, tile(kGround30), 7, true},
      {"a tile that goes turns grey", {14, 30, 7}, std::nullopt, 7, true},
      {"and again", {14, 30, 7}, std::nullopt, 7, true},
      {"a grey tile coloured again", {14, 30, 7}, tile(kGround216), 6, true},
      {"the colourless tile coloured", {11, 20, 7}, tile(kTop20), 7, true},
      {"a colourless tile outside", {5, 5, 7}, tile(kGroundNoColour), 7, true},
      {"a coloured tile just outside", {80, 95, 7}, tile(kBottom86), 7, true},
      {"a coloured tile outside above and left", {8, 18, 7}, tile(kTop10), 7, true},
      {"recoloured in the grown rectangle", {12, 25, 7}, tile(kGround1), 7, true},
      {"a coloured tile the picture cannot reach", {3000, 3000, 7}, tile(kGround30), 7, false},
      {"recoloured once a list", {12, 25, 7}, tile(kGround30), 7, false},
  };
  MinimapView grid_view;
  MinimapView list_view;
  for (const Step& step : steps) {
    if (step.tile) {
      put(step.at, *step.tile);
    } else {
      tiles.erase(step.at);
    }
    std::vector<std::pair<std::uint32_t, render::FlatInstance>> grid_writes;
    std::vector<std::pair<std::uint32_t, render::FlatInstance>> list_writes;
    // Views and flags are set afresh before each step, so what is compared afterwards is the
    // effect of that step alone. The tiles and both caches carry over.
    for (auto* view : {&grid_view, &list_view}) {
      view->uploaded_floor = step.uploaded_floor;
      view->baked_floor = 7;
    }
    grid_cache.at(7).dirty = false;
    list_cache.at(7).dirty = false;
    update_minimap_tile(grid_cache, grid_view, sources(), step.at,
                        [&](std::uint32_t i, const render::FlatInstance& f) { grid_writes.emplace_back(i, f); });
    update_minimap_tile(list_cache, list_view, sources(), step.at,
                        [&](std::uint32_t i, const render::FlatInstance& f) { list_writes.emplace_back(i, f); });

    const MinimapFloor& grid = grid_cache.at(7);
    const MinimapFloor& list = list_cache.at(7);
    // A grid has to name the same index as the list, and so must count squares and not tiles. In
    // the first step (12, 25) comes after 70 squares of column 10, 69 of column 11 because of its
    // gap, and 5 of its own column, which makes 144.
    EXPECT_EQ(grid_writes, list_writes) << step.name;
    EXPECT_EQ(grid.dirty, list.dirty) << step.name;
    EXPECT_EQ(grid_view.baked_floor, list_view.baked_floor) << step.name;
    EXPECT_EQ(grid.grid.has_value(), step.stays_grid) << step.name;
    // A tile that was removed still counts, as its square turns grey in both forms.
    EXPECT_EQ(minimap_square_count(grid), list.instances.size()) << step.name;
    if (!grid.grid) {
      EXPECT_EQ(grid.instances, list.instances) << step.name;
    }
    // Checked after each step, so a code stored in the wrong cell shows up at once, even while the
    // count still agrees.
    expect_same_picture(floor_picture(grid), render::flat_picture_of(list.instances), step.name);
  }
}

TEST(MinimapZoomScale, OneTilePerPixelAtLevelZeroDoublingPerLevelDownToTheFitScale) {
  MinimapView view;
  // The widget shows half the width of the 512-pixel texture, so level 0 is 512 / (2 × 32 × 160) =
  // 0.05. Each level up doubles that.
  view.widget_side = 160.0f;
  EXPECT_FLOAT_EQ(minimap_zoom_scale(view, 4.0f), 0.05f);  // 512 / 0.05 / 2 / 32 = 160 tiles across
  view.zoom_level = 2;
  EXPECT_FLOAT_EQ(minimap_zoom_scale(view, 4.0f), 0.2f);  // 40 tiles
  // Level -10 alone would give 0.05 / 1024. The scale is held at the smaller of the fit scale and
  // the level 0 scale, so a small floor with a fit scale of 4 is not blown up by the limit.
  view.zoom_level = -10;
  EXPECT_FLOAT_EQ(minimap_zoom_scale(view, 0.03f), 0.03f);  // stops where the floor fits
  EXPECT_FLOAT_EQ(minimap_zoom_scale(view, 4.0f), 0.05f);   // never wider than level 0 when it fits
  view.zoom_level = 0;
  // A widget not yet laid out would otherwise divide by zero. With side 1 the scale is 512 / 64 =
  // 8; the fit scale is a lower limit and does not hold it at 4.
  view.widget_side = 0.0f;  // taken as 1
  EXPECT_FLOAT_EQ(minimap_zoom_scale(view, 4.0f), 8.0f);
}

class MinimapMappingTest : public MinimapTest {
 protected:
  void SetUp() override {
    put({0, 0, 7}, tile(kGround1));
    // 4001 tiles make the fit scale about 0.0018, far below the 0.05 of level 0.
    put({4000, 4000, 7}, tile(kGround1));  // a wide floor, so the fit scale does not bind
    view.floor = 7;
    // Differs from the shown floor so that the tests can tell which of the two a result uses.
    view.camera_floor = 8;
    view.widget_side = 160.0f;  // s = 0.05: 160 tiles across
  }
  MinimapCache cache;
  MinimapView view;
};

TEST_F(MinimapMappingTest, WidgetPointsMapToTilesOfTheCameraFloorClampedToTheEdges) {
  view.camera_centre = {-16.0f, -16.0f};  // camera coordinate 0.5: the texture's middle
  struct Case {
    std::array<float, 2> point;
    std::int32_t x, y;
  };
  // One widget pixel is one tile here, and pixel 80 is world coordinate 0. Points are first
  // clamped to 0..160, so 500 acts as 160 and gives tile 80. Tiles are rounded down and not
  // towards zero: 79.5 lies half a tile before the origin and gives -1.
  const std::vector<Case> cases = {
      {{80, 80}, 0, 0},     {{0, 0}, -80, -80}, {{-50, 0}, -80, -80},  // left of the widget: its edge
      {{160, 160}, 80, 80}, {{500, 80}, 80, 0}, {{80.5f, 79.5f}, 0, -1},
  };
  for (const Case& c : cases) {
    const auto tile = minimap_point_to_tile(cache, view, sources(), c.point);
    ASSERT_TRUE(tile.has_value());
    // The tile is returned on floor 8, the camera's, although floor 7 supplies the list and the
    // fit scale.
    EXPECT_EQ(*tile, (Position{c.x, c.y, 8})) << c.point[0] << "," << c.point[1];
  }
  EXPECT_TRUE(cache.contains(7));  // built on the way
}

TEST_F(MinimapMappingTest, TileCentresOnTheWidgetEdgeAreInsideAndBeyondAreNot) {
  // The texture origin sits 80 tiles right and below tile (0, 0)'s centre, and the camera looks at it.
  view.texture_origin = {2576.0f, 2576.0f};
  view.camera_centre = {2560.0f, 2560.0f};
  // minimap_tile_to_point is not given the tiles and cannot build a missing floor, so the entry
  // has to be there first.
  ensure_minimap_floor(cache, sources(), 7);
  // The centre of tile 0 lies 2560 world pixels, or 80 tiles, before the origin at 2576. That is
  // 80 pixels left of the widget's middle, exactly on its edge.
  EXPECT_EQ(minimap_tile_to_point(cache, view, 0, 0), (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(minimap_tile_to_point(cache, view, 160, 160), (std::array<float, 2>{160.0f, 160.0f}));
  EXPECT_EQ(minimap_tile_to_point(cache, view, 80, 80), (std::array<float, 2>{80.0f, 80.0f}));
  // Points outside are reported as none and not clamped, unlike in the opposite direction, so that
  // a tile off the map is not drawn at the border.
  EXPECT_FALSE(minimap_tile_to_point(cache, view, -1, 0).has_value());
  EXPECT_FALSE(minimap_tile_to_point(cache, view, 0, 161).has_value());
}

TEST_F(MinimapMappingTest, CameraCoordinateKeepsTheViewInsideTheTexture) {
  // A camera far beyond the texture's edge is held at coordinate 0.75: the widget shows the
  // texture's right half.
  view.camera_centre = {1e6f, -16.0f};
  ensure_minimap_floor(cache, sources(), 7);
  const auto point = minimap_point_to_tile(cache, view, sources(), {0.0f, 80.0f});
  ASSERT_TRUE(point.has_value());
  // At coordinate 0.75 the widget covers 0.5 to 1 of the texture, so its left edge is the
  // texture's middle, world coordinate 0.
  EXPECT_EQ(point->x, 0);
  const auto back = minimap_tile_to_point(cache, view, 0, 0);
  ASSERT_TRUE(back.has_value());
  // A tile maps to its centre, half a tile and so half a pixel further on than its edge: 0 + 0.5
  // across. Down the widget the camera is not held, so the row comes out at 80 + 0.5.
  EXPECT_NEAR((*back)[0], 0.5f, 1e-3f);
  EXPECT_NEAR((*back)[1], 80.5f, 1e-3f);
}

TEST_F(MinimapMappingTest, TileToPointNeedsTheFloorsEntry) {
  // The fixture puts tiles but builds no floor, so the cache is empty and there is no fit scale to
  // work with.
  EXPECT_FALSE(minimap_tile_to_point(cache, view, 0, 0).has_value());
}

}  // namespace
}  // namespace kavra::app
