// The house preview's area (tiles, floors, pixel size, chunks, camera) for a key, when a preview
// is rendered again, the "housemap" start-up keyword and the house-on-map request over the App.
#include "app/frame/house_preview.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/app_state.hpp"
#include "tests/app/scoped_env.hpp"

namespace kavra::app {
namespace {

using testing::ScopedEnv;

// Floor comes first and the house id last, while HousePreviewKey itself starts with the id; the
// default lets the area cases leave it out.
HousePreviewKey key(std::uint8_t floor, std::uint16_t min_x, std::uint16_t min_y, std::uint16_t max_x,
                    std::uint16_t max_y, std::uint32_t house_id = 1) {
  return {house_id, floor, min_x, min_y, max_x, max_y};
}

// Tiles are first x, last x, first y, last y with both ends included: {98, 105, 198, 207} is 8 by
// 10 tiles, which at 32 pixels a tile gives 256 by 320. Chunk ranges include both ends too, and
// the camera centre is in pixels.
struct AreaCase {
  const char* what;
  HousePreviewKey key;
  TileArea tiles;
  std::vector<std::uint8_t> floors;
  std::array<std::uint32_t, 2> pixel_size;
  ChunkRange chunks_x;
  ChunkRange chunks_y;
  std::array<float, 2> camera_centre;
};

TEST(HousePreviewArea, a_key_gives_its_tiles_floors_size_chunks_and_camera) {
  // In the first case x runs from 100 - 2 = 98 to 103 + 2 = 105, and the centre is (98 + 105 + 1)
  // / 2 = 102 tiles, or 3264 pixels. Chunks are 32 tiles wide, so 97 to 106, with the reach added,
  // stays in chunk 3. The division rounds down: tiles left of 0 lie in chunk -1, not 0. In the
  // wide case the centre 1050 limits x to 1026 to 1074, 49 tiles or 1568 pixels.
  const std::vector<AreaCase> cases = {
      {"small house on the ground floor: two tiles of margin, one chunk of reach",
       key(7, 100, 200, 103, 205),
       {98, 105, 198, 207},
       {7},
       {256, 320},
       {3, 3},
       {6, 6},
       {3264.0f, 6496.0f}},
      {"wide house under ground: at most 24 tiles either side of the centre",
       key(8, 1000, 500, 1100, 510),
       {1026, 1074, 498, 512},
       {8},
       {1568, 480},
       {32, 33},
       {15, 16},
       {33616.0f, 16176.0f}},
      {"above ground: the floors from 7 down to the house's, chunks reaching 8 - z tiles",
       key(5, 64, 64, 66, 66),
       {62, 68, 62, 68},
       {7, 6, 5},
       {224, 224},
       {1, 2},
       {1, 2},
       {2096.0f, 2096.0f}},
      {"at the map's corner the margin reaches below 0 without wrapping",
       key(0, 0, 1, 3, 1),
       {-2, 5, -1, 3},
       {7, 6, 5, 4, 3, 2, 1, 0},
       {256, 160},
       {-1, 0},
       {-1, 0},
       {64.0f, 48.0f}},
      {"at the far edge the margin reaches past 65535 without wrapping",
       key(7, 65534, 65535, 65535, 65535),
       {65532, 65537, 65533, 65537},
       {7},
       {192, 160},
       {2047, 2048},
       {2047, 2048},
       {2097120.0f, 2097136.0f}},
      {"floor 6 draws 7 then 6",
       key(6, 10, 10, 10, 10),
       {8, 12, 8, 12},
       {7, 6},
       {160, 160},
       {0, 0},
       {0, 0},
       {336.0f, 336.0f}},
      {"a floor past 7 is drawn alone",
       key(15, 40, 40, 41, 41),
       {38, 43, 38, 43},
       {15},
       {192, 192},
       {1, 1},
       {1, 1},
       {1312.0f, 1312.0f}},
  };
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.what);
    const HousePreviewArea area = house_preview_area(c.key);
    EXPECT_EQ(area.tiles, c.tiles);
    // Compared as a sequence, since the order is the drawing order: the house's own floor comes
    // last, over those beneath it.
    EXPECT_EQ(std::vector<std::uint8_t>(area.floors().begin(), area.floors().end()), c.floors);
    EXPECT_EQ(area.pixel_size, c.pixel_size);
    EXPECT_EQ(area.chunks_x.first, c.chunks_x.first);
    EXPECT_EQ(area.chunks_x.last, c.chunks_x.last);
    EXPECT_EQ(area.chunks_y.first, c.chunks_y.first);
    EXPECT_EQ(area.chunks_y.last, c.chunks_y.last);
    EXPECT_EQ(area.camera_centre, c.camera_centre);
  }
}

