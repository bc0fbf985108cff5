// The world draw list: one instance list, patterns, elevation, animation phases, floors and the tile
// queries, on thing types written in place and an injected clock.
#include "app/frame/world_draw_list.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "app/frame/render_geometry.hpp"
#include "tests/app/draw_list_fixture.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

using testing::Drawn;
using testing::DrawWorld;
using testing::item;
using testing::replay;
using testing::sprites_of;
using testing::thing;

// The id travels in the horizontal texture offset, from which the tests read it back through
// replay() and sprites_of(). The instance sits at the origin with a unit size and an opaque white
// tint.
render::WorldInstance sprite(int id) { return {{0.0f, 0.0f}, {static_cast<float>(id), 0.0f}, {1, 1}, {1, 1, 1, 1}}; }
// Carries its id the same way as sprite() and leaves the other fields at their defaults, the kind
// included, since push_outfit() sets that.
render::WorldInstance outfit(int id) {
  render::WorldInstance o;
  o.uv_offset = {static_cast<float>(id), 0.0f};
  return o;
}

// ---------------------------------------------------------------------------------------------
// The instance list
// ---------------------------------------------------------------------------------------------

TEST(WorldDrawListInstances, one_list_keeps_append_order_with_each_instances_kind_and_page) {
  // The pushes mix kinds and pages on purpose. Grouping by either would reorder the ids, whereas
  // the list has to come back as 1 to 9, because later instances are painted over earlier ones.
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_sprite(list, 0, sprite(1));
  push_sprite(list, 0, sprite(2));
  push_outfit(list, 0, outfit(3));
  push_outfit(list, 0, outfit(4));
  push_sprite(list, 1, sprite(5));
  push_sprite(list, 0, sprite(6));
  // The kind pushed wins over the one the instance came with.
  render::WorldInstance marked = outfit(7);
  // Both instances arrive with the opposite kind of the function they are pushed through. Number 7
  // must read back as 'o' and number 8 as 's', the seventh and eighth letters of the expected
  // string.
  marked.kind = render::InstanceKind::Sprite;
  push_outfit(list, 1, marked);
  render::WorldInstance plain = sprite(8);
  plain.kind = render::InstanceKind::Outfit;
  push_sprite(list, 0, plain);
  push_sprite(list, 0, sprite(9));

  const std::vector<Drawn> drawn = replay(list);
  EXPECT_EQ(sprites_of(drawn), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
  std::vector<std::uint32_t> pages;
  std::string kinds;
  for (const Drawn& d : drawn) {
    pages.push_back(d.page);
    kinds += d.kind == render::InstanceKind::Outfit ? 'o' : 's';
  }
  EXPECT_EQ(pages, (std::vector<std::uint32_t>{0, 0, 0, 0, 1, 0, 1, 0, 0}));
  EXPECT_EQ(kinds, "ssoossoss");
  // A single range spans the nine instances although page and kind change along the way, which is
  // what lets one draw call cover them.
  EXPECT_EQ(list.range(), (render::InstanceRange{0, 9}));
}

TEST(WorldDrawListInstances, reset_empties_the_list_and_keeps_the_pages) {
  WorldDrawList list = WorldDrawList::with_pages(3);
  push_sprite(list, 2, sprite(1));
  push_outfit(list, 1, outfit(2));
  // Clearing drops the instances but not the page count, so the same list can be filled again for
  // the next frame without being told its pages anew.
  list.reset();
  EXPECT_EQ(list.page_count(), 3u);
  EXPECT_TRUE(list.instances.empty());
  EXPECT_EQ(list.range(), (render::InstanceRange{0, 0}));
}

TEST(WorldDrawListInstances, a_full_view_of_8_floors_on_alternating_pages_is_one_draw) {
  // Every tile of the 8 floors in view: a ground, an item on page 1 and a top item on page 0, so
  // that the page changes twice on every tile.
  DrawWorld w;
  w.set_item(thing(100, 1));
  w.set_item(thing(101, testing::k_page1_sprites + 1));
  w.set_item(thing(102, 2)).on_top = true;
  // The indexed square of 41 x 41 tiles is larger than the view of 25 x 21, and still covers it on
  // floor 0, where the visible area is shifted by seven tiles to x 95 to 119 and y 97 to 117.
  for (std::int8_t z = 0; z <= 7; ++z) {
    for (std::int32_t x = 80; x <= 120; ++x) {
      for (std::int32_t y = 80; y <= 120; ++y) w.index_tile({x, y, z}, 100, {item(101), item(102)});
    }
  }
  WorldDrawList list = WorldDrawList::with_pages(2);
  for (std::uint8_t z = 0; z <= 7; ++z) {
    build_floor_draw_list(w.inputs(), list, z, floor_pixel_offset(z, 7), k_opaque_white, nullptr);
  }
  std::size_t page_changes = 0;
  for (std::size_t i = 1; i < list.instances.size(); ++i)
    page_changes += list.instances[i].page != list.instances[i - 1].page;
  // Guards against an empty proof: a list that hardly changed page would fit one range anyway.
  // Here 525 tiles on each of 8 floors, with two changes a tile, give about 8400.
  ASSERT_GT(page_changes, 1000u);
  EXPECT_EQ(list.range(), (render::InstanceRange{0, static_cast<std::uint32_t>(list.instances.size())}));
}

TEST(WorldDrawListInstancesDeathTest, a_page_past_the_lists_pages_is_a_broken_invariant) {
  WorldDrawList list = WorldDrawList::with_pages(2);
  // Page 2 is the first index out of range for two pages, whose valid indexes are 0 and 1. The
  // program stops at the push, before a bad page can reach the instance list.
  EXPECT_DEATH(push_sprite(list, 2, sprite(1)), "atlas page 2, but the list has 2 pages");
  EXPECT_DEATH(push_outfit(list, 5, outfit(1)), "atlas page 5");
}

// ---------------------------------------------------------------------------------------------
// Patterns
// ---------------------------------------------------------------------------------------------

struct PatternCase {
  const char* name;
  bool stackable;
  bool fluid;
  std::uint8_t pattern_x, pattern_y, pattern_z;
  // No value means that the item carries no amount, which is a different input from an amount of
  // 0, though both end at picture (0, 0) for a stackable.
  std::optional<std::uint8_t> count;
  core::Position position;
  // The pattern indexes in the order x, y, z, each below its pattern count, with a count of 0
  // taken as 1.
  std::array<std::size_t, 3> expected;
};

// In a 4 x 2 stackable the top row shows small amounts, 4 being (3, 0), and the bottom row starts
// at 5, 10, 25 and 50, so 7 gives (0, 1). Fluids count in rows of four and then wrap: 6 is column
// 2, row 1, and with 2 x 1 patterns both wrap to 0. Other things use their position modulo the
// counts: (5, 7, 7) with 2, 3, 2 gives (1, 1, 1). Negative coordinates wrap into range, so -1
// modulo 3 is 2 and -6 modulo 4 is 2.
const PatternCase k_pattern_cases[] = {
    {"stackable_7_of_4x2", true, false, 4, 2, 1, 7, {0, 0, 7}, {0, 1, 0}},
    {"stackable_7_of_3x1", true, false, 3, 1, 1, 7, {0, 0, 7}, {0, 0, 0}},
    {"stackable_without_count", true, false, 4, 2, 1, std::nullopt, {0, 0, 7}, {0, 0, 0}},
    {"stackable_count_0", true, false, 4, 2, 1, 0, {0, 0, 7}, {0, 0, 0}},
    {"stackable_1", true, false, 4, 2, 1, 1, {0, 0, 7}, {0, 0, 0}},
    {"stackable_4", true, false, 4, 2, 1, 4, {0, 0, 7}, {3, 0, 0}},
    {"stackable_5", true, false, 4, 2, 1, 5, {0, 0, 7}, {0, 1, 0}},
    {"stackable_10", true, false, 4, 2, 1, 10, {0, 0, 7}, {1, 1, 0}},
    {"stackable_25", true, false, 4, 2, 1, 25, {0, 0, 7}, {2, 1, 0}},
    {"stackable_50", true, false, 4, 2, 1, 50, {0, 0, 7}, {3, 1, 0}},
    {"stackable_255", true, false, 4, 2, 1, 255, {0, 0, 7}, {3, 1, 0}},
    {"fluid_6_of_4x4", false, true, 4, 4, 1, 6, {0, 0, 7}, {2, 1, 0}},
    {"fluid_6_of_2x1", false, true, 2, 1, 1, 6, {0, 0, 7}, {0, 0, 0}},
    {"fluid_6_of_3x2", false, true, 3, 2, 1, 6, {0, 0, 7}, {2, 1, 0}},
    {"fluid_without_count", false, true, 4, 4, 1, std::nullopt, {0, 0, 7}, {0, 0, 0}},
    {"position_patterns", false, false, 2, 3, 2, std::nullopt, {5, 7, 7}, {1, 1, 1}},
    {"negative_coordinates_wrap_upwards", false, false, 3, 4, 1, std::nullopt, {-1, -6, 7}, {2, 2, 0}},
    {"zero_pattern_counts_count_as_one", false, false, 0, 0, 0, std::nullopt, {5, 7, 7}, {0, 0, 0}},
};

class ThingPattern : public ::testing::TestWithParam<PatternCase> {};

TEST_P(ThingPattern, picks_the_expected_pattern) {
  const PatternCase& c = GetParam();
  assets::ThingType t;
  t.stackable = c.stackable;
  t.fluid_container = c.fluid;
  t.pattern_x = c.pattern_x;
  t.pattern_y = c.pattern_y;
  t.pattern_z = c.pattern_z;
  EXPECT_EQ(thing_pattern(t, c.position, c.count), c.expected);
}

// The row's name becomes part of the test's name, so names in the table must be unique and hold
// letters, digits and underscores alone.
INSTANTIATE_TEST_SUITE_P(Cases, ThingPattern, ::testing::ValuesIn(k_pattern_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PushThingSprites, draws_the_pattern_picture_of_a_stackable_amount) {
  DrawWorld w;
  // Eight sprites, 500 to 507, one for each picture of the 4 x 2 pattern. An amount of 7 falls in
  // the step that starts at 5.
  assets::ThingType coins = thing(150, 500, 8);
  coins.stackable = true;
  coins.pattern_x = 4;
  coins.pattern_y = 2;
  w.set_item(coins);
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_thing_sprites(w.inputs(), list, 150, {100, 100, 7}, {3200, 3200}, k_opaque_white, 0.0f, 7, 0);
  // Pattern (0, 1) is picture 0 + 4 · 1.
  EXPECT_EQ(sprites_of(replay(list)), std::vector<int>{504});
}

// ---------------------------------------------------------------------------------------------
// One thing: cells, displacement, skipped sprites, glow
// ---------------------------------------------------------------------------------------------

TEST(PushThingSprites, draws_nothing_below_id_100_or_without_a_thing_type) {
  DrawWorld w;
  w.set_item(thing(100, 10));
  WorldDrawList list = WorldDrawList::with_pages(2);
  // 0, 50 and 99 lie under the lowest item id that is drawn, while 101 and 60000 are high enough
  // but have no type in this world. Neither group may append anything or fail.
  for (const std::uint16_t id : {0, 50, 99, 101, 60000}) {
    push_thing_sprites(w.inputs(), list, static_cast<std::uint16_t>(id), {1, 1, 7}, {32, 32}, k_opaque_white, 0.0f,
                       std::nullopt, 0);
  }
  EXPECT_TRUE(replay(list).empty());
}

TEST(PushThingSprites, cells_go_layer_by_layer_right_to_left_from_the_displaced_corner) {
  DrawWorld w;
  // The eight sprites are 2 · 2 cells times 2 layers, numbered in the order in which the cells are
  // to be drawn, so the expected ids simply count up.
  assets::ThingType big = thing(120, 40, 8);  // 2 x 2 cells, 2 layers
  big.width = 2;
  big.height = 2;
  big.layers = 2;
  big.set_displacement(assets::ThingDisplacement{8, 4});
  w.set_item(big);
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 5.0f, std::nullopt, 0);
  const auto drawn = replay(list);
  ASSERT_EQ(drawn.size(), 8u);
  EXPECT_EQ(sprites_of(drawn), (std::vector<int>{40, 41, 42, 43, 44, 45, 46, 47}));
  // base = world − displacement − elevation = (307, 311); cell (w, h) at base − 32 · (w, h).
  EXPECT_EQ(drawn[0].x, 307.0f);
  EXPECT_EQ(drawn[0].y, 311.0f);
  // Cell (1, 0) is 32 px left of the corner, 307 − 32 = 275, and cell (0, 1) is 32 px above it,
  // 311 − 32 = 279. The fifth instance starts the second layer back at the corner.
  EXPECT_EQ(drawn[1].x, 275.0f);
  EXPECT_EQ(drawn[2].y, 279.0f);
  EXPECT_EQ(drawn[4].x, 307.0f);
}

TEST(PushThingSprites, augment_displacement_applies_when_the_type_has_none) {
  DrawWorld w;
  w.set_item(thing(120, 40));
  // The type leaves its displacement unset, so the augment's (3, 2) is subtracted from (320, 320),
  // giving (317, 318).
  w.augment.displacement[120] = {3.0f, 2.0f};
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 0.0f, std::nullopt, 0);
  const auto drawn = replay(list);
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].x, 317.0f);
  EXPECT_EQ(drawn[0].y, 318.0f);
}

