/*
 * Builds, in one constructor, the data that a frame's draw list is made from, so a benchmark needs
 * no game files or server. The steps share ids: sprite numbers given to the item, outfit and
 * effect types fall within the atlas entries, and tiles and creatures then refer to those types by
 * id. Everything is placed relative to the player position passed in. A caller may advance the
 * frame's clock between iterations to keep animations moving.
 */
#pragma once
// The synthetic game world the frame benchmarks draw: a full view of 8 floors around the player
// (ground and four items on every tile, a light among them) and 300 creatures in view, with the
// item types, outfit, effect and atlas entries they use. Drawn from chunks, as the frame does.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/world_draw_list.hpp"

namespace kavra::app::bench {

inline constexpr std::uint32_t k_creature_count = 300;

// Gives the type `count` consecutive sprite ids: id 103 with first sprite 1030 and count 8 gets
// 1030 to 1037. The count has to match the product of the patterns, frames, layers and size the
// caller sets afterwards, as in 4 x 3 x 2 = 24 for the outfit.
inline assets::ThingType make_type(assets::SpriteIdPool& pool, std::uint16_t id, std::uint16_t first_sprite,
                                   std::size_t count) {
  assets::ThingType type;
  type.id = id;
  const std::span<std::uint16_t> ids = pool.allocate(count);
  for (std::size_t i = 0; i < count; ++i) ids[i] = static_cast<std::uint16_t>(first_sprite + i);
  type.set_sprite_ids(ids);
  return type;
}

struct SyntheticWorld {
  core::Position player;
  assets::DatFile things;
  render::SpriteAtlas atlas;
  ItemAugment augment;
  WorldMap world;
  FrameState frame;
  OutfitWarnings warnings;

  explicit SyntheticWorld(core::Position at) : player(at) {
    // Sprites on four atlas pages.
    atlas.entries.resize(4096);
    for (std::uint32_t s = 0; s < atlas.entries.size(); ++s) {
      // 1024 entries to a page, 64 to a row: entry 1030 is column 6, row 0 of page 1.
      atlas.entries[s] = {{static_cast<float>(s % 64) / 64.0f, static_cast<float>(s / 64 % 16) / 16.0f},
                          {1.0f / 64, 1.0f / 64},
                          s / 1024};
    }
    atlas.frame_cell = atlas.entries[4095];

    // Each push is followed by edits through back(), so a type's settings must stay directly below
    // its own push.
    things.items.push_back(make_type(things.sprite_pool, 100, 1, 4));  // ground, 2 x 2 position patterns
    things.items.back().pattern_x = 2;
    things.items.back().pattern_y = 2;
    things.items.back().set_ground_speed(150);
    things.items.push_back(make_type(things.sprite_pool, 101, 10, 1));  // elevated bottom item with a light
    things.items.back().on_bottom = true;
    things.items.back().set_elevation(8);
    things.items.back().set_light(assets::ThingLight{3, 215});
    things.items.push_back(make_type(things.sprite_pool, 102, 20, 3));  // animated
    things.items.back().frames = 3;
    things.items.push_back(make_type(things.sprite_pool, 103, 1030, 8));  // stackable
    things.items.back().stackable = true;
    things.items.back().pattern_x = 4;
    things.items.back().pattern_y = 2;
    things.items.push_back(make_type(things.sprite_pool, 104, 2040, 4));  // 2 x 2 top item
    things.items.back().width = 2;
    things.items.back().height = 2;
    things.items.back().on_top = true;
    // Outfit 1: 4 directions, 3 frames, base and mask layers.
    things.outfits.push_back(make_type(things.sprite_pool, 1, 3000, 4 * 3 * 2));
    things.outfits.back().pattern_x = 4;
    things.outfits.back().frames = 3;
    things.outfits.back().layers = 2;
    things.effects.push_back(make_type(things.sprite_pool, 1, 500, 4));  // 4 frames
    things.effects.back().frames = 4;

    frame.clock_start = Clock::now();
    frame.now = frame.clock_start + std::chrono::seconds(10);
    frame.player.position = player;
    frame.player.camera_centre = {static_cast<float>(player.x) * 32.0f, static_cast<float>(player.y) * 32.0f};
    frame.player.outfit = {1, 0x01020304};
    frame.camera_floor = static_cast<std::uint8_t>(player.z);

    for (std::uint8_t z = 0; z <= 7; ++z) {
      FloorChunks& chunks = frame.floor_tiles[z];
      // The tile window slides one tile in x and y per floor. With the player at x 2000 on floor
      // 7, floor 7 spans 1986 to 2014 and floor 0 spans 1993 to 2021; each floor has 29 x 25 = 725
      // tiles.
      const std::int32_t shift = z - player.z;
      for (std::int32_t x = player.x - shift - 14; x <= player.x - shift + 14; ++x) {
        for (std::int32_t y = player.y - shift - 12; y <= player.y - shift + 12; ++y) {
          IndexedTile tile{{x, y, static_cast<std::int8_t>(z)}, 100, {}};
          tile.items = {{104, std::nullopt, 0}, {101, std::nullopt, 0}, {102, std::nullopt, 0}, {103, 5, 0}};
          chunks[chunk_of(x, y)].push_back(std::move(tile));
          // The world map gets the bare ground only; the four items exist just in the frame's
          // chunks.
          assets::Tile stored;
          stored.ground = 100;
          world.tiles.insert_or_assign(core::Position{x, y, static_cast<std::int8_t>(z)}, std::move(stored));
        }
      }
      for (auto& [key, tiles] : chunks) {
        // Tiles were added column by column; this puts each chunk in tile_before's order once its
        // floor is complete.
        std::sort(tiles.begin(), tiles.end(), [](const IndexedTile& a, const IndexedTile& b) {
          return tile_before(a, b.position.x, b.position.y);
        });
      }
    }

    // Creatures fill the 25 x 21 tiles in view, row by row.
    for (std::uint32_t i = 0; i < k_creature_count; ++i) {
      net::CreatureInfo creature;
      creature.id = 0x40000000 + i;
      creature.name = "Creature";
      creature.speed = 220;
      // 300 creatures make 12 full rows of 25, from y - 10 to y + 1; creature 262 (row 10, column
      // 12) stands on the player's tile. Positions would repeat only from creature 525 on.
      creature.position = {player.x - 12 + static_cast<std::int32_t>(i % 25),
                           player.y - 10 + static_cast<std::int32_t>(i / 25 % 21), player.z};
      creature.outfit.looktype = 1;
      creature.outfit.head = static_cast<std::uint8_t>(i % 133);
      world.creatures[creature.id] = creature;
    }
  }

  DrawInputs inputs() { return DrawInputs{things, atlas, augment, world, frame, warnings, nullptr}; }
};

}  // namespace kavra::app::bench
