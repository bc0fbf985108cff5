/*
 * Turns a floor's tiles, items, creatures and effects into a flat list of sprite instances whose
 * order decides what lies over what. build_floor_draw_list picks the tile area, gathers its tiles
 * as runs and emits the grounds; then, tile by tile, it classifies the items, works out the height
 * each one stands at and emits items and creatures. push_thing_sprites turns one item into atlas
 * instances by way of its pattern, animation frame and cell index. The queries at the end read
 * tiles without adding to the list.
 */
#include "app/frame/world_draw_list.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "app/frame/creature_draw_list.hpp"
#include "core/fatal.hpp"
#include "core/model_queries.hpp"
#include "core/text.hpp"

// Sections:
//   [SECTION] The list
//   [SECTION] Stack classes
//   [SECTION] One thing
//   [SECTION] One floor
//   [SECTION] Effects and the marker
//   [SECTION] Queries

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] The list
// ---------------------------------------------------------------------------------------------

WorldDrawList WorldDrawList::with_pages(std::uint32_t page_count) {
  WorldDrawList list;
  list.pages = page_count;
  return list;
}

// Only the instances go; the page count stays, so the list can be refilled for the same atlas.
void WorldDrawList::reset() { instances.clear(); }

namespace {

void push_instance(WorldDrawList& list, render::InstanceKind kind, std::uint32_t page,
                   const render::WorldInstance& instance) {
  // Pages count from 0, so a list of 2 pages takes 0 and 1. The check comes before the list is
  // changed.
  if (page >= list.pages) {
    core::fatal(
        fmt::format("world draw list: instance for atlas page {}, but the list has {} pages (made for "
                    "another atlas?)",
                    page, list.pages));
  }
  list.instances.push_back(instance);
  // Page and kind are written over whatever the instance carried, so callers can leave both out of
  // their braces.
  list.instances.back().page = page;
  list.instances.back().kind = kind;
}

}  // namespace

void push_sprite(WorldDrawList& list, std::uint32_t page, const render::WorldInstance& instance) {
  push_instance(list, render::InstanceKind::Sprite, page, instance);
}