TEST(PushThingSprites, sprite_indexes_past_the_list_and_ids_past_the_atlas_are_skipped) {
  DrawWorld w;
  // The four cells ask for sprite indexes 0 to 3. Index 1 holds an id without an atlas entry and
  // index 3 does not exist, so two cells are dropped while 40 and 42 are still drawn.
  assets::ThingType t = thing(120, 40, 3);  // 2 x 2 cells but only three sprite ids
  t.width = 2;
  t.height = 2;
  test::set_sprite_id(t, 1, 65000);  // no atlas entry
  w.set_item(t);
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 0.0f, std::nullopt, 0);
  EXPECT_EQ(sprites_of(replay(list)), (std::vector<int>{40, 42}));
}

TEST(PushThingSprites, tiered_items_glow_with_sixty_silhouettes_before_their_cells) {
  DrawWorld w;
  w.set_item(thing(120, 40));
  WorldDrawList list = WorldDrawList::with_pages(2);
  // None of these tiers has a glow, so the item's own cell is the one instance. Tier 6 and 63
  // check that high values are ignored rather than used to look up a colour.
  for (const std::uint8_t tier : {0, 6, 63}) {
    list.reset();
    push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 0.0f, std::nullopt, tier);
    EXPECT_EQ(replay(list).size(), 1u) << int{tier};
  }

  list.reset();
  push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 0.0f, std::nullopt, 2);
  const auto drawn = replay(list);
  // Sixty silhouettes and then the item itself, last, so that it is painted over its glow.
  ASSERT_EQ(drawn.size(), 61u);
  // At the clock's start the wobble is 0.625.
  EXPECT_FLOAT_EQ(drawn[0].tint[3], -0.38f * 0.625f);
  EXPECT_FLOAT_EQ(drawn[0].tint[0], 0.3f);
  // The first silhouette of ring 0 lies 1 px out at angle 0, hence x 321 and an unchanged y. A
  // ring has twelve of them, 30 degrees apart, so ring 1 begins at index 12.
  EXPECT_FLOAT_EQ(drawn[0].x, 321.0f);
  EXPECT_FLOAT_EQ(drawn[0].y, 320.0f);
  // Ring 1 starts half a step (15 degrees) round, 2 px out.
  EXPECT_NEAR(drawn[12].x, 320.0f + 2.0f * std::cos(15.0 * M_PI / 180.0), 1e-4);
  EXPECT_NEAR(drawn[12].y, 320.0f + 2.0f * std::sin(15.0 * M_PI / 180.0), 1e-4);
  // The strength falls from 0.38 in the innermost ring to 0.05 at the last silhouette, both scaled
  // by the same wobble. Silhouettes carry it as a negative alpha, unlike the item's opaque white.
  EXPECT_FLOAT_EQ(drawn[59].tint[3], -0.05f * 0.625f);
  EXPECT_EQ(drawn[60].tint, k_opaque_white);
  // Half a second later the glow is at full strength.
  w.at_ms(500);
  list.reset();
  push_thing_sprites(w.inputs(), list, 120, {10, 10, 7}, {320, 320}, k_opaque_white, 0.0f, std::nullopt, 2);
  EXPECT_NEAR(replay(list)[0].tint[3], -0.38f, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Animation phases
// ---------------------------------------------------------------------------------------------

TEST(Animation, three_frame_items_change_frame_every_500_ms) {
  DrawWorld w;
  assets::ThingType t = thing(120, 40, 3);
  t.frames = 3;
  w.set_item(t);
  struct Case {
    std::int64_t ms;
    int sprite;
  };
  // The frame is the time divided by 500, wrapped at three: 1500 / 500 = 3 wraps to frame 0,
  // sprite 40, and 2000 / 500 = 4 to frame 1, sprite 41. 499 and 999 are the last milliseconds
  // before a change.
  for (const Case c : {Case{0, 40}, {499, 40}, {500, 41}, {999, 41}, {1000, 42}, {1500, 40}, {2000, 41}}) {
    w.at_ms(c.ms);
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_thing_sprites(w.inputs(), list, 120, {1, 1, 7}, {32, 32}, k_opaque_white, 0.0f, std::nullopt, 0);
    EXPECT_EQ(sprites_of(replay(list)), std::vector<int>{c.sprite}) << c.ms << " ms";
  }
}

TEST(Animation, the_packs_frame_time_replaces_the_default) {
  DrawWorld w;
  assets::ThingType t = thing(120, 40, 3);
  t.frames = 3;
  w.set_item(t);
  // At 250 ms a frame time of 100 ms gives frame 2, sprite 42. The 500 ms default, or the entry of
  // item 121, would still show frame 0, sprite 40.
  w.frame_ms = ItemFrameTimes{{120, 100}, {121, 1000}};
  w.at_ms(250);
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_thing_sprites(w.inputs(), list, 120, {1, 1, 7}, {32, 32}, k_opaque_white, 0.0f, std::nullopt, 0);
  EXPECT_EQ(sprites_of(replay(list)), std::vector<int>{42});
}

TEST(AnimationDeathTest, a_frame_time_of_zero_is_a_broken_invariant) {
  DrawWorld w;
  assets::ThingType t = thing(120, 40, 3);
  t.frames = 3;
  w.set_item(t);
  // A zero in the pack stops the program with a message that names the item. It does not fall back
  // to the default time.
  w.frame_ms = ItemFrameTimes{{120, 0}};
  WorldDrawList list = WorldDrawList::with_pages(2);
  EXPECT_DEATH(push_thing_sprites(w.inputs(), list, 120, {1, 1, 7}, {32, 32}, k_opaque_white, 0.0f, std::nullopt, 0),
               "item 120 has an animation frame time of 0 ms");
}

TEST(Animation, map_effects_play_75_ms_a_frame_and_hold_the_last) {
  DrawWorld w;
  assets::ThingType fx = thing(5, 60, 4);
  fx.frames = 4;
  w.set_effect(fx);
  // Starts 10 s after the clock does, to show that an effect's age counts from its own start.
  // Measured from the clock, every case would already be past the last frame.
  const Clock::time_point started = w.frame.clock_start + std::chrono::seconds(10);
  w.frame.map_effects.push_back({started, {100, 100, 7}, 5});
  struct Case {
    std::int64_t since_start;
    int sprite;
  };
  // The frame is the age divided by 75, held at the last one: 74 ms is frame 0, 225 ms is frame 3,
  // and 400 ms would be frame 5 but stays at 3. Unlike item animations, it does not start over.
  for (const Case c : {Case{0, 60}, {74, 60}, {75, 61}, {150, 62}, {225, 63}, {400, 63}, {5000, 63}}) {
    w.frame.now = started + std::chrono::milliseconds(c.since_start);
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_floor_effects(w.inputs(), list, 7, 0.0f);
    EXPECT_EQ(sprites_of(replay(list)), std::vector<int>{c.sprite}) << c.since_start << " ms";
  }
}

TEST(MapEffects, only_the_floors_effects_with_known_ids_are_drawn_wherever_they_are) {
  DrawWorld w;
  w.set_effect(thing(1, 60));
  assets::ThingType flat = thing(2, 70);
  // A type with no rows has no cells, so this effect is known and yet draws nothing.
  flat.height = 0;
  w.set_effect(flat);
  const auto now = w.frame.now;
  // Two of the six are drawn, the first and the last. The others are on floor 6, have id 0, have
  // the flat type 2, or have id 9 without a type. The last is far outside the view and still
  // appended, since effects are not cut to the visible area.
  w.frame.map_effects = {
      {now, {100, 100, 7}, 1}, {now, {100, 100, 6}, 1}, {now, {100, 100, 7}, 0},
      {now, {100, 100, 7}, 2}, {now, {100, 100, 7}, 9}, {now, {-5000, 90000, 7}, 1},
  };
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_floor_effects(w.inputs(), list, 7, -32.0f);
  const auto drawn = replay(list);
  ASSERT_EQ(drawn.size(), 2u);
  // 100 · 32 = 3200, moved by the floor's offset of −32.
  EXPECT_EQ(drawn[0].x, 3168.0f);
  EXPECT_EQ(drawn[1].x, -5000.0f * 32.0f - 32.0f);
  EXPECT_EQ(drawn[1].y, 90000.0f * 32.0f - 32.0f);
}

TEST(InvisibleMarker, cycles_the_inner_frames_300_ms_each) {
  struct Case {
    std::uint8_t frames;
    std::int64_t ms;
    int frame;
  };
  // With five frames the marker runs through 1, 2 and 3, leaving out the first and last, so 900 ms
  // is back at 1. Two frames leave no inner one and it stays on 1; a single frame has just frame 0
  // to show.
  const Case cases[] = {
      {5, 0, 1}, {5, 299, 1}, {5, 300, 2}, {5, 600, 3}, {5, 900, 1}, {2, 0, 1}, {2, 900, 1}, {1, 600, 0},
  };
  for (const Case& c : cases) {
    DrawWorld w;
    // Effect 12 has a sprite of its own, 10, so that drawing the wrong effect would show up in the
    // sprite check below.
    w.set_effect(thing(12, 10));
    assets::ThingType marker = thing(13, 80, c.frames);
    marker.frames = c.frames;
    w.set_effect(marker);
    w.at_ms(c.ms);
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_invisible_marker(w.inputs(), list, {3200.0f, 3200.0f}, 16.0f);
    const auto drawn = replay(list);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].sprite, 80 + c.frame) << int{c.frames} << " frames at " << c.ms << " ms";
    // The marker is moved left by 8 px of its own and by the 16 px passed as the elevation.
    EXPECT_EQ(drawn[0].x, 3200.0f - 8.0f - 16.0f);
  }
}

