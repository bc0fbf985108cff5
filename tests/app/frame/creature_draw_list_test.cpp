// Creatures in the world draw list: walk glides and their tiles, walk frames, directions,
// invisibility, squares, the player, missing outfits and the standing outfit instance.
#include "app/frame/creature_draw_list.hpp"

#include <gtest/gtest.h>

#include "app/frame/render_geometry.hpp"
#include "core/log.hpp"
#include "render/outfit_icon.hpp"
#include "tests/app/draw_list_fixture.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app {
namespace {

using testing::Drawn;
using testing::DrawWorld;
using testing::replay;
using testing::sprites_of;
using testing::thing;

// The gathering test below treats this area as inclusive at both ends: a creature stored at (88,
// 90) or at x = 112 is gathered, and one at x = 113 is not.
const TileArea k_view = {88, 112, 90, 110};

// The default look type 1 matches the outfit most tests register. Tests for invisible creatures
// and item looks pass 0 instead, so that the other outfit fields decide what is drawn.
net::CreatureInfo creature(std::uint32_t id, core::Position p, std::uint16_t looktype = 1) {
  net::CreatureInfo c;
  c.id = id;
  c.position = p;
  c.outfit.looktype = looktype;
  return c;
}

// The glide starts at the frame's present time, so it must be built before at_ms moves the clock.
// With the fixed 1000 ms, a straight step at at_ms(100) has progress 0.1, which is 3.2 of its 32
// pixels.
StepAnimation glide(const DrawWorld& w, core::Position from, core::Position to, std::uint8_t direction) {
  StepAnimation step;
  step.start = w.frame.now;
  step.duration = std::chrono::milliseconds(1000);
  step.from = {from.x * 32.0f, from.y * 32.0f};
  step.to = {to.x * 32.0f, to.y * 32.0f};
  step.direction = direction;
  return step;
}

// The single key of a map holding one tile's entries.
std::vector<core::Position> keys_of(const FloorCreatureMap& map) {
  // The keys come out in the order for_each visits them, and callers compare them as an ordered
  // list, so a map with several tiles also pins down that order.
  std::vector<core::Position> keys;
  map.for_each([&](core::Position key, std::span<const CreatureEntry>) { keys.push_back(key); });
  return keys;
}

// Collects creatures straight from the world and frame state, without drawing them. The player is
// switched off by marking him dead, since a living player would add an entry of his own on his
// tile and upset the expected keys and sizes.
struct CreatureWorld : DrawWorld {
  CreatureWorld() {
    frame.player.dead = true;  // most tests look at the other creatures only
  }
  FloorCreatureMap collect(std::uint8_t floor = 7) {
    // The pixel offset is worked out against the camera's floor, so floor 7 stays in place while
    // floor 6 is shifted by one tile up and to the left.
    return collect_floor_creatures(inputs(), floor, k_view, floor_pixel_offset(floor, frame.camera_floor));
  }
};

// ---------------------------------------------------------------------------------------------
// Glides
// ---------------------------------------------------------------------------------------------

TEST(CreatureGlide, east_glide_is_keyed_to_the_destination_from_its_first_pixel) {
  CreatureWorld w;
  w.world.creatures[0x40000001] = creature(0x40000001, {101, 100, 7});
  // At 100 ms the creature is drawn at 3200 + 3.2, rounded to 3203, and its key is floor((3203 +
  // 31) ÷ 32) = 101. Even one pixel of movement, 3201 + 31 = 3232, already reaches tile 101, so
  // the creature is sorted with its destination from the start.
  w.frame.creature_anims[0x40000001] = glide(w, {100, 100, 7}, {101, 100, 7}, 1);
  w.at_ms(100);
  const FloorCreatureMap map = w.collect();
  ASSERT_EQ(keys_of(map), (std::vector<core::Position>{{101, 100, 7}}));
  const CreatureEntry& e = map.at({101, 100, 7})[0];
  EXPECT_TRUE(e.walking);
  EXPECT_FLOAT_EQ(e.progress, 0.1f);
  EXPECT_EQ(e.position[0], 3203.0f);  // 3203.2 rounded to the whole pixel
  EXPECT_EQ(e.position[1], 3200.0f);
}

// The same rounding up works the other way round when walking west: the right edge of the 32-pixel
// cell remains in the start tile until the last pixel is covered.
TEST(CreatureGlide, west_glide_stays_keyed_to_the_start_until_it_arrives) {
  struct Case {
    std::int64_t ms;
    std::int32_t key_x;
    float x;
  };
  // From 3232, 100 ms gives 3228.8, rounded to 3229, and 900 ms gives 3203.2, rounded to 3203;
  // adding 31 and dividing by 32 yields 101 for both. Only at 1000 ms is x = 3200, where 3231 ÷ 32
  // rounds down to 100 and the walking flag drops.
  for (const Case c : {Case{100, 101, 3229.0f}, {900, 101, 3203.0f}, {1000, 100, 3200.0f}}) {
    CreatureWorld w;
    w.world.creatures[0x40000001] = creature(0x40000001, {100, 100, 7});
    w.frame.creature_anims[0x40000001] = glide(w, {101, 100, 7}, {100, 100, 7}, 3);
    w.at_ms(c.ms);
    const FloorCreatureMap map = w.collect();
    ASSERT_EQ(keys_of(map), (std::vector<core::Position>{{c.key_x, 100, 7}})) << c.ms << " ms";
    EXPECT_EQ(map.at({c.key_x, 100, 7})[0].position[0], c.x);
    EXPECT_EQ(map.at({c.key_x, 100, 7})[0].walking, c.ms < 1000);
  }
}

// The key follows the place where the picture lands, not the bare glide position. The same glide
// without displacement is keyed to tile 101 in the first test of this group.
TEST(CreatureGlide, displacement_moves_the_key_tile) {
  CreatureWorld w;
  assets::ThingType tall = thing(1, 1000);
  tall.set_displacement(assets::ThingDisplacement{8, 8});
  w.add_outfit(tall);
  w.world.creatures[0x40000001] = creature(0x40000001, {101, 100, 7});
  w.frame.creature_anims[0x40000001] = glide(w, {100, 100, 7}, {101, 100, 7}, 1);
  w.at_ms(100);
  // floor((3203 − 8 + 31) ÷ 32) = 100.
  EXPECT_EQ(keys_of(w.collect()), (std::vector<core::Position>{{100, 100, 7}}));
}

// A diagonal step of nominally 1000 ms is finished after 400 ms, so 200 ms is half of it, while a
// straight step has only covered a fifth by then.
TEST(CreatureGlide, diagonal_steps_take_two_fifths_of_the_duration) {
  StepAnimation step;
  step.start = Clock::time_point{} + std::chrono::seconds(5);
  step.duration = std::chrono::milliseconds(1000);
  step.direction = 5;
  EXPECT_FLOAT_EQ(step_progress(step, step.start + std::chrono::milliseconds(200)), 0.5f);
  step.direction = 2;
  EXPECT_FLOAT_EQ(step_progress(step, step.start + std::chrono::milliseconds(200)), 0.2f);
  // Times before the start clamp to 0 and times past the end clamp to 1, so a late frame cannot
  // push a creature beyond its target tile.
  EXPECT_EQ(step_progress(step, step.start - std::chrono::milliseconds(200)), 0.0f);
  EXPECT_EQ(step_progress(step, step.start + std::chrono::seconds(9)), 1.0f);
  // A zero duration must not lead to a division by zero: exactly at the start the progress is 0,
  // and one microsecond later the step counts as complete.
  step.duration = {};
  EXPECT_EQ(step_progress(step, step.start), 0.0f);
  EXPECT_EQ(step_progress(step, step.start + std::chrono::microseconds(1)), 1.0f);
}

// The raw value keeps counting past the end while the clamped one stops at 1. At 300 ms a diagonal
// of 500 · 2 ÷ 5 = 200 ms has raw progress 1.5, which tells a caller how far the step has been
// overrun.
TEST(StepProgress, ClampedAndRawProgressWithShorterDiagonals) {
  StepAnimation step;
  step.duration = std::chrono::milliseconds(500);
  step.direction = 1;
  const StepProgress half = step_progress_of(step, step.start + std::chrono::milliseconds(250));
  EXPECT_FLOAT_EQ(half.clamped, 0.5f);
  step.direction = 5;  // diagonal: 200 ms
  const StepProgress over = step_progress_of(step, step.start + std::chrono::milliseconds(300));
  EXPECT_FLOAT_EQ(over.clamped, 1.0f);
  EXPECT_FLOAT_EQ(over.raw, 1.5f);
  step.duration = {};
  const StepProgress zero = step_progress_of(step, step.start + std::chrono::milliseconds(1));
  EXPECT_EQ(zero.clamped, 1.0f);
  // For a zero duration the raw value has no exact meaning, so only its size is checked: it must
  // be far past the end once any time has elapsed.
  EXPECT_GT(zero.raw, 1000.0f);
}

// Two separate positions matter here: the stored one decides whether a creature is gathered, and
// the drawn one decides its key. A key may therefore lie outside the requested area.
TEST(CreatureGlide, creatures_are_gathered_by_stored_position_on_the_floor_and_area) {
  CreatureWorld w;
  w.world.creatures[0x40000001] = creature(0x40000001, {100, 100, 7});
  w.world.creatures[0x40000002] = creature(0x40000002, {100, 100, 6});
  w.world.creatures[0x40000003] = creature(0x40000003, {113, 100, 7});
  w.world.creatures[0x40000004] = creature(0x40000004, {88, 90, 7});
  // Gliding out of the area: still gathered, keyed where it is drawn.
  w.world.creatures[0x40000005] = creature(0x40000005, {112, 100, 7});
  // Halfway through, x is 3584 + 16 = 3600 and floor(3631 ÷ 32) = 113. The creature stored at 113
  // is left out, so this glide is the one that accounts for the last key.
  w.frame.creature_anims[0x40000005] = glide(w, {112, 100, 7}, {113, 100, 7}, 1);
  w.at_ms(500);
  const FloorCreatureMap map = w.collect();
  EXPECT_EQ(keys_of(map), (std::vector<core::Position>{{88, 90, 7}, {100, 100, 7}, {113, 100, 7}}));
  // Without a glide a creature sits on its tile's corner, floor offset included.
  const FloorCreatureMap above = w.collect(6);
  // The floor offset moves the picture from 3200 to 3168 but must not leak into the key. Applying
  // the key formula to 3168 would give tile 99, where the creature would miss its own tile.
  ASSERT_EQ(above.size(), 1u);
  EXPECT_EQ(above.at({100, 100, 6})[0].position, (std::array<float, 2>{3168.0f, 3168.0f}));
}

// ---------------------------------------------------------------------------------------------
// Walk frames and directions
// ---------------------------------------------------------------------------------------------

struct OutfitWorld : CreatureWorld {
  OutfitWorld() {
    // 4 directions x 3 frames, one layer: picture P = frame · 4 + direction, sprite 1000 + P.
    assets::ThingType walker = thing(1, 1000, 12);
    // The picture count, 4 · 3 = 12, must match the length of the sprite list given above, or
    // later frames would run past its end.
    walker.pattern_x = 4;
    walker.frames = 3;
    add_outfit(walker);
  }
  // Pushes one hand-made entry directly, bypassing collection, so that progress and the walking
  // flag can be combined freely.
  std::vector<Drawn> draw(const CreatureEntry& entry, float elevation = 0.0f) {
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_outfit_instance(inputs(), list, entry, elevation);
    return replay(list);
  }
};

// The frame is chosen from the distance left, 32 − 32 · progress, in bands of eight pixels.
// Progress 0.25 leaves 24 pixels and still shows frame 2, while 0.28125 leaves 23 and switches to
// frame 1. Both sides of the band edges are listed to catch an off-by-one.
TEST(WalkFrames, frames_follow_the_pixels_still_ahead) {
  OutfitWorld w;
  struct Case {
    float progress;
    bool walking;
    int frame;
  };
  // 32 px ahead: frame 1; 24..31: 2; 16..23: 1; 8..15: 2; 0..7: 1; standing: 0.
  const Case cases[] = {{0.0f, true, 1},  {0.03125f, true, 2}, {0.25f, true, 2}, {0.28125f, true, 1},
                        {0.5f, true, 1},  {0.53125f, true, 2}, {0.75f, true, 2}, {0.78125f, true, 1},
                        {0.99f, true, 1}, {1.0f, false, 0},    {0.5f, false, 0}};
  for (const Case& c : cases) {
    CreatureEntry e;
    e.look_type = 1;
    e.direction = core::Direction::North;
    // The flag wins over progress: the last case has progress 0.5 but is not walking, so it shows
    // the standing frame 0 rather than frame 1.
    e.walking = c.walking;
    e.progress = c.progress;
    // North is direction 0, so only the frame moves the sprite: frame 2 gives 1000 + 4 · 2 = 1008.
    EXPECT_EQ(sprites_of(w.draw(e)), std::vector<int>{1000 + 4 * c.frame}) << "progress " << c.progress;
  }
}

// Outfits have pictures for four directions only, so each diagonal borrows the sideways one: the
// two eastern diagonals use 1 and the two western ones use 3.
TEST(WalkFrames, diagonals_face_east_or_west) {
  OutfitWorld w;
  struct Case {
    core::Direction direction;
    int pattern;
  };
  const Case cases[] = {
      {core::Direction::North, 0},     {core::Direction::East, 1},      {core::Direction::South, 2},
      {core::Direction::West, 3},      {core::Direction::NorthEast, 1}, {core::Direction::SouthEast, 1},
      {core::Direction::SouthWest, 3}, {core::Direction::NorthWest, 3},
  };
  for (const Case& c : cases) {
    CreatureEntry e;
    e.look_type = 1;
    e.direction = c.direction;
    EXPECT_EQ(sprites_of(w.draw(e)), std::vector<int>{1000 + c.pattern});
  }
}

// The direction is reduced modulo the outfit's direction count before the frame is added.
// Otherwise south, direction 2, would step over into a later frame: the one-direction outfit would
// show sprite 1002, a walking picture, while standing.
TEST(WalkFrames, outfits_with_fewer_directions_wrap_them_within_the_frame) {
  CreatureWorld w;
  // One direction, 3 frames: every direction shows the frame's only picture.
  assets::ThingType plain = thing(1, 1000, 3);
  plain.frames = 3;
  w.add_outfit(plain);
  // Two directions, 3 frames: south shows north's picture, west east's.
  assets::ThingType two = thing(2, 1100, 6);
  two.pattern_x = 2;
  two.frames = 3;
  w.add_outfit(two);
  struct Case {
    std::uint16_t look;
    core::Direction direction;
    bool walking;
    int sprite;
  };
  const Case cases[] = {
      {1, core::Direction::South, false, 1000},    {1, core::Direction::West, true, 1001},
      {2, core::Direction::South, false, 1100},    {2, core::Direction::West, false, 1101},
      {2, core::Direction::SouthWest, true, 1103},
  };
  // The last case traces the whole sum: south-west maps to 3, 3 mod 2 = 1, and a walk at its
  // beginning uses frame 1, so the picture is 1 · 2 + 1 = 3 and the sprite 1103.
  for (const Case& c : cases) {
    CreatureEntry e;
    e.look_type = c.look;
    e.direction = c.direction;
    e.walking = c.walking;
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_outfit_instance(w.inputs(), list, e, 0.0f);
    EXPECT_EQ(sprites_of(replay(list)), std::vector<int>{c.sprite}) << c.look << " " << int(c.direction);
  }
  // The portrait of a one-direction outfit shows its standing picture.
  const auto made = make_outfit_instance(w.atlas.entries, plain, 0, 0, 0, {0.0f, 0.0f});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->second.uv_offset[0], 1000.0f);
}