void push_outfit(WorldDrawList& list, std::uint32_t page, const render::WorldInstance& instance) {
  push_instance(list, render::InstanceKind::Outfit, page, instance);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Stack classes
// ---------------------------------------------------------------------------------------------

namespace {

// Tiles stop lifting what stands on them at this height.
constexpr float k_max_elevation = 24.0f;
// Used for animated items that have no entry in the frame time table.
constexpr std::uint64_t k_default_frame_ms = 500;
constexpr std::uint64_t k_effect_frame_ms = 75;
constexpr std::uint64_t k_marker_frame_ms = 300;
constexpr std::uint16_t k_invisible_marker_effect = 13;

// Top items take no part in walk_stack: they neither lift others nor are lifted.
enum class StackClass : std::uint8_t { Bottom, Top, Common };

// A null type means the id is unknown; an empty elevation means the item lifts nothing.
struct ItemClass {
  const assets::ThingType* type = nullptr;
  StackClass stack = StackClass::Common;
  std::optional<float> elevation;
};

// Bottom is tested first, so an item marked both bottom and top counts as Bottom. The thing type's
// own elevation wins; the augment table is asked only when the type is unknown or has none. An
// unknown id can therefore still get a class and an elevation while its type stays null.
ItemClass classify(const DrawInputs& in, std::uint16_t id) {
  ItemClass c;
  c.type = in.things.item(id);
  const bool bottom = (c.type != nullptr && c.type->on_bottom) || in.augment.on_bottom.contains(id);
  if (bottom) {
    c.stack = StackClass::Bottom;
  } else if (c.type != nullptr && c.type->on_top) {
    c.stack = StackClass::Top;
  }
  if (c.type != nullptr && c.type->elevation()) {
    c.elevation = static_cast<float>(*c.type->elevation());
  } else if (const auto it = in.augment.elevation.find(id); it != in.augment.elevation.end()) {
    c.elevation = it->second;
  }
  return c;
}

// From 16, an item of 16 gives min(32, 24) = 24, and further items leave the sum there.
void raise(float& acc, const ItemClass& c) {
  if (c.elevation) acc = std::min(acc + *c.elevation, k_max_elevation);
}

// Steps 1 to 3 of a tile: bottom items first to last, then common items last to first, each at
// the elevation the items before it built up. Calls f(item, class, elevation) in that order and
// returns the tile's total elevation; class_of(i) is the class of items[i].
template <class ClassOf, class F>
float walk_stack(std::span<const TileItem> items, ClassOf&& class_of, F&& f) {
  float acc = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemClass c = class_of(i);
    if (c.stack != StackClass::Bottom) continue;
    // The callback gets the height from before this item's own is added, so an item never lifts
    // itself.
    f(items[i], c, acc);
    raise(acc, c);
  }
  // The test reads the index before the decrement, so the unsigned counter runs from size - 1 down
  // to 0 and an empty tile is skipped.
  for (std::size_t i = items.size(); i-- > 0;) {
    const ItemClass c = class_of(i);
    if (c.stack != StackClass::Common) continue;
    f(items[i], c, acc);
    raise(acc, c);
  }
  return acc;
}

// A tile's items classified once for its three passes; a tile with more items than this (the
// server sends fewer) is classified per pass.
class TileClasses {
 public:
  // Keeps a pointer to the inputs and a span of the items, so both must outlive the look-ups made
  // until the next fill. Slots past the new size may still hold an earlier tile's classes; ask
  // only for indexes below items.size().
  void fill(const DrawInputs& in, std::span<const TileItem> items) {
    in_ = &in;
    items_ = items;
    // 16 items still fit the table; with 17 nothing is stored and each look-up classifies afresh,
    // with the same result.
    held_ = items.size() <= classes_.size();
    if (!held_) return;
    for (std::size_t i = 0; i < items.size(); ++i) classes_[i] = classify(in, items[i].item_id);
  }
  ItemClass operator()(std::size_t i) const { return held_ ? classes_[i] : classify(*in_, items_[i].item_id); }

 private:
  std::array<ItemClass, 16> classes_;
  const DrawInputs* in_ = nullptr;
  std::span<const TileItem> items_;
  bool held_ = false;
};

// value mod count in 0 … count − 1; a count of 0 counts as 1.
std::size_t non_negative_mod(std::int32_t value, std::uint8_t count) {
  if (count <= 1) return 0;
  const std::int32_t m = count;
  // The remainder takes the sign of the value: -1 % 4 is -1, which becomes 3, so a pattern repeats
  // without a break across coordinate 0.
  const std::int32_t r = value % m;
  return static_cast<std::size_t>(r < 0 ? r + m : r);
}

std::uint64_t elapsed_ms(Clock::time_point since, Clock::time_point now) {
  // A start later than now counts as 0; the negative difference would otherwise become a huge
  // unsigned number.
  if (now <= since) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count());
}

// Index into a thing's sprite ids of cell (w, h) of layer l of picture P.
std::size_t cell_index(const assets::ThingType& type, std::size_t picture, std::size_t layer, std::size_t h,
                       std::size_t w) {
  // Width runs fastest, then height, layer and picture. With width 2, height 2 and 1 layer, cell w
  // = 1, h = 0 of picture 3 is 1 + 2 * (0 + 2 * (0 + 1 * 3)) = 13.
  return w + std::size_t{type.width} * (h + std::size_t{type.height} * (layer + std::size_t{type.layers} * picture));
}

std::size_t picture_index(const assets::ThingType& type, std::size_t frame, std::size_t px, std::size_t py,
                          std::size_t pz) {
  // Pattern x runs fastest, then y, z and the frame. With patterns 4, 2 and 1, frame 1 at px 2, py
  // 1, pz 0 is ((1 * 1 + 0) * 2 + 1) * 4 + 2 = 14.
  return ((frame * type.pattern_z + pz) * type.pattern_y + py) * type.pattern_x + px;
}

// The atlas entry of a thing's cell, or null when the index or the sprite is missing.
const render::AtlasEntry* cell_entry(const DrawInputs& in, const assets::ThingType& type, std::size_t index) {
  // Keeps a pattern or frame from reaching past the stored sprite ids; the callers skip a cell
  // that comes back null.
  if (index >= type.sprite_ids().size()) return nullptr;
  return atlas_entry(in.atlas, type.sprite_ids()[index]);
}