TEST(InvisibleMarker, needs_effect_13) {
  DrawWorld w;
  // Effect 12 is there and 13 is not: nothing stands in for the missing marker.
  w.set_effect(thing(12, 10));
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_invisible_marker(w.inputs(), list, {0.0f, 0.0f}, 0.0f);
  EXPECT_TRUE(replay(list).empty());
}

// ---------------------------------------------------------------------------------------------
// Tiles and elevation
// ---------------------------------------------------------------------------------------------

struct StackWorld : DrawWorld {
  // Sprite ids follow the item ids, so expected lists read easily: 200 to 202 are sprites 20 to
  // 22, 300 to 303 are 30 to 33. set_item() returns the stored type, which is why flags can still
  // be set on its result.
  StackWorld() {
    set_item(thing(100, 10));  // ground
    for (std::uint16_t id : {200, 201, 202}) {
      assets::ThingType& t = set_item(thing(id, static_cast<std::uint16_t>(id - 180)));  // sprites 20..22
      t.on_bottom = true;
      t.set_elevation(16);
    }
    set_item(thing(203, 23)).on_top = true;
    set_item(thing(300, 30)).set_elevation(8);  // common A
    set_item(thing(301, 31)).set_elevation(8);  // common B
    set_item(thing(302, 32)).splash = true;
    set_item(thing(303, 33));
  }