// A two-cell outfit yields one instance per cell. Its 16 sprites are 2 cells · 2 layers · 4
// directions, with cells varying fastest, then layers, then directions.
TEST(OutfitInstances, cells_stand_on_the_elevation_with_mask_and_colours) {
  CreatureWorld w;
  // 2 x 1 cells, 2 layers, 4 directions, 1 frame: 16 sprites from 1100.
  assets::ThingType wide = thing(7, 1100, 16);
  wide.width = 2;
  wide.layers = 2;
  wide.pattern_x = 4;
  wide.set_displacement(assets::ThingDisplacement{8, 8});
  w.add_outfit(wide);
  CreatureEntry e;
  e.look_type = 7;
  e.direction = core::Direction::South;
  e.colours = render::outfit_colour_word(94, 79, 85, 88);
  e.position = {3200.0f, 3200.0f};
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_outfit_instance(w.inputs(), list, e, 16.0f);
  ASSERT_EQ(list.instances.size(), 2u);
  const render::WorldInstance& first = list.instances[0];
  // Picture 2: base sprites at w + 2 · (0 + 1 · 2 · 2) = 8 + w, masks at w + 2 · (2 · 2 + 1) = 10 + w.
  EXPECT_EQ(first.uv_offset[0], 1108.0f);
  // The mask is the second layer of the same picture and so lies one row of cells, two sprites,
  // after its base. A non-zero mask size is what marks the mask as present.
  EXPECT_EQ(first.mask_uv_offset[0], 1110.0f);
  EXPECT_EQ(first.mask_uv_size, (std::array<float, 2>{1.0f, 1.0f}));
  // Both the outfit's displacement of 8 and the elevation of 16 are subtracted from x as well as
  // y, so a creature on a stack shifts up and to the left.
  EXPECT_EQ(first.world_pos, (std::array<float, 2>{3200.0f - 8 - 16, 3200.0f - 8 - 16}));
  // Cell 0 stands on the creature's own tile and cell 1 extends one tile to the left, which keeps
  // wide outfits anchored at their right edge.
  EXPECT_EQ(list.instances[1].world_pos[0], 3200.0f - 8 - 16 - 32);
  EXPECT_EQ(list.instances[1].uv_offset[0], 1109.0f);
  EXPECT_EQ(first.colours, e.colours);
  EXPECT_EQ(first.tint, k_opaque_white);
  for (const render::WorldInstance& i : list.instances) EXPECT_EQ(i.kind, render::InstanceKind::Outfit);
}

