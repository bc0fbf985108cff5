// The world and creature events as the drain applies them: the death hold, the creature table
// and its targets, the map effects, single tiles with their chunk and minimap square, and the
// world light.
#include "app/frame/world_events.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/map_chunks.hpp"
#include "app/frame/minimap.hpp"
#include "app/frame/player_walking_app.hpp"
#include "tests/app/frame/session_fixture.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// Set as the player's id in SetUp. A creature record or attribute event carrying it changes the
// player's own values, while the 0x4000.... ids below stand for other creatures.
constexpr std::uint32_t k_player_id = 0x10000001;

// The default position is the tile SetUp puts the player on, so a later record at {101, 100, 7}
// reads as a move of one tile. The name is built from the decimal id.
net::CreatureInfo creature_info(std::uint32_t id, core::Position at = {100, 100, 7}) {
  net::CreatureInfo info;
  info.id = id;
  info.name = "c" + std::to_string(id);
  info.position = at;
  info.speed = 200;
  return info;
}

// Tests feed events straight to apply_world_event and read the result from `app`. The clock is the
// fixture's `now`, which stands still until a test advances it, so time stamps can be compared
// exactly.
class WorldEvents : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // Entering the game comes first because the player's records reach the HUD only on the game
    // screen; the login form test below shows them dropped elsewhere.
    enter_game();
    app.game_frame.player_id = k_player_id;
    app.frame.player.position = {100, 100, 7};
  }
  template <class Event>
  void apply(const Event& event) {
    apply_world_event(app, event, now);
  }
  // The list is the full set of creatures: whoever was in the table and is not listed here counts
  // as gone.
  void snapshot(std::vector<net::CreatureInfo> creatures) { apply(net::ev::CreaturesUpdated{std::move(creatures)}); }
};

// [Death hold] -----------------------------------------------------------------------------------

TEST_F(WorldEvents, TheDeathHoldKeepsEverythingBackUntilTheDialogIsDismissed) {
  // All five are filled before the hold starts, so that the checks after it show them being
  // cleared and not merely empty from the beginning.
  app.interaction.pending_use_with = PendingThing{{}, 3031};
  app.interaction.pending_trade_with = PendingThing{{}, 3032};
  app.interaction.open_context_menu = ContextMenu{};
  app.extra_windows.text_window = TextWindowState{};
  app.trade = TradeState{};
  start_death_hold(app, now);
  EXPECT_TRUE(app.death_dialog_open);
  EXPECT_EQ(app.world_events.hold, PlayerHold::Held);
  EXPECT_FALSE(app.interaction.pending_use_with);
  EXPECT_FALSE(app.interaction.pending_trade_with);
  EXPECT_FALSE(app.interaction.open_context_menu);
  EXPECT_FALSE(app.extra_windows.text_window);
  EXPECT_FALSE(app.trade);

  net::ev::PlayerStats stats;
  stats.health = 0;
  // 150 marks this very record, so the check after the release can tell that the held stats came
  // through and not default ones. Flag 2 of the icons does the same job.
  stats.max_health = 150;
  net::ev::InventorySlot inventory;
  net::ev::PlayerIcons icons;
  icons.flags[2] = true;
  apply(net::ev::MapChanged{{120, 130, 7}});
  // The refused step arrives after the map change and takes its place as the held move, which is
  // why the kind read below is RefusedStep.
  apply(net::ev::WalkCancelled{{121, 130, 7}});
  apply(stats);
  apply(net::ev::PlayerSkills{});
  apply(inventory);
  apply(icons);
  EXPECT_EQ(app_walk(app).player_position, (core::Position{100, 100, 7})) << "the player does not move while held";
  // Receiving stats during the hold moves the state on from Held to HeldWithStats, although the
  // HUD itself is still empty.
  EXPECT_EQ(app.world_events.hold, PlayerHold::HeldWithStats);
  EXPECT_FALSE(app.world_events.hud.stats);
  EXPECT_FALSE(app.world_events.hud.skills);
  EXPECT_FALSE(app.world_events.hud.inventory);
  EXPECT_FALSE(app.world_events.hud.icons);
  EXPECT_EQ(app.world_events.held.kind, HeldMoveKind::RefusedStep);

  // A second "You are dead." during the hold changes nothing.
  start_death_hold(app, now);
  // Starting again must not fall back to Held, or the hold would forget that stats have already
  // arrived.
  EXPECT_EQ(app.world_events.hold, PlayerHold::HeldWithStats);

  // Only the last held move counts at the release. This one replaces the refused step, so the
  // player lands on {120, 130, 7} and not on {121, 130, 7}.
  apply(net::ev::MapChanged{{120, 130, 7}});
  release_death_hold(app, now);
  EXPECT_EQ(app.world_events.hold, PlayerHold::Live);
  EXPECT_EQ(app_walk(app).player_position, (core::Position{120, 130, 7}));
  ASSERT_TRUE(app.world_events.hud.stats);
  EXPECT_EQ(app.world_events.hud.stats->max_health, 150);
  EXPECT_TRUE(app.world_events.hud.skills);
  EXPECT_TRUE(app.world_events.hud.inventory);
  ASSERT_TRUE(app.world_events.hud.icons);
  EXPECT_TRUE(app.world_events.hud.icons->flags[2]);
}