// Every layer and cell of picture `picture` with its bottom-right cell's corner at `base`.
void push_cells(const DrawInputs& in, WorldDrawList& list, const assets::ThingType& type, std::size_t picture,
                std::array<float, 2> base, const Tint& tint) {
  // A layer count of 0 is drawn as one layer, whereas a width or height of 0 draws nothing.
  const std::size_t layers = std::max<std::size_t>(type.layers, 1);
  for (std::size_t l = 0; l < layers; ++l) {
    for (std::size_t h = 0; h < type.height; ++h) {
      for (std::size_t w = 0; w < type.width; ++w) {
        const render::AtlasEntry* entry = cell_entry(in, type, cell_index(type, picture, l, h, w));
        if (entry == nullptr) continue;
        // Cells extend to the left and up from the base: with base x 320, cell w = 1 is drawn at
        // 288.
        push_sprite(list, entry->page,
                    {{base[0] - 32.0f * static_cast<float>(w), base[1] - 32.0f * static_cast<float>(h)},
                     entry->uv_offset,
                     entry->uv_size,
                     tint});
      }
    }
  }
}

float tile_world(std::int32_t coordinate, float offset) {
  // The sum is formed in double and rounded to float only once. Tile 100 with offset 64 gives
  // 3264.
  return static_cast<float>(32.0 * static_cast<double>(coordinate) + static_cast<double>(offset));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] One thing
// ---------------------------------------------------------------------------------------------

std::array<std::size_t, 3> thing_pattern(const assets::ThingType& type, core::Position position,
                                         std::optional<std::uint8_t> count) {
  const std::uint32_t v = count.value_or(0);
  // The low two bits of the count pick the column and the rest the row: 6 gives 6 & 3 = 2 and 6 >>
  // 2 = 1. The modulo keeps both inside the pattern, and a pattern size of 0 counts as 1.
  if (type.fluid_container) {
    return {(v & 3u) % std::max<std::uint32_t>(type.pattern_x, 1),
            (v >> 2) % std::max<std::uint32_t>(type.pattern_y, 1), 0};
  }
  if (type.stackable) {
    // The ranges below name eight pictures, which only a 4 by 2 pattern holds. Counts 1 to 4 each
    // have their own in the first row; larger ones share the second row, so 30 gives {2, 1, 0}. A
    // missing or zero count, or another pattern size, gets the first picture.
    if (count && v != 0 && type.pattern_x == 4 && type.pattern_y == 2) {
      if (v <= 4) return {v - 1, 0, 0};
      if (v <= 9) return {0, 1, 0};
      if (v <= 24) return {1, 1, 0};
      if (v <= 49) return {2, 1, 0};
      return {3, 1, 0};
    }
    return {0, 0, 0};
  }
  // Other things take their pattern from the map position, so neighbouring tiles continue it: with
  // pattern_x 4, x = 102 gives 2 and x = 103 gives 3.
  return {non_negative_mod(position.x, type.pattern_x), non_negative_mod(position.y, type.pattern_y),
          non_negative_mod(position.z, type.pattern_z)};
}

std::size_t item_animation_frame(const DrawInputs& in, std::uint16_t item_id, const assets::ThingType& type) {
  if (type.frames < 2) return 0;
  std::uint64_t period = k_default_frame_ms;
  // A table given in the inputs replaces the built-in one as a whole; the two are not merged.
  const ItemFrameTimes& table = in.item_frame_ms != nullptr ? *in.item_frame_ms : assets::custom_frame_ms();
  if (const auto it = table.find(item_id); it != table.end()) period = it->second;
  // Stops before the division below would divide by zero. Only a table entry can bring this about,
  // as the default is not 0.
  if (period == 0) {
    core::fatal(fmt::format("world draw list: item {} has an animation frame time of 0 ms", item_id));
  }
  // The frame follows the shared clock, so items with equal period and frame count change in step.
  // At 1700 ms, a period of 500 and 3 frames give 3 % 3 = 0.
  return static_cast<std::size_t>((in.frame.clock_ms() / period) % type.frames);
}