// An instance refers to one atlas page, so a mask stored on another page cannot be used with its
// base. The outfit is then still drawn from its base alone, just like an outfit without a mask
// layer.
TEST(OutfitInstances, one_layer_or_a_mask_on_another_page_draws_unrecoloured) {
  CreatureWorld w;
  w.add_outfit(thing(1, 1000, 4));
  assets::ThingType split = thing(2, 2000, 2);  // base 2000 on page 0, mask 3001 on page 1
  split.layers = 2;
  test::set_sprite_id(split, 1, 3001);
  w.add_outfit(split);
  for (const std::uint16_t look : {1, 2}) {
    CreatureEntry e;
    e.look_type = look;
    e.direction = core::Direction::North;
    e.colours = 0x01020304;
    WorldDrawList list = WorldDrawList::with_pages(2);
    push_outfit_instance(w.inputs(), list, e, 0.0f);
    ASSERT_EQ(list.instances.size(), 1u) << look;
    const render::WorldInstance& o = list.instances[0];
    EXPECT_EQ(o.kind, render::InstanceKind::Outfit);
    EXPECT_EQ(o.mask_uv_size, (std::array<float, 2>{0.0f, 0.0f}));
    // Without a usable mask the size is zero and the offset repeats the base's, so the instance
    // never points at some unrelated sprite.
    EXPECT_EQ(o.mask_uv_offset, o.uv_offset);
    // push_outfit_instance clears the colour word when there is no mask, whereas
    // make_outfit_instance, tested further down, keeps it.
    EXPECT_EQ(o.colours, 0u);
  }
}