TEST_F(WorldEvents, ALostSessionEndsTheHoldAndCloseTheDialog) {
  start_death_hold(app, now);
  // Sent through the session's events and taken by drain(), not by apply(), so the test covers the
  // path on which a real disconnect reaches the hold.
  game_session->events.send(net::ev::Disconnected{"gone"});
  drain();
  EXPECT_EQ(app.world_events.hold, PlayerHold::Live);
  EXPECT_FALSE(app.death_dialog_open);
}

TEST_F(WorldEvents, OutsideTheGameThePlayersRecordsAreIgnored) {
  // Replacing the screen is enough to leave the game here; the session and the player id stay as
  // SetUp left them.
  app.screen = new_login_form("");
  apply(net::ev::PlayerStats{});
  apply(net::ev::CreatureSpeed{300});
  EXPECT_FALSE(app.world_events.hud.stats);
  EXPECT_EQ(app.world_events.hud.speed, 0);
  EXPECT_EQ(app.player_speed, 300) << "the walking speed is the player's own, in every screen";
}

// [Creatures] -------------------------------------------------------------------------------------

TEST_F(WorldEvents, ASnapshotEndsTheAttackOnAnAbsentCreatureAndKeepsTheFollowOnAPresentOne) {
  snapshot({creature_info(0x40000001), creature_info(0x40000002)});
  app.attack_target = 0x40000001;
  app.follow_target = 0x40000002;
  // Creature 1 gets a step animation and a cadence entry by hand. Both are keyed by creature id
  // and must go with the creature, or they would outlive its table entry.
  app.frame.creature_anims[0x40000001] = StepAnimation{};
  app.game_frame.creature_steps.cadence[0x40000001] = {};
  // Creature 1 is missing and creature 2 has moved from {100, 100, 7} to {101, 100, 7}, so one
  // snapshot tests both a removal and a step.
  snapshot({creature_info(0x40000002, {101, 100, 7})});
  EXPECT_FALSE(app.attack_target);
  EXPECT_EQ(app.follow_target, 0x40000002u);
  EXPECT_FALSE(app.frame.creature_anims.contains(0x40000001));
  EXPECT_FALSE(app.game_frame.creature_steps.cadence.contains(0x40000001));
  EXPECT_TRUE(app.frame.creature_anims.contains(0x40000002)) << "a one-tile move animates";
  EXPECT_FALSE(app.world_map.creatures.contains(k_player_id));
}

TEST_F(WorldEvents, TheOwnRecordSetsSpeedSkullShieldAndTheOutfitWithoutAFlag) {
  struct Case {
    std::uint8_t flag;
    std::uint16_t outfit_after;
  };
  // With flag 0 the record's look 130 replaces the player's 128; with flag 1 the 128 stays. Speed,
  // skull and shield are taken in both cases.
  for (const Case c : {Case{0, 130}, Case{1, 128}}) {
    // Put back for each case, since the first leaves 130 behind and the second would then fail to
    // see its 128.
    app.frame.player.outfit = {128, 0};
    net::CreatureInfo own = creature_info(k_player_id);
    own.creature_flag = c.flag;
    own.outfit.looktype = 130;
    own.outfit.head = 7;
    own.speed = 321;
    own.skull = 3;
    own.shield = 4;
    snapshot({own});
    EXPECT_EQ(app.frame.player.outfit.look_type, c.outfit_after) << int(c.flag);
    EXPECT_EQ(app.player_speed, 321);
    EXPECT_EQ(app.world_events.own_skull, 3);
    EXPECT_EQ(app.world_events.hud.skull, 3);
    EXPECT_EQ(app.world_events.hud.shield, 4);
  }
}