  // Takes the offset from the floor's distance to the camera floor, as a frame would, and builds a
  // fresh list on each call. A null creature map draws the tiles alone.
  std::vector<Drawn> draw_floor(std::uint8_t floor = 7, FloorCreatureMap* creatures = nullptr) {
    WorldDrawList list = WorldDrawList::with_pages(2);
    build_floor_draw_list(inputs(), list, floor, floor_pixel_offset(floor, frame.camera_floor), k_opaque_white,
                          creatures);
    return replay(list);
  }
};

TEST(TileStack, stacked_bottom_items_lift_what_follows_up_to_24) {
  StackWorld w;
  // Each bottom item lifts by 16 what comes after it: 200 stands at 0, 201 at 16, and 202 at 24
  // because 32 is capped. The tile's elevation stays at that cap after the third lift.
  w.index_tile({100, 100, 7}, 100, {item(200), item(201), item(202), item(203)});
  const auto drawn = w.draw_floor();
  EXPECT_EQ(sprites_of(drawn), (std::vector<int>{10, 20, 21, 22, 23}));
  EXPECT_EQ(drawn[1].x, 3200.0f);
  EXPECT_EQ(drawn[2].x, 3200.0f - 16.0f);
  EXPECT_EQ(drawn[3].x, 3200.0f - 24.0f);
  EXPECT_EQ(drawn[4].x, 3200.0f);  // the top item stands on the tile
  EXPECT_EQ(tile_elevation(w.inputs(), {100, 100, 7}), 24.0f);
  // A tile that is not indexed, on this floor or another, counts as elevation 0.
  EXPECT_EQ(tile_elevation(w.inputs(), {100, 101, 7}), 0.0f);
  EXPECT_EQ(tile_elevation(w.inputs(), {100, 100, 6}), 0.0f);
}