// Emits the tier glow first and the item's own picture last, so the picture follows its
// silhouettes in the list. `tile` chooses the pattern, while `world` is where the thing is drawn,
// in pixels. An unknown id adds nothing.
void push_thing_sprites(const DrawInputs& in, WorldDrawList& list, std::uint16_t item_id, core::Position tile,
                        std::array<float, 2> world, const Tint& tint, float elevation,
                        std::optional<std::uint8_t> count, std::uint8_t tier) {
  const assets::ThingType* type = in.things.item(item_id);
  if (type == nullptr) return;

  std::array<float, 2> d = {0.0f, 0.0f};
  // The type's own displacement wins, even if it is zero; the augment table serves only types
  // without one.
  if (type->displacement()) {
    d = {static_cast<float>(type->displacement()->x), static_cast<float>(type->displacement()->y)};
  } else if (const auto it = in.augment.displacement.find(item_id); it != in.augment.displacement.end()) {
    d = {it->second.first, it->second.second};
  }
  const auto [px, py, pz] = thing_pattern(*type, tile, count);
  const std::size_t frame = item_animation_frame(in, item_id, *type);
  const std::size_t picture = picture_index(*type, frame, px, py, pz);
  // Displacement and elevation both move the picture up and to the left: world x 320, displacement
  // 8 and elevation 4 give 308.
  const std::array<float, 2> base = {world[0] - d[0] - elevation, world[1] - d[1] - elevation};

  if (type->width != 0 && type->height != 0) {
    // Tier 0, the common case, has no colour.
    if (const std::optional<core::RarityColor> colour = tier == 0 ? std::nullopt : core::rarity_color(tier)) {
      // Sixty silhouettes per cell in five rings, pulsing between 0.25 and 1 every 2 s.
      struct Ring {
        float radius;
        float opacity;
      };
      static constexpr std::array<Ring, 5> k_rings = {
          {{1.0f, 0.38f}, {2.0f, 0.24f}, {3.2f, 0.15f}, {4.6f, 0.09f}, {6.5f, 0.05f}}};
      // A time before the clock's start counts as 0, so t is never negative.
      const auto since = in.frame.now > in.frame.clock_start ? in.frame.now - in.frame.clock_start : Clock::duration{};
      const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
      const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole);
      const float t = static_cast<float>(whole.count()) + static_cast<float>(nanos.count()) / 1e9f;
      const float two_pi = 2.0f * std::numbers::pi_v<float>;
      // The sine's range of -1 to 1 becomes 0.625 - 0.375 = 0.25 up to 0.625 + 0.375 = 1; at t =
      // 0.5 it is at its peak.
      const float wobble = std::sin(t * two_pi * 0.5f) * 0.375f + 0.625f;
      for (std::size_t h = 0; h < type->height; ++h) {
        for (std::size_t w = 0; w < type->width; ++w) {
          // Only layer 0 shapes the glow; the picture drawn afterwards uses all layers.
          const render::AtlasEntry* entry = cell_entry(in, *type, cell_index(*type, picture, 0, h, w));
          if (entry == nullptr) continue;
          const float cx = base[0] - 32.0f * static_cast<float>(w);
          const float cy = base[1] - 32.0f * static_cast<float>(h);
          for (std::size_t k = 0; k < k_rings.size(); ++k) {
            // The fourth component is the negated opacity: at the pulse's peak the innermost ring
            // carries -0.38 and the outermost -0.05.
            const Tint glow = {colour->red, colour->green, colour->blue, -k_rings[k].opacity * wobble};
            for (std::size_t i = 0; i < 12; ++i) {
              // The twelve copies stand 30 degrees apart, and each ring is turned 15 degrees
              // further than the one inside it, which staggers neighbouring rings.
              const float theta = (static_cast<float>(i) + 0.5f * static_cast<float>(k)) * two_pi / 12.0f;
              push_sprite(list, entry->page,
                          {{cx + std::cos(theta) * k_rings[k].radius, cy + std::sin(theta) * k_rings[k].radius},
                           entry->uv_offset,
                           entry->uv_size,
                           glow});
            }
          }
        }
      }
    }
  }

  push_cells(in, list, *type, picture, base, tint);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] One floor
// ---------------------------------------------------------------------------------------------

float floor_offset(std::uint8_t floor, std::uint8_t camera_floor) {
  // Floor 5 seen with the camera on floor 7 gives 32 * -2 = -64 pixels; the camera's own floor
  // gives 0.
  return 32.0f * static_cast<float>(static_cast<int>(floor) - static_cast<int>(camera_floor));
}