TEST(HousePreviewArea, bounds_given_the_wrong_way_round_are_taken_in_order) {
  const HousePreviewArea ordered = house_preview_area(key(7, 100, 50, 110, 52));
  const HousePreviewArea inverted = house_preview_area(key(7, 110, 52, 100, 50));
  EXPECT_EQ(inverted.tiles, ordered.tiles);
  EXPECT_EQ(inverted.camera_centre, ordered.camera_centre);
  EXPECT_EQ(inverted.chunks_x.first, ordered.chunks_x.first);
  EXPECT_EQ(inverted.chunks_y.last, ordered.chunks_y.last);
  // With the margin, 100 to 110 becomes 98 to 112, 15 tiles, and 50 to 52 becomes 48 to 54, 7
  // tiles.
  EXPECT_EQ(inverted.pixel_size, (std::array<std::uint32_t, 2>{15 * 32, 7 * 32}));
}

// A floor one level lower shows one tile further down and right, so its tiles must start one
// earlier on both axes to fill the same picture. The area's 62 to 68 is first widened by a tile on
// each side, giving 61 to 69 on floor 5; floor 7, two levels lower, takes 59 to 67.
TEST(HousePreviewArea, lower_floors_are_drawn_over_tiles_shifted_by_their_floor_difference) {
  const HousePreviewArea area = house_preview_area(key(5, 64, 64, 66, 66));
  EXPECT_EQ(house_preview_floor_tiles(area, 5, 5), (TileArea{61, 69, 61, 69}));
  EXPECT_EQ(house_preview_floor_tiles(area, 6, 5), (TileArea{60, 68, 60, 68}));
  EXPECT_EQ(house_preview_floor_tiles(area, 7, 5), (TileArea{59, 67, 59, 67}));
}

TEST(HousePreviewState, renders_the_first_key_and_then_only_a_key_that_differs_in_any_part) {
  HousePreviewState state;
  const HousePreviewKey shown = key(7, 100, 200, 103, 205, 42);
  EXPECT_TRUE(house_preview_needs_render(state, shown));
  state.last_key = shown;
  EXPECT_FALSE(house_preview_needs_render(state, shown));

  // One copy for each part of the key. A new house id alone must render again, even over the same
  // tiles.
  std::vector<HousePreviewKey> changed(6, shown);
  changed[0].house_id = 43;
  changed[1].floor = 6;
  changed[2].min_x = 99;
  changed[3].min_y = 199;
  changed[4].max_x = 104;
  changed[5].max_y = 206;
  for (const HousePreviewKey& other : changed) EXPECT_TRUE(house_preview_needs_render(state, other));
}

TEST(HousePreviewState, the_texture_is_remade_only_without_one_or_for_another_size) {
  HousePreviewState state;
  EXPECT_TRUE(house_preview_texture_stale(state, {256, 320}));
  // An empty texture will do: what counts is that one is held and that the stored size matches, so
  // no GPU device is needed.
  state.texture = gpu::Texture{};
  state.size = {256.0f, 320.0f};
  EXPECT_FALSE(house_preview_texture_stale(state, {256, 320}));
  EXPECT_TRUE(house_preview_texture_stale(state, {256, 352}));
  EXPECT_TRUE(house_preview_texture_stale(state, {288, 320}));
}

TEST(HousemapKeyword, raises_one_request_per_process_only_for_the_case_sensitive_keyword) {
  const HousePreviewKey first = key(6, 10, 20, 12, 22);
  const HousePreviewKey second = key(7, 30, 40, 31, 41);

  HousePreviewState state;
  // A keyword that does not match must not use up the request, or the next call could not raise
  // it.
  raise_housemap_request(state, first, "houses,Housemap");
  EXPECT_FALSE(state.house_on_map);
  EXPECT_FALSE(state.housemap_raised);

  raise_housemap_request(state, first, "cyclopedia,housemap");
  EXPECT_EQ(state.house_on_map, (HouseArea{10, 20, 12, 22, 6}));
  // Emptied as if the request had been applied; housemap_raised stays set, which is what holds
  // back the second key.
  state.house_on_map.reset();
  raise_housemap_request(state, second, "housemap");
  EXPECT_FALSE(state.house_on_map);
}

class HouseOnMap : public ::testing::Test {
 protected:
  // The variable is unset first, so a value in the environment of the test run cannot raise a
  // request. The minimap starts closed and on floor 7 so that a change to either shows.
  void SetUp() override {
    env.unset("PELMORA_AUTOOPEN");
    GameScreen game;
    game.hud.minimap.open = false;
    app.screen = std::move(game);
    app.frame.player.position = {5, 6, 7};
    app.frame.player.camera_centre = {160.0f, 192.0f};
    app.floor = 7;
    app.minimap_floor = 7;
  }
  bool minimap_open() { return screen_hud(app.screen)->minimap.open; }

  ScopedEnv env;
  App app;
};