TEST(TileStack, common_items_are_walked_last_to_first) {
  StackWorld w;
  // Item 301 is last in the list, so it is drawn first, at 3200, and its lift of 8 moves 300 to
  // 3192. Both lifts add up to the tile's 16.
  w.index_tile({100, 100, 7}, std::nullopt, {item(300), item(301)});
  const auto drawn = w.draw_floor();
  EXPECT_EQ(sprites_of(drawn), (std::vector<int>{31, 30}));
  EXPECT_EQ(drawn[0].y, 3200.0f);
  EXPECT_EQ(drawn[1].y, 3192.0f);
  EXPECT_EQ(tile_elevation(w.inputs(), {100, 100, 7}), 16.0f);
}

TEST(TileStack, splashes_come_first_among_the_common_items) {
  StackWorld w;
  // Walked backwards the splash would come after 303 and 301; sorted, it comes first.
  w.index_tile({100, 100, 7}, std::nullopt, {item(302), item(301), item(303), item(200)});
  EXPECT_EQ(sprites_of(w.draw_floor()), (std::vector<int>{20, 32, 33, 31}));
}

TEST(TileStack, items_below_100_draw_nothing_yet_lift_by_their_augment_elevation) {
  StackWorld w;
  // Id 50 is walked before 303, being later in the list, so its lift of 8 already applies when 303
  // is drawn at 3200 − 8 = 3192.
  w.augment.elevation[50] = 8.0f;
  w.index_tile({100, 100, 7}, std::nullopt, {item(303), item(50)});
  const auto drawn = w.draw_floor();
  ASSERT_EQ(sprites_of(drawn), std::vector<int>{33});
  EXPECT_EQ(drawn[0].x, 3192.0f);
}

