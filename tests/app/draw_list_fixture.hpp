// A small world for the draw-list tests: thing types written in place, an atlas of entries only
// (no GPU), the frame's state with an injected clock, and a reader that replays a finished draw
// list in drawing order.
//
// Sprite id s has its atlas cell at uv_offset (s, 0), so a drawn instance names its sprite;
// sprite ids from k_page1_sprites on lie on atlas page 1, the others on page 0.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/item_augment.hpp"
#include "app/frame/world_draw_list.hpp"
#include "assets/dat_file.hpp"
#include "render/atlas.hpp"
#include "tests/support/sprite_ids.hpp"

namespace kavra::app::testing {

inline constexpr std::uint16_t k_atlas_sprites = 4000;
inline constexpr std::uint16_t k_page1_sprites = 3000;

// A thing type of one cell per picture whose sprites are first, first + 1, ...
inline assets::ThingType thing(std::uint16_t id, std::uint16_t first_sprite, std::size_t pictures = 1) {
  assets::ThingType t;
  t.id = id;
  std::vector<std::uint16_t> ids;
  for (std::size_t i = 0; i < pictures; ++i) ids.push_back(static_cast<std::uint16_t>(first_sprite + i));
  test::set_sprite_ids(t, ids);
  return t;
}

inline render::SpriteAtlas test_atlas() {
  render::SpriteAtlas atlas;
  atlas.entries.resize(k_atlas_sprites);
  for (std::uint16_t s = 0; s < k_atlas_sprites; ++s) {
    atlas.entries[s] = {{static_cast<float>(s), 0.0f}, {1.0f, 1.0f}, s >= k_page1_sprites ? 1u : 0u};
  }
  atlas.frame_cell = {{-1.0f, 0.0f}, {1.0f, 1.0f}, 0};
  return atlas;
}

struct DrawWorld {
  assets::DatFile things;
  render::SpriteAtlas atlas = test_atlas();
  ItemAugment augment;
  WorldMap world;
  FrameState frame;
  OutfitWarnings warnings;
  // Empty: every animated item changes frame every 500 ms, whatever the process-wide table holds.
  ItemFrameTimes frame_ms;

  DrawWorld() {
    frame.clock_start = Clock::time_point{} + std::chrono::hours(1);
    frame.now = frame.clock_start;
    frame.player.position = {100, 100, 7};
    frame.player.camera_centre = {3200.0f, 3200.0f};
    frame.camera_floor = 7;
  }

  // Sets the item with its id (100 and above), growing the item list with empty types.
  assets::ThingType& set_item(assets::ThingType type) {
    const std::size_t at = type.id - assets::k_first_item_id;
    if (things.items.size() <= at) things.items.resize(at + 1, assets::ThingType{});
    things.items[at] = std::move(type);
    return things.items[at];
  }
  assets::ThingType& set_effect(assets::ThingType type) {
    const std::size_t at = type.id - 1;
    if (things.effects.size() <= at) things.effects.resize(at + 1, assets::ThingType{});
    things.effects[at] = std::move(type);
    return things.effects[at];
  }
  assets::ThingType& add_outfit(assets::ThingType type) {
    things.outfits.push_back(std::move(type));
    return things.outfits.back();
  }

  // Puts a tile into the floor tile index, keeping its chunk sorted.
  void index_tile(core::Position p, std::optional<std::uint16_t> ground, std::vector<TileItem> items = {}) {
    ChunkTiles& chunk = frame.floor_tiles[static_cast<std::uint8_t>(p.z)][chunk_of(p.x, p.y)];
    const auto at = std::lower_bound(chunk.begin(), chunk.end(), p,
                                     [](const IndexedTile& t, core::Position q) { return tile_before(t, q.x, q.y); });
    chunk.insert(at, IndexedTile{p, ground, std::move(items)});
  }

  void at_ms(std::int64_t ms) { frame.now = frame.clock_start + std::chrono::milliseconds(ms); }

  DrawInputs inputs() { return DrawInputs{things, atlas, augment, world, frame, warnings, &frame_ms}; }
};

inline TileItem item(std::uint16_t id, std::optional<std::uint8_t> count = std::nullopt, std::uint8_t tier = 0) {
  return TileItem{id, count, tier};
}

// One drawn instance, in drawing order.
struct Drawn {
  render::InstanceKind kind = render::InstanceKind::Sprite;
  std::uint32_t page = 0;
  int sprite = 0;  // the base sprite's id (from its uv_offset), −1 for the frame cell
  float x = 0.0f;
  float y = 0.0f;
  std::array<float, 4> tint = {1, 1, 1, 1};
  bool masked = false;
  friend bool operator==(const Drawn&, const Drawn&) = default;
};

// The list's instances in drawing order.
inline std::vector<Drawn> replay(const WorldDrawList& list) {
  std::vector<Drawn> out;
  for (const render::WorldInstance& i : list.instances) {
    const bool masked = i.kind == render::InstanceKind::Outfit && i.mask_uv_size[0] > 0.0f;
    out.push_back({i.kind, i.page, static_cast<int>(i.uv_offset[0]), i.world_pos[0], i.world_pos[1], i.tint, masked});
  }
  return out;
}

inline std::vector<int> sprites_of(const std::vector<Drawn>& drawn) {
  std::vector<int> ids;
  for (const Drawn& d : drawn) ids.push_back(d.sprite);
  return ids;
}

}  // namespace kavra::app::testing