namespace {

std::int32_t clamp_i32(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The player's position ± 12 x ± 10 tiles, moved by the floor difference (offset ÷ 32).
TileArea default_area(core::Position player, float offset) {
  // An offset of -64 gives m = -2, so for a player at x = 100 the area runs from 90 to 114. The
  // edges are computed in 64 bits and clamped, so positions near the int32 limits do not overflow.
  const std::int64_t m = core::saturating_cast<std::int32_t>(std::round(static_cast<double>(offset) / 32.0));
  return {clamp_i32(std::int64_t{player.x} - m - 12), clamp_i32(std::int64_t{player.x} - m + 12),
          clamp_i32(std::int64_t{player.y} - m - 10), clamp_i32(std::int64_t{player.y} - m + 10)};
}

// The runs of indexed tiles inside the area: column by column from left to right, each column
// from top to bottom, found by binary search in the chunks the column crosses.
void collect_runs(const FloorChunks& chunks, const TileArea& area, std::vector<std::span<const IndexedTile>>& runs) {
  // Cleared before the early return, so an empty area does not leave an earlier floor's runs
  // behind.
  runs.clear();
  if (area.x0 > area.x1 || area.y0 > area.y1) return;
  // Chunks are 32 tiles wide and high. The shift rounds down for negative coordinates too: -1 >> 5
  // is -1, where -1 / 32 would be 0.
  const std::int32_t cy0 = area.y0 >> 5;
  const std::int32_t cy1 = area.y1 >> 5;
  // The 64-bit counter lets the loop end when x1 is the largest int32; a 32-bit one would overflow
  // on the last step.
  for (std::int64_t x64 = area.x0; x64 <= area.x1; ++x64) {
    const auto x = static_cast<std::int32_t>(x64);
    for (std::int64_t cy = cy0; cy <= cy1; ++cy) {
      const auto chunk = chunks.find(ChunkKey{x >> 5, static_cast<std::int32_t>(cy)});
      if (chunk == chunks.end()) continue;
      const ChunkTiles& tiles = chunk->second;
      // Both searches need the chunk's tiles sorted by x, then y. The first finds where column x
      // reaches y0, the second where it passes y1, and the tiles between them form the run.
      const auto first = std::partition_point(tiles.begin(), tiles.end(),
                                              [&](const IndexedTile& t) { return tile_before(t, x, area.y0); });
      const auto last = std::partition_point(first, tiles.end(), [&](const IndexedTile& t) {
        return t.position.x < x || (t.position.x == x && t.position.y <= area.y1);
      });
      // The run points into the chunk itself, so it holds only while the floor's tiles stay
      // unchanged. The test also keeps &*first from touching the end iterator.
      if (first != last) runs.emplace_back(&*first, static_cast<std::size_t>(last - first));
    }
  }
}

}  // namespace

TileArea build_floor_draw_list(const DrawInputs& in, WorldDrawList& list, std::uint8_t floor, float offset,
                               const Tint& tint, FloorCreatureMap* creatures, std::optional<TileArea> given_area) {
  const TileArea area = given_area ? *given_area : default_area(in.frame.player.position, offset);
  const auto floor_it = in.frame.floor_tiles.find(floor);
  // A floor absent from the index adds nothing to the list, but the caller still learns the area.
  if (floor_it == in.frame.floor_tiles.end()) return area;
  if (creatures != nullptr) creatures->seal();

  // The scratch vector is reused by later calls on the same list, so its contents last only until
  // the next floor is built.
  auto& runs = list.scratch.runs;
  collect_runs(floor_it->second, area, runs);

  // Grounds first: every ground of the floor lies beneath everything else of it.
  for (const auto run : runs) {
    for (const IndexedTile& tile : run) {
      if (!tile.ground) continue;
      const std::array<float, 2> world = {tile_world(tile.position.x, offset), tile_world(tile.position.y, offset)};
      push_thing_sprites(in, list, *tile.ground, tile.position, world, tint, 0.0f, std::nullopt, 0);
    }
  }

  auto& stack = list.scratch.stack;
  TileClasses classes;
  for (const auto run : runs) {
    for (const IndexedTile& tile : run) {
      const std::array<float, 2> world = {tile_world(tile.position.x, offset), tile_world(tile.position.y, offset)};
      stack.clear();
      classes.fill(in, tile.items);
      std::size_t bottoms = 0;
      // The walk only records the items, because the drawing order differs from the order that
      // builds up height. Items {bottom, splash, box} are walked as bottom, box, splash but drawn
      // as bottom, splash, box, and the splash keeps the elevation it got on top of the box.
      // Bottom items come first in the walk, so their count marks where the common ones begin.
      const float tile_height = walk_stack(tile.items, classes, [&](const TileItem& item, const ItemClass& c, float e) {
        if (c.stack == StackClass::Bottom) ++bottoms;
        stack.push_back({&item, e, c.type != nullptr && c.type->splash});
      });
      const auto draw = [&](const WorldDrawList::Scratch::StackEntry& s) {
        push_thing_sprites(in, list, s.item->item_id, tile.position, world, tint, s.elevation, s.item->count,
                           s.item->tier);
      };
      for (std::size_t i = 0; i < bottoms; ++i) draw(stack[i]);
      // Splashes lie beneath the other common items; both keep their own order.
      for (std::size_t i = bottoms; i < stack.size(); ++i) {
        if (stack[i].splash) draw(stack[i]);
      }
      for (std::size_t i = bottoms; i < stack.size(); ++i) {
        if (!stack[i].splash) draw(stack[i]);
      }

      // Creatures come after the bottom and common items and before the top ones, standing at the
      // tile's full height. Taking the entries here keeps them out of the pass for leftover
      // creatures below.
      if (creatures != nullptr) {
        const std::span<const CreatureEntry> here = creatures->take(tile.position);
        if (!here.empty()) draw_tile_creatures(in, list, here, tile.position, world, tint, tile_height);
      }

      // Top items stand on the tile itself, not on what is stacked there.
      for (std::size_t i = 0; i < tile.items.size(); ++i) {
        // The classes are still those filled for this tile, so the third pass need not classify
        // again when they were held.
        if (classes(i).stack != StackClass::Top) continue;
        const TileItem& item = tile.items[i];
        push_thing_sprites(in, list, item.item_id, tile.position, world, tint, 0.0f, item.count, item.tier);
      }
    }
  }

  // Creatures on tiles the index lacks or outside the area come last, standing at elevation 0.
  if (creatures != nullptr) {
    creatures->for_each_not_taken([&](core::Position key, std::span<const CreatureEntry> entries) {
      const std::array<float, 2> world = {tile_world(key.x, offset), tile_world(key.y, offset)};
      draw_tile_creatures(in, list, entries, key, world, tint, 0.0f);
    });
  }
  return area;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Effects and the marker
// ---------------------------------------------------------------------------------------------

void push_floor_effects(const DrawInputs& in, WorldDrawList& list, std::uint8_t floor, float offset) {
  for (const MapEffect& effect : in.frame.map_effects) {
    // Passes over effects of other floors and those with id 0.
    if (static_cast<std::uint8_t>(effect.position.z) != floor || effect.effect_id == 0) continue;
    const assets::ThingType* type = in.things.effect(effect.effect_id);
    if (type == nullptr || type->height == 0) continue;
    // Each frame shows for 75 ms; the last one holds.
    const std::uint64_t last = std::max<std::uint64_t>(type->frames, 1) - 1;
    // At 160 ms an effect of 4 frames shows frame 160 / 75 = 2; from 225 ms on it stays at 3.
    // Finished effects are not removed here.
    const std::uint64_t phase = std::min(elapsed_ms(effect.start, in.frame.now) / k_effect_frame_ms, last);
    push_cells(in, list, *type, picture_index(*type, phase, 0, 0, 0),
               {tile_world(effect.position.x, offset), tile_world(effect.position.y, offset)}, k_opaque_white);
  }
}

void push_invisible_marker(const DrawInputs& in, WorldDrawList& list, std::array<float, 2> position, float elevation) {
  const assets::ThingType* type = in.things.effect(k_invisible_marker_effect);
  if (type == nullptr || type->width == 0 || type->height == 0) return;
  const std::uint64_t f = type->frames;
  std::uint64_t frame = 0;
  // With no frames or just one, frame 0 is used.
  if (f >= 2) {
    // Frames 1 to f − 2 cycle; the first and last frames are not shown (f = 2 shows frame 1).
    const std::uint64_t n = f == 2 ? 1 : f - 2;
    // With 5 frames n is 3, so frames 1, 2 and 3 repeat every 900 ms: at 700 ms, 2 % 3 + 1 = 3.
    frame = std::min((in.frame.clock_ms() / k_marker_frame_ms) % n + 1, f - 1);
  }
  // The marker sits 8 pixels up and to the left of the given position, moved further by the
  // elevation.
  push_cells(in, list, *type, picture_index(*type, frame, 0, 0, 0),
             {position[0] - 8.0f - elevation, position[1] - 8.0f - elevation}, k_opaque_white);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Queries
// ---------------------------------------------------------------------------------------------

float tile_elevation(const DrawInputs& in, core::Position position) {
  const IndexedTile* tile = find_indexed_tile(in.frame.floor_tiles, position);
  // A tile missing from the index counts as flat.
  if (tile == nullptr) return 0.0f;
  const std::span<const TileItem> items = tile->items;
  // Uses the same walk as the drawing, with a callback that does nothing, so the result matches
  // the height at which that tile's creatures are drawn. A change to the stacking rules in
  // walk_stack reaches both.
  return walk_stack(
      items, [&](std::size_t i) { return classify(in, items[i].item_id); },
      [](const TileItem&, const ItemClass&, float) {});
}

bool covered_from_above(const DrawInputs& in, core::Position position, std::int8_t top_floor) {
  const int z = position.z;
  if (z <= 0) return false;
  // A dont_hide mark, from the type or the augment table, overrules the rest. A ground otherwise
  // hides as soon as its type is known, while other items hide only when they are bottom items.
  const auto hides = [&](std::uint16_t id, bool as_ground) {
    const assets::ThingType* type = in.things.item(id);
    const bool dont_hide = (type != nullptr && type->dont_hide) || in.augment.dont_hide.contains(id);
    if (dont_hide) return false;
    if (as_ground) return type != nullptr;
    return (type != nullptr && type->on_bottom) || in.augment.on_bottom.contains(id);
  };
  for (int i = 1; i <= z; ++i) {
    const int f = z - i;
    // Floors are checked from the nearest upwards, top_floor included: with z = 7 and top_floor =
    // 5, floors 6 and 5.
    if (f < top_floor) return false;
    // The tile of floor f drawn over the position lies one tile down and right per floor.
    const std::int64_t x = std::int64_t{position.x} + i;
    const std::int64_t y = std::int64_t{position.y} + i;
    // Beyond the int32 range the narrowing below would wrap to the opposite end of the map.
    if (x > std::numeric_limits<std::int32_t>::max() || y > std::numeric_limits<std::int32_t>::max()) continue;
    // Asks the world rather than the frame's floor index, so the answer does not depend on which
    // tiles are indexed.
    const assets::TileRef tile =
        in.world.tile_at({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y), static_cast<std::int8_t>(f)});
    if (tile == nullptr) continue;
    if (tile->ground && hides(*tile->ground, true)) return true;
    for (const assets::TileItem& item : tile->items) {
      if (hides(item.item_id, false)) return true;
    }
  }
  return false;
}

// Builds one line of text from the world's tile. Items appear in their stored order, not the order
// they are drawn in. A missing tile gives "Pos (5, 6, 7) no tile here", and a tile without a
// ground reads "ground=none".
std::string describe_tile(const DrawInputs& in, core::Position position) {
  const std::string pos = fmt::format("Pos ({}, {}, {})", position.x, position.y, int{position.z});
  const assets::TileRef tile = in.world.tile_at(position);
  if (tile == nullptr) return pos + " no tile here";
  std::string text = pos + " ground=";
  text += tile->ground ? render::item_frame_sprite(in.things, *tile->ground, position) : std::string("none");
  std::vector<std::uint16_t> item_ids;
  item_ids.reserve(tile->items.size());
  for (const auto& item : tile->items) item_ids.push_back(item.item_id);
  text += fmt::format(" items=[{}]", fmt::join(render::item_frame_sprites(in.things, item_ids, position), ", "));
  return text;
}

}  // namespace kavra::app