// Drawing runs for each frame, so a repeated warning would flood the log. Repeats are suppressed
// per look type, so a second missing outfit is still reported after the first.
TEST(OutfitInstances, a_missing_outfit_warns_once_per_look_type_and_draws_nothing) {
  CreatureWorld w;
  w.add_outfit(thing(1, 1000));
  assets::ThingType empty;
  // This outfit exists but has no sprites, which takes a different path from an unknown id and has
  // its own message.
  empty.id = 2;
  w.add_outfit(empty);
  log::CaptureLog capture;
  CreatureEntry e;
  WorldDrawList list = WorldDrawList::with_pages(2);
  // Six pushes lead to three warnings, in the order the look types first appear: 9, then 2, then
  // 12.
  for (const std::uint16_t look : {9, 9, 9, 2, 2, 12}) {
    e.look_type = look;
    push_outfit_instance(w.inputs(), list, e, 0.0f);
  }
  EXPECT_TRUE(replay(list).empty());
  const auto records = capture.records();
  std::vector<std::string> warnings;
  for (const auto& r : records) {
    // The capture may hold records from other sources, so only this module's warnings are
    // compared.
    if (r.target == "kavra_app" && r.level == log::Level::Warn) warnings.push_back(r.message);
  }
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "push_outfit_instance: no outfit entry for id=9 (asset pack has 2 outfits) — drawing nothing",
                "push_outfit_instance: outfit id=2 has zero sprite_ids — drawing nothing",
                "push_outfit_instance: no outfit entry for id=12 (asset pack has 2 outfits) — drawing nothing",
            }));
}