TEST(TileStack, augment_on_bottom_items_count_as_bottom) {
  StackWorld w;
  w.augment.on_bottom.insert(303);
  w.index_tile({100, 100, 7}, std::nullopt, {item(301), item(303)});
  EXPECT_EQ(sprites_of(w.draw_floor()), (std::vector<int>{33, 31}));
}

// ---------------------------------------------------------------------------------------------
// Floors
// ---------------------------------------------------------------------------------------------

TEST(Floors, floors_above_are_shifted_up_and_left_with_their_area) {
  DrawWorld w;
  w.frame.floor_tiles[6];
  EXPECT_EQ(floor_pixel_offset(6, 7), -32.0f);
  EXPECT_EQ(floor_pixel_offset(9, 7), 64.0f);
  WorldDrawList list = WorldDrawList::with_pages(2);
  // The area reads x0, x1, y0, y1, both ends included. Floor 6 is drawn 32 px up and left, so it
  // needs tiles one further right and down to fill the same view; floor 8, drawn the other way,
  // needs them one less.
  EXPECT_EQ(build_floor_draw_list(w.inputs(), list, 6, -32.0f, k_opaque_white, nullptr), (TileArea{89, 113, 91, 111}));
  EXPECT_EQ(build_floor_draw_list(w.inputs(), list, 7, 0.0f, k_opaque_white, nullptr), (TileArea{88, 112, 90, 110}));
  EXPECT_EQ(build_floor_draw_list(w.inputs(), list, 8, 32.0f, k_opaque_white, nullptr), (TileArea{87, 111, 89, 109}));
  // An explicit area is used as given.
  EXPECT_EQ(build_floor_draw_list(w.inputs(), list, 8, 32.0f, k_opaque_white, nullptr, TileArea{1, 2, 3, 4}),
            (TileArea{1, 2, 3, 4}));
}