TEST_F(WorldEvents, TargetCancelledEndsTheFollowOnlyOnTheAttackedCreature) {
  struct Case {
    std::uint32_t attack;
    std::uint32_t follow;
    bool follow_stays;
  };
  // The follow ends in the first row because both targets are the same creature. In the second the
  // ids differ, so only the attack ends.
  for (const Case c : {Case{0x40000001, 0x40000001, false}, Case{0x40000001, 0x40000002, true}}) {
    app.attack_target = c.attack;
    app.follow_target = c.follow;
    apply(net::ev::TargetCancelled{});
    EXPECT_FALSE(app.attack_target);
    EXPECT_EQ(app.follow_target.has_value(), c.follow_stays);
  }
}

TEST_F(WorldEvents, CreatureAttributesReachTheEntryAndTheOwnValues) {
  snapshot({creature_info(0x40000001)});
  apply(net::ev::CreatureSkull{0x40000001, 2});
  apply(net::ev::CreatureShield{0x40000001, 5});
  apply(net::ev::CreatureLight{0x40000001, 6, 215});
  const net::CreatureInfo& entry = app.world_map.creatures.at(0x40000001);
  EXPECT_EQ(entry.skull, 2);
  EXPECT_EQ(entry.shield, 5);
  EXPECT_EQ(entry.light_level, 6);

  net::Outfit outfit;
  outfit.looktype = 136;
  // The player has no entry from this test's snapshot, so these two events have to land on
  // frame.player and cannot depend on the creature table.
  apply(net::ev::CreatureOutfit{k_player_id, outfit});
  apply(net::ev::CreatureLight{k_player_id, 4, 200});
  apply(net::ev::CreatureSkull{0x40000099, 1});  // unknown: nothing to change, nothing breaks
  EXPECT_EQ(app.frame.player.outfit.look_type, 136);
  EXPECT_EQ(app.frame.player.light_level, 4);
  EXPECT_EQ(app.frame.player.light_colour, 200);
}

// [Map effects] -----------------------------------------------------------------------------------

TEST_F(WorldEvents, AnimatedTextsOnOneTileStackUpToSlotSix) {
  const core::Position at{100, 101, 7};
  // Eight texts at one moment on one tile: the first seven take slots 0 to 6, and the eighth
  // shares slot 6 because there is none above it.
  for (int i = 0; i < 8; ++i) apply(net::ev::AnimatedText{std::to_string(i), at, 180});
  std::vector<int> slots;
  for (const AnimatedTextEntry& text : app.world_events.animated_texts) slots.push_back(text.level);
  EXPECT_EQ(slots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 6}));

  // Without this half second the next text would get slot 6 again. New texts go to the end of the
  // list, so back() is the late one.
  now += 500ms;
  apply(net::ev::AnimatedText{"late", at, 180});
  EXPECT_EQ(app.world_events.animated_texts.back().level, 0) << "older texts no longer count";
}

TEST_F(WorldEvents, EffectsAndMissilesAreStampedWithTheirArrival) {
  apply(net::ev::MagicEffect{{100, 100, 7}, 4});
  apply(net::ev::DistanceEffect{{100, 100, 7}, {103, 101, 7}, 2});
  ASSERT_EQ(app.frame.map_effects.size(), 1u);
  EXPECT_EQ(app.frame.map_effects[0].start, now);
  ASSERT_EQ(app.frame.projectiles.size(), 1u);
  EXPECT_EQ(app.frame.projectiles[0].to_x, 103);
  EXPECT_EQ(app.frame.projectiles[0].missile_id, 2);
}

// [Tiles] -----------------------------------------------------------------------------------------

class TileEvents : public WorldEvents {
 protected:
  // Two tiles with ground 100 stand at y 40 and 44 in column 70, leaving a gap at y 42 where a new
  // tile has to be inserted between its neighbours.
  void SetUp() override {
    WorldEvents::SetUp();
    auto things = std::make_shared<assets::DatFile>();
    for (std::uint16_t id = 100; id <= 102; ++id) {
      assets::ThingType type;
      type.id = id;
      // The ground and the two items get different minimap colours, so a square tells which of
      // them it was painted from: 30 for bare ground, 180 for an item on top.
      type.set_minimap_color(static_cast<std::uint16_t>(id == 100 ? 30 : 180));
      if (id == 100) type.set_ground_speed(150);
      type.on_top = id != 100;
      things->items.push_back(type);
    }
    app.thing_types = things;
    for (const std::int32_t y : {40, 44}) {
      assets::Tile tile;
      tile.ground = 100;
      app.world_map.tiles[{70, y, 7}] = tile;
    }
  }
  // Null means the chunk is not cached, whether the whole floor or just the chunk is missing.
  // Tests look it up again after each event instead of keeping the pointer across a change.
  const ChunkTiles* chunk(core::Position at) const {
    const auto floor = app.frame.floor_tiles.find(static_cast<std::uint8_t>(at.z));
    if (floor == app.frame.floor_tiles.end()) return nullptr;
    const auto it = floor->second.find(chunk_of(at.x, at.y));
    return it == floor->second.end() ? nullptr : &it->second;
  }
  // Floor 7 must have been built with ensure_minimap_floor first. Squares are placed at 32 units
  // per tile, so tile {70, 42} is looked for at {2240, 1344}; three times -1 means no square was
  // found.
  MinimapRgb square_colour(core::Position at) const {
    for (const render::FlatInstance& square : app.minimap.cache.at(7).instances) {
      if (square.world_pos[0] == 32.0f * at.x && square.world_pos[1] == 32.0f * at.y) {
        return {square.tint[0], square.tint[1], square.tint[2]};
      }
    }
    return {-1.0f, -1.0f, -1.0f};
  }
};

