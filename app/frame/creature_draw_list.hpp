#pragma once
// Creatures in the world draw list: the player and every known creature of a floor, gathered by
// the tile they are drawn on (which during a walk glide is not always the tile they occupy),
// then drawn by the floor builder between a tile's items and its top items.
//
// Also the outfit instances of one creature (base sprite plus colour mask, recoloured by the
// world pipeline) and the single standing outfit instance of the portraits and the outfit
// preview.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/frame/world_draw_list.hpp"

namespace kavra::app {

// One creature to draw.
struct CreatureEntry {
  bool walking = false;   // gliding between two tiles (step progress below 1)
  float progress = 0.0f;  // step progress 0..1; meaningful only while walking
  bool has_square = false;
  std::array<float, 4> square_colour = {0.0f, 0.0f, 0.0f, 0.0f};  // linear RGBA, premultiplied
  std::array<float, 2> square_offset = {0.0f, 0.0f};              // subtracted from position
  bool shows_item = false;                                        // drawn as the item item_look
  std::uint16_t item_look = 0;
  std::uint32_t colours = 0;  // outfit colour word: head, body, legs, feet from the lowest byte
  // Pixel position of the creature's tile corner, walk glide and floor offset included.
  std::array<float, 2> position = {0.0f, 0.0f};
  std::uint16_t look_type = 0;
  bool invisible = false;
  bool hidden = false;  // invisible and not a player: not drawn at all
  core::Direction direction = core::Direction::South;
};

// Creature ids from this value on are monsters and other non-players.
inline constexpr std::uint32_t k_first_non_player_id = 0x40000000;

// The creatures of one floor by the tile they are drawn on. Built for one floor and dropped (or
// cleared and reused) after the floor is drawn. Within a tile the player comes first.
class FloorCreatureMap {
 public:
  void clear();
  void add(core::Position key, const CreatureEntry& entry);
  // Groups the entries by tile; add() after seal() is a broken invariant until clear().
  void seal();

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }

  // The entries drawn on `tile`, in order; empty when there are none.
  std::span<const CreatureEntry> at(core::Position tile) const;
  // at(tile), and remembers the tile as drawn.
  std::span<const CreatureEntry> take(core::Position tile);

  // Calls f(position, entries) for every tile whose entries take() has not handed out.
  template <class F>
  void for_each_not_taken(F&& f) const {
    for (const Group& group : groups_) {
      if (!group.taken) f(group.key, std::span<const CreatureEntry>(entries_.data() + group.first, group.count));
    }
  }

  // Every tile and its entries, in the map's order.
  template <class F>
  void for_each(F&& f) const {
    for (const Group& group : groups_)
      f(group.key, std::span<const CreatureEntry>(entries_.data() + group.first, group.count));
  }

 private:
  struct Group {
    core::Position key;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    bool taken = false;
  };
  // The index of the tile's group, or groups_.size().
  std::size_t find(core::Position tile) const;

  std::vector<std::pair<core::Position, std::uint32_t>> pending_;  // key, insertion number
  std::vector<CreatureEntry> added_;
  std::vector<CreatureEntry> entries_;  // grouped by tile
  std::vector<Group> groups_;           // sorted by (z, x, y)
  bool sealed_ = false;
};

// Converts a square colour (8-bit sRGB, premultiplied alpha) to linear premultiplied RGBA: the
// sRGB curve is applied to the un-premultiplied colour, which is then multiplied by alpha again.
// A colour with alpha 0 keeps its linearised channels with alpha 0.
std::array<float, 4> square_colour_linear(const SquareColour& colour);

// The first outfit thing type whose id is `look_type`, in list order, or null.
const assets::ThingType* find_outfit(const assets::DatFile& things, std::uint16_t look_type);

// The player (on his floor, unless dead) and every creature of the map standing on `floor`
// inside `area`, keyed by the tile they are drawn on. Squares only on the camera floor.
void collect_floor_creatures(const DrawInputs& in, std::uint8_t floor, const TileArea& area, float offset,
                             FloorCreatureMap& out);
FloorCreatureMap collect_floor_creatures(const DrawInputs& in, std::uint8_t floor, const TileArea& area, float offset);

// Draws one tile's entries in order at the tile's elevation: nothing for hidden creatures; the
// square beneath; the marker alone for invisible ones; the item look at the tile's corner; else
// the outfit.
void draw_tile_creatures(const DrawInputs& in, WorldDrawList& list, std::span<const CreatureEntry> entries,
                         core::Position tile, std::array<float, 2> world, const Tint& tint, float elevation);

// Appends a creature's outfit instances, facing its direction, on its walk frame. An outfit with
// fewer than four direction patterns wraps the direction onto those it has. A look type without
// outfit, or an outfit without sprites, warns once per look type and draws nothing.
void push_outfit_instance(const DrawInputs& in, WorldDrawList& list, const CreatureEntry& entry, float elevation);

// The cell (cx, cy) of an outfit's standing frame facing south, recoloured with `colour_word`,
// at world position `position` (directions wrapped as above): its atlas page and instance (whose
// page is set too). None when the sprite is missing.
std::optional<std::pair<std::uint32_t, render::WorldInstance>> make_outfit_instance(
    std::span<const render::AtlasEntry> entries, const assets::ThingType& outfit, std::uint8_t cx, std::uint8_t cy,
    std::uint32_t colour_word, std::array<float, 2> position);

}  // namespace kavra::app