TEST(Floors, grounds_first_then_tiles_column_by_column_top_to_bottom) {
  StackWorld w;
  // Chunk rows meet at y = 96; the columns at x = 96.
  w.index_tile({97, 96, 7}, 100, {item(303)});
  w.index_tile({97, 95, 7}, 100, {item(301)});
  w.index_tile({95, 110, 7}, 100, {item(300)});
  w.index_tile({95, 111, 7}, 100, {item(302)});   // outside: y1 is 110
  w.index_tile({113, 100, 7}, 100, {item(302)});  // outside: x1 is 112
  const auto drawn = w.draw_floor();
  // Three grounds and not five, as the two tiles outside the area add neither ground nor item. The
  // items follow by column: x 95 gives 30, then x 97 gives 31 at y 95 and 33 at y 96.
  EXPECT_EQ(sprites_of(drawn), (std::vector<int>{10, 10, 10, 30, 31, 33}));
  EXPECT_EQ(drawn[0].x, 95.0f * 32);
  EXPECT_EQ(drawn[1].y, 95.0f * 32);
  EXPECT_EQ(drawn[2].y, 96.0f * 32);
}

TEST(Floors, a_floor_missing_from_the_index_appends_nothing) {
  StackWorld w;
  w.add_outfit(thing(1, 1000));
  FloorCreatureMap creatures;
  // The creature on floor 5 is known and has an outfit, yet an unindexed floor is left out whole.
  // A single missing tile on an indexed floor does not hide its creature.
  CreatureEntry entry;
  entry.look_type = 1;
  creatures.add({100, 100, 5}, entry);
  creatures.seal();
  EXPECT_TRUE(w.draw_floor(5, &creatures).empty());
}