TEST(OutfitInstances, sprite_indexes_past_the_list_draw_nothing) {
  CreatureWorld w;
  // The list holds indexes 0 and 1, and south asks for 2. The index has to be checked against the
  // list's length before it is read.
  assets::ThingType short_list = thing(1, 1000, 2);  // facing south needs picture 2
  short_list.pattern_x = 4;
  w.add_outfit(short_list);
  CreatureEntry e;
  e.look_type = 1;
  e.direction = core::Direction::South;
  WorldDrawList list = WorldDrawList::with_pages(2);
  push_outfit_instance(w.inputs(), list, e, 0.0f);
  EXPECT_TRUE(replay(list).empty());
}

// ---------------------------------------------------------------------------------------------
// Drawing a tile's entries: invisibility, squares, item looks
// ---------------------------------------------------------------------------------------------

struct DrawnTileWorld : CreatureWorld {
  // One tile with a ground item, sprite 10, is enough to draw on. The sprite lists expected below
  // therefore start with 10, and what follows it comes from the creatures.
  DrawnTileWorld() {
    // Four directions: creatures facing south (the default) show sprite 1002.
    assets::ThingType walker = thing(1, 1000, 4);
    walker.pattern_x = 4;
    add_outfit(walker);
    set_effect(thing(12, 10));
    set_effect(thing(13, 80));  // the marker
    set_item(thing(100, 10));
    set_item(thing(150, 150));
    index_tile({100, 100, 7}, 100);
  }
  // Runs both stages in the order they depend on each other: creatures are gathered into tiles
  // first, then the floor is drawn with that map. The map is gathered anew on each call, so a test
  // can change the player between two calls.
  std::vector<Drawn> draw_view() {
    FloorCreatureMap creatures = collect();
    WorldDrawList list = WorldDrawList::with_pages(2);
    build_floor_draw_list(inputs(), list, 7, 0.0f, k_opaque_white, &creatures);
    return replay(list);
  }
};