// The last tile counts in full, so the centre is (100 + 103 + 1) / 2 = 102 and (200 + 205 + 1) / 2
// = 203 tiles. The camera's centre (160, 192) gets half a tile, 16 pixels, added on each axis.
TEST_F(HouseOnMap, opens_the_minimap_on_the_house_floor_pans_to_its_centre_and_highlights_it) {
  app.house_preview.house_on_map = HouseArea{100, 200, 103, 205, 6};
  apply_house_on_map_request(app);

  EXPECT_TRUE(minimap_open());
  EXPECT_EQ(app.minimap_floor, 6);
  // The walk state holds a minimap floor of its own, which has to follow; app.floor stays on 7.
  EXPECT_EQ(app.game_frame.walk.minimap_floor, 6);
  EXPECT_EQ(app.floor, 7);
  // Centre (102, 203) tiles, from the camera's centre (176, 208).
  EXPECT_EQ(app.minimap_pan, (std::array<float, 2>{3264.0f - 176.0f, 6496.0f - 208.0f}));
  EXPECT_EQ(app.pan_player_position, (core::Position{5, 6, 7}));
  EXPECT_EQ(app.highlight_area, (HouseArea{100, 200, 103, 205, 6}));
  EXPECT_FALSE(app.house_preview.house_on_map);
}

// Halving in integers would turn 101.5 tiles into 101 and put the pan 16 pixels off. At the far
// corner the sum is 131071, too large for 16 bits, and its half must come out as 65535.5.
TEST_F(HouseOnMap, the_pan_halves_the_sums_as_floats) {
  struct Case {
    HouseArea house;
    std::array<float, 2> camera_centre;
    std::array<float, 2> pan;
  };
  const Case cases[] = {
      // (100 + 102 + 1) / 2 = 101.5 tiles; (7 + 7 + 1) / 2 = 7.5 tiles.
      {{100, 7, 102, 7, 7}, {10.5f, 20.25f}, {3248.0f - 26.5f, 240.0f - 36.25f}},
      {{0, 0, 0, 0, 7}, {0.0f, 0.0f}, {0.0f, 0.0f}},
      {{65535, 65535, 65535, 65535, 7}, {0.0f, 0.0f}, {65535.5f * 32.0f - 16.0f, 65535.5f * 32.0f - 16.0f}},
  };
  for (const Case& c : cases) {
    app.frame.player.camera_centre = c.camera_centre;
    app.house_preview.house_on_map = c.house;
    apply_house_on_map_request(app);
    EXPECT_EQ(app.minimap_pan, c.pan);
  }
}

// The request is cleared even though nothing is shown, so it cannot move the minimap once a game
// is entered later.
TEST_F(HouseOnMap, outside_the_game_the_request_is_dropped) {
  app.screen = LoginForm{};
  app.house_preview.house_on_map = HouseArea{1, 2, 3, 4, 6};
  apply_house_on_map_request(app);
  EXPECT_FALSE(app.house_preview.house_on_map);
  EXPECT_FALSE(app.minimap_pan);
  EXPECT_FALSE(app.highlight_area);
  EXPECT_EQ(app.minimap_floor, 7);
}

TEST_F(HouseOnMap, nothing_pending_changes_nothing) {
  apply_house_on_map_request(app);
  EXPECT_FALSE(minimap_open());
  EXPECT_FALSE(app.minimap_pan);
  EXPECT_FALSE(app.pan_player_position);
  EXPECT_FALSE(app.highlight_area);
}

TEST_F(HouseOnMap, the_keyword_shows_the_first_rendered_house_once_and_needs_a_rendered_preview) {
  const HousePreviewKey first = key(6, 10, 20, 12, 22);
  env.set("PELMORA_AUTOOPEN", "houses,housemap");

  // A frame without a rendered preview must leave the one request unspent, or the next step would
  // show nothing.
  house_on_map_step(app, std::nullopt);
  EXPECT_FALSE(minimap_open()) << "no preview rendered this frame";

  house_on_map_step(app, first);
  EXPECT_TRUE(minimap_open());
  EXPECT_EQ(app.highlight_area, (HouseArea{10, 20, 12, 22, 6}));
  EXPECT_FALSE(app.house_preview.house_on_map) << "applied in the same frame, then cleared";

  // Takes back what the first request did, so that a second one would be seen.
  screen_hud(app.screen)->minimap.open = false;
  app.highlight_area.reset();
  house_on_map_step(app, key(7, 30, 40, 31, 41));
  EXPECT_FALSE(minimap_open());
  EXPECT_FALSE(app.highlight_area);
}

// The first step, with the variable unset, must neither spend the request nor fix the answer. The
// highlight is then that of the second key, not of the first.
TEST_F(HouseOnMap, the_keyword_is_read_anew_each_time) {
  house_on_map_step(app, key(6, 10, 20, 12, 22));
  EXPECT_FALSE(app.highlight_area) << "PELMORA_AUTOOPEN unset";
  env.set("PELMORA_AUTOOPEN", "housemap");
  house_on_map_step(app, key(7, 30, 40, 31, 41));
  EXPECT_EQ(app.highlight_area, (HouseArea{30, 40, 31, 41, 7}));
}

}  // namespace
}  // namespace kavra::app
