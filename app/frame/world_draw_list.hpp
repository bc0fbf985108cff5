#pragma once
// The world draw list: every frame, the tiles, items, effects and creatures of the drawn floors
// become one ordered list of GPU instances, drawn in append order, each over the ones before it
// (painter's order, no depth buffer).
//
// Sprites and outfits go into one instance list, each instance naming its kind and its atlas page
// (a layer of the atlas texture), so the whole list is one draw of the world pipeline and each
// creature stays between the items beneath and above it.
//
// Here: the list, drawing one thing type at one place (pattern, animation
// frame, displacement, elevation, rarity glow), the draw list of one floor (visible tiles, the
// order inside a tile, stacked elevation, where creatures go), map effects, the invisible
// creature marker, and three queries: tile_elevation, covered_from_above and describe_tile.
// The creatures' own instances are app/creature_draw_list's.
//
// Sections:
//   [SECTION] Inputs
//   [SECTION] WorldDrawList
//   [SECTION] Things, floors and effects
//   [SECTION] Queries
//
// The frame handler, per frame: reset the list; for every drawn floor in floor order,
// collect_floor_creatures, build_floor_draw_list with them and push_floor_effects; upload the
// list and draw it.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/frame/frame_state.hpp"
#include "app/frame/item_augment.hpp"
#include "assets/custom_merge.hpp"
#include "assets/dat_file.hpp"
#include "render/atlas.hpp"
#include "render/world_pipeline.hpp"

namespace kavra::app {

class FloorCreatureMap;

// ---------------------------------------------------------------------------------------------
// [SECTION] Inputs
// ---------------------------------------------------------------------------------------------

// Item id -> animation frame duration in milliseconds, from the custom content pack.
using ItemFrameTimes = assets::CustomFrameTimes;

// Look types whose missing outfit has been reported, so that a creature without a drawable
// outfit warns once rather than every frame. Owned by the frame handler across frames.
struct OutfitWarnings {
  std::unordered_set<std::uint16_t> missing;
  std::unordered_set<std::uint16_t> without_sprites;
};

// What the draw lists read of the application state. Everything is lent for one frame.
struct DrawInputs {
  const assets::DatFile& things;
  const render::SpriteAtlas& atlas;  // entries and frame_cell are read; no GPU work here
  const ItemAugment& augment;
  const WorldMap& world;
  const FrameState& frame;
  OutfitWarnings& outfit_warnings;
  // The frame-time table; null reads the custom pack's process-wide table
  // (assets::custom_frame_ms(), empty until the pack publishes it). Items without an entry
  // change frame every 500 ms.
  const ItemFrameTimes* item_frame_ms = nullptr;
};

// The atlas entry of a sprite id, or null for an id past the atlas's entries.
inline const render::AtlasEntry* atlas_entry(const render::SpriteAtlas& atlas, std::uint16_t sprite_id) {
  return sprite_id < atlas.entries.size() ? &atlas.entries[sprite_id] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] WorldDrawList
// ---------------------------------------------------------------------------------------------

// An inclusive rectangle of tiles.
struct TileArea {
  std::int32_t x0 = 0;
  std::int32_t x1 = 0;
  std::int32_t y0 = 0;
  std::int32_t y1 = 0;
  friend bool operator==(const TileArea&, const TileArea&) = default;
};

struct WorldDrawList {
  // In drawing order; each instance's page and kind are set by push_sprite and push_outfit.
  std::vector<render::WorldInstance> instances;
  // The atlas's page count: instances of later pages are refused.
  std::uint32_t pages = 0;

  // Working storage of the floor builder, kept so that a reused list allocates nothing.
  struct Scratch {
    std::vector<std::span<const IndexedTile>> runs;
    struct StackEntry {
      const TileItem* item;
      float elevation;
      bool splash;
    };
    std::vector<StackEntry> stack;
  } scratch;

  // An empty list for an atlas of `page_count` pages.
  static WorldDrawList with_pages(std::uint32_t page_count);
  // Empties the list, keeping its storage (and the page count).
  void reset();
  std::uint32_t page_count() const { return pages; }
  // The whole list as one draw.
  render::InstanceRange range() const { return {0, static_cast<std::uint32_t>(instances.size())}; }
};

// Appends a sprite instance of atlas page `page` (its `page` and kind are set). A page past the
// list's pages is fatal.
void push_sprite(WorldDrawList& list, std::uint32_t page, const render::WorldInstance& instance);
// The same for an outfit instance.
void push_outfit(WorldDrawList& list, std::uint32_t page, const render::WorldInstance& instance);

// ---------------------------------------------------------------------------------------------
// [SECTION] Things, floors and effects
// ---------------------------------------------------------------------------------------------

using Tint = std::array<float, 4>;
inline constexpr Tint k_opaque_white = {1.0f, 1.0f, 1.0f, 1.0f};

// The pattern (x, y, z) an item of the given thing type shows at `position` with `count`:
// fluids by their fluid kind, stackables by their amount, everything else by where it lies.
std::array<std::size_t, 3> thing_pattern(const assets::ThingType& type, core::Position position,
                                         std::optional<std::uint8_t> count);

// The animation frame of an item at the frame's clock (500 ms a frame unless the pack says
// otherwise). A frame time of 0 is fatal.
std::size_t item_animation_frame(const DrawInputs& in, std::uint16_t item_id, const assets::ThingType& type);

// Appends every sprite of item `item_id` drawn at `world` (the tile's corner, floor offset
// included) lifted by `elevation`; the rarity glow first when the tier has a colour. Nothing for
// ids below 100 or without a thing type; cells whose sprites are missing are skipped.
void push_thing_sprites(const DrawInputs& in, WorldDrawList& list, std::uint16_t item_id, core::Position tile,
                        std::array<float, 2> world, const Tint& tint, float elevation,
                        std::optional<std::uint8_t> count, std::uint8_t tier);

// Appends the draw list of one floor: all grounds, then tile by tile (column by column, each top
// to bottom) the bottom and common items with their stacked elevation, the tile's creatures from
// `creatures` (none when null), and the top items; then the creatures whose tiles were not
// drawn. Without an `area` the player's position ± 12 x ± 10 tiles, shifted by the floor
// difference, is drawn. Returns the area used. A floor absent from the index appends nothing.
TileArea build_floor_draw_list(const DrawInputs& in, WorldDrawList& list, std::uint8_t floor, float offset,
                               const Tint& tint, FloorCreatureMap* creatures,
                               std::optional<TileArea> area = std::nullopt);

// Appends the map effects of a floor (wherever they are), each on its frame at the frame's clock.
void push_floor_effects(const DrawInputs& in, WorldDrawList& list, std::uint8_t floor, float offset);

// Appends the animated marker of an invisible creature at pixel `position` lifted by `elevation`.
void push_invisible_marker(const DrawInputs& in, WorldDrawList& list, std::array<float, 2> position, float elevation);

// ---------------------------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------------------------

// The elevation (0 to 24 pixels) the stacked items of the indexed tile at `position` build up;
// creatures and the marker on that tile stand that high. 0 where the index has no tile.
float tile_elevation(const DrawInputs& in, core::Position position);

// Whether a tile of the floors above `position`, from the one directly above up to `top_floor`,
// hides it (a ground, or an on-bottom item, that is not dont_hide).
bool covered_from_above(const DrawInputs& in, core::Position position, std::int8_t top_floor);

// "Pos (5, -3, 7) ground=102(sprite 1200) items=[40(?)]" for the world map tile there, or
// "Pos (5, -3, 7) no tile here".
std::string describe_tile(const DrawInputs& in, core::Position position);

}  // namespace kavra::app