// Both creatures carry look type 0 and the invisible flag and differ only in the range of their
// ids, so it is the id that tells a player from a monster.
TEST(TileCreatures, invisible_monsters_vanish_invisible_players_show_the_marker) {
  DrawnTileWorld w;
  net::CreatureInfo monster = creature(0x40000001, {100, 100, 7}, 0);
  monster.outfit.invisible = true;
  net::CreatureInfo other_player = creature(0x10000001, {100, 100, 7}, 0);
  other_player.outfit.invisible = true;
  w.world.creatures[monster.id] = monster;
  w.world.creatures[other_player.id] = other_player;
  const auto drawn = w.draw_view();
  ASSERT_EQ(sprites_of(drawn), (std::vector<int>{10, 80}));
  EXPECT_EQ(drawn[1].x, 3200.0f - 8.0f);
}

// Being dead outranks the rest of the player's state: he then adds nothing, not even the marker.
// Invisibility in turn outranks the outfit, which reappears as soon as the flag is cleared.
TEST(TileCreatures, the_invisible_player_shows_the_marker_and_the_dead_player_nothing) {
  DrawnTileWorld w;
  w.frame.player.dead = false;
  w.frame.player.invisible = true;
  w.frame.player.outfit = {1, 0};
  EXPECT_EQ(sprites_of(w.draw_view()), (std::vector<int>{10, 80}));
  w.frame.player.invisible = false;
  EXPECT_EQ(sprites_of(w.draw_view()), (std::vector<int>{10, 1002}));
  w.frame.player.dead = true;
  EXPECT_EQ(sprites_of(w.draw_view()), (std::vector<int>{10}));
}

// The pending choice replaces look type and colours together. South on the picked outfit gives
// 1200 + 2 = 1202, while the confirmed one would give 1002.
TEST(TileCreatures, the_pending_outfit_is_drawn_until_confirmed) {
  DrawnTileWorld w;
  assets::ThingType picked = thing(2, 1200, 4);
  picked.pattern_x = 4;
  w.add_outfit(picked);
  w.frame.player.dead = false;
  w.frame.player.outfit = {1, 0};
  w.frame.player.pending_outfit = PlayerOutfit{2, render::outfit_colour_word(1, 2, 3, 4)};
  const FloorCreatureMap map = w.collect();
  ASSERT_EQ(map.at({100, 100, 7}).size(), 1u);
  EXPECT_EQ(map.at({100, 100, 7})[0].colours, render::outfit_colour_word(1, 2, 3, 4));
  EXPECT_EQ(sprites_of(w.draw_view()), (std::vector<int>{10, 1202}));
}