TEST(Floors, creatures_stand_on_the_tile_elevation_between_items_and_top_items) {
  StackWorld w;
  w.add_outfit(thing(1, 1000, 4));
  // The top item 203 is listed first and still drawn after the creature, since the order comes
  // from the kinds of item and not from their place in the list.
  w.index_tile({100, 100, 7}, 100, {item(203), item(200), item(201), item(202)});
  w.index_tile({101, 100, 7}, 100, {item(303)});
  FloorCreatureMap creatures;
  CreatureEntry entry;
  entry.look_type = 1;
  entry.direction = core::Direction::North;
  entry.position = {3200.0f, 3200.0f};
  creatures.add({100, 100, 7}, entry);
  // A creature whose tile the index lacks is drawn after every tile, at elevation 0.
  entry.position = {3200.0f, 3264.0f};
  creatures.add({100, 102, 7}, entry);
  // The creatures are added first and the map is sealed before the floor is drawn from it.
  creatures.seal();
  const auto drawn = w.draw_floor(7, &creatures);
  // Both grounds, the three bottom items, the creature, the top item over it, then the next tile's
  // item 33. The creature without a tile closes the list.
  ASSERT_EQ(sprites_of(drawn), (std::vector<int>{10, 10, 20, 21, 22, 1000, 23, 33, 1000}));
  EXPECT_EQ(drawn[5].kind, render::InstanceKind::Outfit);
  // The creature is lifted by the tile's capped elevation of 24, not by the 48 that three items of
  // 16 would add up to.
  EXPECT_EQ(drawn[5].x, 3200.0f - 24.0f);
  EXPECT_EQ(drawn[8].y, 3264.0f);
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

struct CoverCase {
  const char* name;
  core::Position position;
  // The lowest floor number that is still looked at: with 6, a tile on floor 5 no longer counts.
  std::int8_t top_floor;
  core::Position tile;
  std::optional<std::uint16_t> ground;
  std::vector<std::uint16_t> items;
  bool expected;
};

class CoveredFromAbove : public ::testing::TestWithParam<CoverCase> {};

TEST_P(CoveredFromAbove, answers_as_expected) {
  const CoverCase& c = GetParam();
  DrawWorld w;
  w.set_item(thing(102, 1));
  w.set_item(thing(103, 1)).dont_hide = true;
  w.set_item(thing(104, 1));  // its id is among the augment's dont_hide additions
  w.set_item(thing(105, 1)).on_bottom = true;
  assets::ThingType& open_bottom = w.set_item(thing(106, 1));
  open_bottom.on_bottom = true;
  open_bottom.dont_hide = true;
  w.set_item(thing(107, 1));  // among the augment's on_bottom additions
  w.augment.dont_hide.insert(104);
  w.augment.on_bottom.insert(107);
  assets::Tile tile;
  tile.ground = c.ground;
  for (const std::uint16_t id : c.items) tile.items.push_back({id, std::nullopt, 0});
  // The tile goes into the world's map and not into the frame's floor index, so this query has to
  // be answered from the world itself.
  w.world.tiles[c.tile] = tile;
  EXPECT_EQ(covered_from_above(w.inputs(), c.position, c.top_floor), c.expected);
}

// Going up n floors, the tile drawn over (x, y) is (x + n, y + n), because every floor up is
// shifted one tile up and left. For (50, 50, 7) that is (51, 51, 6) and then (52, 52, 5), and the
// tile straight above does not cover it. In the row with items 102 and 105, the bottom item 105 is
// what hides.
const CoverCase k_cover_cases[] = {
    {"ground_directly_above_hides", {50, 50, 7}, 0, {51, 51, 6}, 102, {}, true},
    {"dont_hide_ground_does_not", {50, 50, 7}, 0, {51, 51, 6}, 103, {}, false},
    {"augment_dont_hide_ground_does_not", {50, 50, 7}, 0, {51, 51, 6}, 104, {}, false},
    {"ground_below_100_does_not", {50, 50, 7}, 0, {51, 51, 6}, 50, {}, false},
    {"ground_without_type_does_not", {50, 50, 7}, 0, {51, 51, 6}, 900, {}, false},
    {"on_bottom_item_hides", {50, 50, 7}, 0, {51, 51, 6}, std::nullopt, {102, 105}, true},
    {"dont_hide_on_bottom_item_does_not", {50, 50, 7}, 0, {51, 51, 6}, std::nullopt, {106}, false},
    {"augment_on_bottom_item_hides", {50, 50, 7}, 0, {51, 51, 6}, std::nullopt, {107}, true},
    {"two_floors_up_two_tiles_over", {50, 50, 7}, 0, {52, 52, 5}, 102, {}, true},
    {"above_the_top_floor_does_not_count", {50, 50, 7}, 6, {52, 52, 5}, 102, {}, false},
    {"top_floor_7_sees_nothing_above", {50, 50, 7}, 7, {51, 51, 6}, 102, {}, false},
    {"the_tile_straight_above_is_not_the_one_drawn_over", {50, 50, 7}, 0, {50, 50, 6}, 102, {}, false},
    {"floor_0_is_never_covered", {50, 50, 0}, 0, {51, 51, -1}, 102, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, CoveredFromAbove, ::testing::ValuesIn(k_cover_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DescribeTile, names_ground_and_items_with_their_first_sprites) {
  DrawWorld w;
  w.set_item(thing(102, 1200));
  EXPECT_EQ(describe_tile(w.inputs(), {5, -3, 7}), "Pos (5, -3, 7) no tile here");
  // Id 40 has no thing type, so a question mark takes the place of its sprite, while ground 102
  // shows its first sprite, 1200.
  w.world.tiles[{5, -3, 7}] = assets::Tile{{{40, std::nullopt, 0}}, 102, 0};
  EXPECT_EQ(describe_tile(w.inputs(), {5, -3, 7}), "Pos (5, -3, 7) ground=102(sprite 1200) items=[40(?)]");
  // The amount of 3 on item 102 is left out of the text, and a floor of −2 is printed as a signed
  // number like the other coordinates.
  w.world.tiles[{6, -3, -2}] = assets::Tile{{{102, 3, 0}, {101, std::nullopt, 0}}, std::nullopt, 0};
  EXPECT_EQ(describe_tile(w.inputs(), {6, -3, -2}), "Pos (6, -3, -2) ground=none items=[102(sprite 1200), 101(?)]");
}

}  // namespace
}  // namespace kavra::app