TEST_F(TileEvents, ACachedChunkIsPatchedInSortedPlaceAndTheMinimapSquareFollows) {
  // The chunk and the minimap floor are built before the event, because the test is about patching
  // existing caches. Without this step chunk() would return null.
  make_chunks_present(app.frame.floor_tiles, app.world_map.tiles, 7, {2, 2}, {1, 1});
  const MinimapSources sources{app.world_map.tiles, *app.thing_types, app.item_augment.minimap_color};
  ensure_minimap_floor(app.minimap.cache, sources, 7);
  const core::Position at{70, 42, 7};
  apply(net::ev::TileItemsChanged{{assets::TileItem{101, std::nullopt, 0}}, at});

  ASSERT_TRUE(app.world_map.tiles.contains(at));
  const ChunkTiles* tiles = chunk(at);
  ASSERT_NE(tiles, nullptr);
  std::vector<std::int32_t> ys;
  for (const IndexedTile& tile : *tiles) ys.push_back(tile.position.y);
  EXPECT_EQ(ys, (std::vector<std::int32_t>{40, 42, 44}));
  // Index 1 is the place between y 40 and y 44, so the new tile was inserted in order and not
  // appended.
  EXPECT_EQ((*tiles)[1].items.at(0).item_id, 101);
  EXPECT_EQ(square_colour(at), minimap_index_rgb(180));

  apply(net::ev::GroundItemChanged{at, 100});
  EXPECT_EQ((*chunk(at))[1].ground, 100);
  EXPECT_EQ((*chunk(at))[1].items.size(), 1u) << "the items stay under a new ground";
}

TEST_F(TileEvents, ADescriptionReplacesItsTilesInOrderKeepingTheGrounds) {
  make_chunks_present(app.frame.floor_tiles, app.world_map.tiles, 7, {2, 2}, {1, 1});
  const MinimapSources sources{app.world_map.tiles, *app.thing_types, app.item_augment.minimap_color};
  ensure_minimap_floor(app.minimap.cache, sources, 7);
  const core::Position grounded{70, 40, 7}, emptied{70, 44, 7}, bare{71, 41, 7};
  // Turns this tile's square from 30 to 180 beforehand. Otherwise the final check for 30 would
  // pass even if the description never touched the minimap.
  apply(net::ev::TileItemsChanged{{assets::TileItem{101, std::nullopt, 0}}, emptied});
  ASSERT_EQ(square_colour(emptied), minimap_index_rgb(180));

  net::ev::TilesDescribed described;
  // The items form one flat list, and each tile names its first index and its count. {grounded, 0,
  // 2} takes items 0 and 1, {emptied, 2, 0} takes none, and `bare` is listed twice, with item 2
  // and then item 3.
  described.items = {{102, std::nullopt, 3}, {101, 5, 0}, {101, std::nullopt, 0}, {102, std::nullopt, 1}};
  described.tiles = {{grounded, 0, 2}, {emptied, 2, 0}, {bare, 2, 1}, {bare, 3, 1}};
  apply(described);

  // A tile missing from the store yields one made-up item with id 0, so the check for an empty
  // list passes only if the tile still exists.
  const auto items_at = [&](core::Position at) {
    const assets::TileRef tile = app.world_map.tiles.find(at);
    return tile ? std::vector<assets::TileItem>(tile->items.begin(), tile->items.end())
                : std::vector<assets::TileItem>{{0, std::nullopt, 99}};
  };
  EXPECT_EQ(items_at(grounded), (std::vector<assets::TileItem>{{102, std::nullopt, 3}, {101, 5, 0}}));
  EXPECT_EQ(app.world_map.tiles.find(grounded)->ground, 100);
  EXPECT_TRUE(items_at(emptied).empty());
  EXPECT_EQ(app.world_map.tiles.find(emptied)->ground, 100);
  EXPECT_EQ(items_at(bare), (std::vector<assets::TileItem>{{102, std::nullopt, 1}})) << "the later listing holds";
  EXPECT_FALSE(app.world_map.tiles.find(bare)->ground.has_value());

  // The cached chunk and the minimap follow every listed tile.
  std::vector<std::size_t> chunk_items;
  // The chunk's sorted order puts y 40 before y 44, hence {2, 0}. `bare` is left out of this
  // count.
  for (const IndexedTile& tile : *chunk(grounded)) {
    if (tile.position == grounded || tile.position == emptied) chunk_items.push_back(tile.items.size());
  }
  EXPECT_EQ(chunk_items, (std::vector<std::size_t>{2, 0}));
  EXPECT_EQ(square_colour(emptied), minimap_index_rgb(30));
}