// The player's entry is placed ahead of the other creatures on his tile, and its position is the
// camera centre instead of the tile's corner.
TEST(TileCreatures, the_player_comes_first_on_his_tile_and_follows_the_camera) {
  DrawnTileWorld w;
  w.world.creatures[0x40000001] = creature(0x40000001, {100, 100, 7});
  w.world.creatures[0x40000002] = creature(0x40000002, {100, 100, 7});
  w.frame.player.dead = false;
  w.frame.player.outfit = {1, 0};
  w.frame.player.camera_centre = {3210.0f, 3190.0f};
  const FloorCreatureMap map = w.collect();
  const auto entries = map.at({100, 100, 7});
  ASSERT_EQ(entries.size(), 3u);
  // Standing at x = 3210 he is still keyed to tile 100, although the walking formula would already
  // give 101. The camera centre decides the key only during a walk.
  EXPECT_EQ(entries[0].position, (std::array<float, 2>{3210.0f, 3190.0f}));
  // Walking, the player is keyed by the camera centre: floor((3210 + 31) ÷ 32) = 101,
  // floor((3190 + 31) ÷ 32) = 100.
  w.frame.player.walk = glide(w, {100, 100, 7}, {101, 100, 7}, 1);
  w.at_ms(100);
  const FloorCreatureMap walking = w.collect();
  ASSERT_EQ(walking.at({101, 100, 7}).size(), 1u);
  EXPECT_TRUE(walking.at({101, 100, 7})[0].walking);
}

// A creature shown as an item ignores its glide altogether. The glide would put it at y = 3203 and
// key it to tile (100, 101), but it is drawn on its stored tile at 3200.
TEST(TileCreatures, item_looks_draw_the_item_at_the_tile_corner_on_the_elevation) {
  DrawnTileWorld w;
  net::CreatureInfo box = creature(0x40000001, {100, 100, 7}, 0);
  box.outfit.shows_item = true;
  box.outfit.item_look = 150;
  w.world.creatures[box.id] = box;
  w.frame.creature_anims[box.id] = glide(w, {100, 100, 7}, {100, 101, 7}, 2);
  w.at_ms(100);
  const auto drawn = w.draw_view();
  ASSERT_EQ(sprites_of(drawn), (std::vector<int>{10, 150}));
  EXPECT_EQ(drawn[1].y, 3200.0f);  // the tile's corner, not the glide
}

// The square, which replay reports as −1, comes after the ground and before the outfit, so it
// covers the tile without hiding the creature.
TEST(TileCreatures, squares_lie_beneath_and_only_on_the_camera_floor) {
  DrawnTileWorld w;
  w.index_tile({101, 101, 6}, 100);
  w.world.creatures[0x40000001] = creature(0x40000001, {100, 100, 7});
  w.world.creatures[0x40000002] = creature(0x40000002, {101, 101, 6});
  w.frame.creature_squares[0x40000001] = {255, 0, 0, 255};
  w.frame.creature_squares[0x40000002] = {255, 0, 0, 255};
  const auto drawn = w.draw_view();
  ASSERT_EQ(sprites_of(drawn), (std::vector<int>{10, -1, 1002}));
  EXPECT_EQ(drawn[1].tint, (std::array<float, 4>{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_EQ(drawn[1].x, 3200.0f);
  const FloorCreatureMap above = w.collect(6);
  // Other floors lose their squares during collection already, so the drawing stage needs no floor
  // check of its own and relies on has_square.
  EXPECT_FALSE(above.at({101, 101, 6})[0].has_square);
}

// A square left visible would give away the position of an invisible monster, so hiding drops the
// whole entry.
TEST(TileCreatures, a_hidden_creature_draws_not_even_its_square) {
  DrawnTileWorld w;
  net::CreatureInfo monster = creature(0x40000001, {100, 100, 7}, 0);
  monster.outfit.invisible = true;
  w.world.creatures[monster.id] = monster;
  w.frame.creature_squares[monster.id] = {255, 0, 0, 255};
  EXPECT_EQ(sprites_of(w.draw_view()), std::vector<int>{10});
}

// Both sides are premultiplied by alpha; the input is in sRGB bytes and the result in linear
// floats.
struct SquareCase {
  SquareColour srgb;
  std::array<float, 4> linear;
};

// The sRGB curve is not linear, so it must be applied to the plain colour: divide by alpha,
// convert, multiply by alpha again. For 64 at alpha 128 that is 0.5, then 0.21404, then 0.21404 ·
// 0.50196.
TEST(SquareColour, srgb_premultiplied_becomes_linear_premultiplied) {
  const SquareCase cases[] = {
      {{255, 255, 255, 255}, {1.0f, 1.0f, 1.0f, 1.0f}},
      {{128, 0, 10, 255}, {0.21586f, 0.0f, 0.0030353f, 1.0f}},
      // Half-transparent mid red: un-premultiplied 255, linear 1, times alpha again.
      {{128, 0, 0, 128}, {0.50196f, 0.0f, 0.0f, 0.50196f}},
      {{64, 0, 0, 128}, {0.21404f * 0.50196f, 0.0f, 0.0f, 0.50196f}},
      // Alpha 0 keeps the linear colour.
      {{128, 0, 0, 0}, {0.21586f, 0.0f, 0.0f, 0.0f}},
  };
  for (const SquareCase& c : cases) {
    const auto got = square_colour_linear(c.srgb);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.linear[i], 2e-4f) << int{c.srgb[0]} << " channel " << i;
  }
}

// ---------------------------------------------------------------------------------------------
// The standing outfit instance
// ---------------------------------------------------------------------------------------------

TEST(StandingOutfit, takes_the_south_standing_cell_and_its_mask) {
  const render::SpriteAtlas atlas = testing::test_atlas();
  // 32 sprites are 2 · 2 cells, 2 layers and 4 directions in one frame. The index is w + 2 · (h +
  // 2 · (layer + 2 · direction)), with south as direction 2.
  assets::ThingType outfit = thing(1, 100, 32);
  outfit.width = 2;
  outfit.height = 2;
  outfit.layers = 2;
  outfit.pattern_x = 4;
  const std::uint32_t word = render::outfit_colour_word(3, 4, 5, 6);
  const auto made = make_outfit_instance(atlas.entries, outfit, 1, 1, word, {-16.0f, -16.0f});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->first, 0u);
  // base: 1 + 2 · (1 + 2 · 2 · 2) = 19; mask: 1 + 2 · (1 + 2 · 5) = 23.
  EXPECT_EQ(made->second.uv_offset[0], 119.0f);
  EXPECT_EQ(made->second.mask_uv_offset[0], 123.0f);
  // The given position is used as it stands; the caller is responsible for displacement and
  // elevation.
  EXPECT_EQ(made->second.world_pos, (std::array<float, 2>{-16.0f, -16.0f}));
  EXPECT_EQ(made->second.colours, word);
  EXPECT_EQ(made->second.kind, render::InstanceKind::Outfit);
}

// A missing mask is tolerated because the outfit can be shown without recolouring, but without a
// base sprite there is nothing to draw and the result is empty.
TEST(StandingOutfit, without_mask_keeps_the_colours_and_without_base_gives_none) {
  const render::SpriteAtlas atlas = testing::test_atlas();
  assets::ThingType outfit = thing(1, 100, 4);
  outfit.pattern_x = 4;
  const std::uint32_t word = render::outfit_colour_word(94, 94, 94, 94);
  const auto made = make_outfit_instance(atlas.entries, outfit, 0, 0, word, {0.0f, 0.0f});
  ASSERT_TRUE(made.has_value());
  EXPECT_EQ(made->second.mask_uv_size, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(made->second.colours, word);
  // Cutting the list to two ids removes index 2, the south picture.
  test::set_sprite_ids(outfit, outfit.sprite_ids().first(2));
  EXPECT_FALSE(make_outfit_instance(atlas.entries, outfit, 0, 0, word, {0.0f, 0.0f}).has_value());
  // Now the list is long enough, but the south picture has an id that the atlas cannot place,
  // which must give the same empty result.
  test::set_sprite_ids(outfit, {1, 2, 60000, 4});
  EXPECT_FALSE(make_outfit_instance(atlas.entries, outfit, 0, 0, word, {0.0f, 0.0f}).has_value());
}

}  // namespace
}  // namespace kavra::app