// No chunk is built here. The change must be stored in the map without creating a chunk that would
// hold just this one tile.
TEST_F(TileEvents, AnUncachedChunkChangesOnlyTheMapStore) {
  const core::Position at{70, 42, 7};
  apply(net::ev::TileItemsChanged{{assets::TileItem{102, std::nullopt, 0}}, at});
  EXPECT_EQ(app.world_map.tiles.find(at)->items.size(), 1u);
  EXPECT_EQ(chunk(at), nullptr);
}

// [World light] -----------------------------------------------------------------------------------

TEST_F(WorldEvents, TheWorldLightColourCube) {
  struct Case {
    std::uint8_t intensity, colour;
    std::array<float, 3> rgb;
  };
  // The rows fit a cube of six steps of 51 each: red is colour / 36, green is colour / 6 modulo 6,
  // blue is colour modulo 6. 44 is 36 + 6 + 2, giving {51, 51, 102}. 216 and 255 have red steps 6
  // and 7, which stop at 255. Intensity 0 turns even white to black.
  for (const Case c : {Case{255, 215, {255, 255, 255}}, Case{255, 216, {255, 0, 0}}, Case{255, 0, {0, 0, 0}},
                       Case{0, 215, {0, 0, 0}}, Case{255, 255, {255, 0, 153}}, Case{255, 44, {51, 51, 102}}}) {
    EXPECT_EQ(world_light_colour(c.intensity, c.colour), c.rgb) << int(c.colour);
  }
}

TEST_F(WorldEvents, TheFirstLightShowsAtOnceAndALaterChangeFadesFromWhatIsShown) {
  apply(net::ev::WorldLight{255, 215});
  EXPECT_EQ(app.ambient, (std::array<float, 3>{255, 255, 255}));
  EXPECT_EQ(app.ambient_target, app.ambient);
  now += 1s;
  // Starts a fade to black: `ambient` keeps the colour the fade starts from, and only the target
  // changes.
  apply(net::ev::WorldLight{255, 0});
  EXPECT_EQ(app.ambient, (std::array<float, 3>{255, 255, 255})) << "the previous fade had ended";
  now += 2s;
  apply(net::ev::WorldLight{255, 215});
  // Two seconds into the fade from white to black half of it is done, 255 / 2 = 127.5, which fits
  // a linear fade of four seconds. The new fade starts from that grey, so the light does not jump.
  EXPECT_EQ(app.ambient, (std::array<float, 3>{127.5f, 127.5f, 127.5f}));
  EXPECT_EQ(app.game_frame.light_fade_start, now);
}

TEST_F(WorldEvents, AForcedAmbientLightIgnoresTheServer) {
  // With ambient_free off, the light set by hand on the next line has to survive a server message.
  app.ambient_free = false;
  app.ambient = app.ambient_target = {10, 20, 30};
  apply(net::ev::WorldLight{255, 215});
  EXPECT_EQ(app.ambient_target, (std::array<float, 3>{10, 20, 30}));
}

TEST_F(WorldEvents, TheSquareAndTheLatencyAreStamped) {
  // The test adds no creature with this id; the time is stored by id alone and needs no table
  // entry.
  apply(net::ev::CreatureSquare{0x40000077, 1});
  EXPECT_EQ(app.creature_square_times.at(0x40000077), now);
  apply(net::ev::Latency{42});
  ASSERT_TRUE(app.world_events.latency);
  EXPECT_EQ(app.world_events.latency->milliseconds, 42u);
}

}  // namespace
}  // namespace kavra::app
