#pragma once
// Map descriptions: how the game server tells the session what it can see.
//
// A description is a run of tile descriptions, one per position of an area visited in a fixed
// order (floors, then x, then y), with a skip counter that passes over positions the server leaves
// out. Each tile lists up to ten things (items and creatures) and ends with a skip byte and a
// marker byte. The readers here write what they read into the session model: every described tile's
// items (grounds left out: the local map has them), its creature order, the creature registry and
// the identity cache, and send one TilesDescribed event per area with every described tile.
//
// Readers never fail loudly: when the bytes run out the walk stops where it is, what was read stays
// applied, and the reader is left there for the dispatcher to decide. The area readers return false
// then, so that the dispatcher can say which message was cut short.
//
// [SECTION] Things and tiles
// [SECTION] Visit lists
// [SECTION] Areas and messages

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/types.hpp"
#include "net/model.hpp"
#include "net/session_model.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// ---------------------------------------------------------------------------------------------
// [SECTION] Things and tiles
// ---------------------------------------------------------------------------------------------

// One thing of a tile description.
struct ThingCreature {
  std::uint32_t id = 0;
  friend bool operator==(const ThingCreature&, const ThingCreature&) = default;
};
struct ThingItem {
  std::uint16_t item_id = 0;
  std::optional<std::uint8_t> count;
  std::uint8_t tier = 0;  // 0 to 63
  friend bool operator==(const ThingItem&, const ThingItem&) = default;
};
using Thing = std::variant<ThingCreature, ThingItem>;

// "Creature(5)", "Item(100, Some(3), 0)".
std::string debug_text(const Thing& thing);

// One tile as the wire described it.
struct TileDescription {
  std::vector<TileItem> items;              // wire order, grounds left out
  std::vector<std::uint32_t> creature_ids;  // wire order
  std::uint8_t skip = 0;                    // positions after this one that carry no description
  friend bool operator==(const TileDescription&, const TileDescription&) = default;
};

// The wire's direction byte: 0 North, 1 East, 2 South, 3 West, 4 SouthWest, 5 SouthEast,
// 6 NorthWest, 7 NorthEast; 8 and above are taken as South.
core::Direction direction_from_wire(std::uint8_t byte);

// One thing at `position`: a new creature (0x0061: removal id, id, name, tail), a known creature
// (0x0062: id, tail) or an item (id, a count byte when its type has one, attribute byte). Creature
// forms write the registry and the identity cache. None when the bytes run out (a creature whose
// tail is cut short still yields its id and changes nothing).
std::optional<Thing> parse_thing(MessageReader& reader, SessionModel& model, core::Position position);
// Up to ten things, then the skip byte and the marker byte; a pair of bytes of 0xFF00 or more
// ends the list early. None when the bytes run out.
std::optional<TileDescription> parse_tile(MessageReader& reader, SessionModel& model, core::Position position);
// The fields of a creature description after its id (and name): health, direction, outfit, light,
// speed, skull, shield and flag; writes the registry entry (and the cached name when one is given).
// False, with nothing changed, when a byte is missing.
bool apply_creature_tail(MessageReader& reader, SessionModel& model, std::uint32_t creature_id,
                         std::optional<std::string> name, core::Position position);
// Drops the registry entries standing on the tile that its description no longer lists (their
// names stay cached). Returns the dropped ids.
std::vector<std::uint32_t> prune_tile_creatures(SessionModel& model, core::Position position,
                                                std::span<const std::uint32_t> creature_ids);

// ---------------------------------------------------------------------------------------------
// [SECTION] Visit lists
// ---------------------------------------------------------------------------------------------

// The floors an area seen from floor z covers, in visiting order: 7 down to 0 at or above the
// surface (z <= 7), else z - 2 up to min(z, 13) + 2.
std::vector<std::int8_t> area_floors(std::int8_t z);

// The positions a description visits, in order: layers of one width x height rectangle from a base,
// each layer a floor with its own shift (the rectangle moved by the shift in x and y), visited layer
// by layer, x outer and y inner. The list is its shape, not its positions: a position's cell (its
// number in visiting order) follows from its floor and its offset in that floor's layer, which is
// what lets the readers index the creatures standing in the area with a plain array.
class VisitList {
 public:
  // The cell of a position outside the list, or of any position of a list too large to index.
  static constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();

  // No layers yet; a width or height below 1 visits nothing.
  VisitList(std::int32_t base_x, std::int32_t base_y, std::int32_t width, std::int32_t height)
      : base_x_(base_x), base_y_(base_y), width_(std::max(width, 0)), height_(std::max(height, 0)) {
    layer_of_.fill(kNoLayer);
    // An area sees at most eight floors; one allocation holds them.
    layers_.reserve(8);
  }

  // Adds the next layer. A floor that already has one is visited all the same, but its second
  // layer's positions get no cell.
  void add_layer(std::int8_t floor, std::int32_t shift) {
    std::int16_t& layer = layer_of_[static_cast<std::uint8_t>(floor)];
    if (layer == kNoLayer) layer = static_cast<std::int16_t>(layers_.size());
    layers_.push_back({floor, shift, layer == static_cast<std::int16_t>(layers_.size())});
  }

  // How many positions it visits, at most 2^40.
  std::size_t size() const {
    return static_cast<std::size_t>(std::min<std::uint64_t>(per_layer(), std::uint64_t{1} << 32) * layers_.size());
  }
  // How many cells an index of the list needs; 0 when it is too large to index.
  std::size_t cells() const {
    if (per_layer() > kMaxIndexedCells) return 0;
    const std::uint64_t cells = per_layer() * layers_.size();
    return cells <= kMaxIndexedCells ? static_cast<std::size_t>(cells) : 0;
  }
  // The cell of a position of the list; kNoCell for any other position.
  std::uint32_t cell(core::Position p) const {
    const std::int16_t layer = layer_of_[static_cast<std::uint8_t>(p.z)];
    if (layer == kNoLayer || cells() == 0) return kNoCell;
    const std::int64_t i = std::int64_t{p.x} - base_x_ - layers_[static_cast<std::size_t>(layer)].shift;
    const std::int64_t j = std::int64_t{p.y} - base_y_ - layers_[static_cast<std::size_t>(layer)].shift;
    if (i < 0 || i >= width_ || j < 0 || j >= height_) return kNoCell;
    return static_cast<std::uint32_t>((layer * std::int64_t{width_} + i) * height_ + j);
  }

  // Calls `visit(position, cell)` with each position in visiting order until it returns false.
  template <class Visit>
  void walk(Visit&& visit) const {
    const bool indexed = cells() != 0;
    std::uint32_t cell = 0;
    for (const Layer& layer : layers_) {
      const bool own = indexed && layer.indexed;
      for (std::int32_t i = 0; i < width_; ++i) {
        for (std::int32_t j = 0; j < height_; ++j, ++cell) {
          const core::Position p{base_x_ + layer.shift + i, base_y_ + layer.shift + j, layer.floor};
          if (!visit(p, own ? cell : kNoCell)) return;
        }
      }
    }
  }

 private:
  // Lists larger than this (only a caller of parse_strip asking for one) are read without the
  // creature index: a tile's look-up then walks the registry.
  static constexpr std::uint64_t kMaxIndexedCells = std::uint64_t{1} << 16;
  static constexpr std::int16_t kNoLayer = -1;
  struct Layer {
    std::int8_t floor;
    std::int32_t shift;
    bool indexed;  // the first layer of its floor
  };
  std::uint64_t per_layer() const { return std::uint64_t{static_cast<std::uint32_t>(width_)} * std::uint32_t(height_); }

  std::int32_t base_x_;
  std::int32_t base_y_;
  std::int32_t width_;
  std::int32_t height_;
  std::array<std::int16_t, 256> layer_of_;  // by the floor's byte
  std::vector<Layer> layers_;
};

// The visit list of a width x height area seen from floor z: a layer for each floor f of
// area_floors(z), shifted by z - f. Empty for a width or height below 1.
VisitList area_positions(std::int32_t base_x, std::int32_t base_y, std::int8_t z, std::int32_t width,
                         std::int32_t height);

// One 18 x 14 floor of a floor change and its shift.
struct FloorShift {
  std::int8_t floor = 0;
  std::int32_t shift = 0;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Areas and messages
// ---------------------------------------------------------------------------------------------

// Reads one tile description per visited position, honouring the skip counter (which starts at 0
// and never carries over from another area). At the end sends one TilesDescribed with the tiles
// read (none when no tile was), then CreaturesUpdated when a tile description dropped a registry
// entry. The areas of the readers below behave the same.
bool parse_area(MessageReader& reader, SessionModel& model, const VisitList& positions);
// An 18 x 14 layer for each floor in turn, read as one area.
bool floor_positions(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y,
                     std::span<const FloorShift> floors);
// A width x height area from its base on the floors of z.
bool parse_strip(MessageReader& reader, SessionModel& model, std::int32_t base_x, std::int32_t base_y, std::int8_t z,
                 std::int32_t width, std::int32_t height);
// The full map around `centre` (18 x 14 from (x - 8, y - 6)), after the position the dispatcher has
// read; the tile store's window moves there first. Afterwards the registry entries far from the centre are dropped
// (drop_far_creatures); the caller sends the registry.
bool parse_map_description(MessageReader& reader, SessionModel& model, core::Position centre);
// The floors that come into view one floor up, then (each after an opcode byte that is skipped
// unchecked) the west and north strips. A missing opcode byte ends the reading quietly (true); a
// floor or strip cut inside a tile gives false.
bool parse_move_up(MessageReader& reader, SessionModel& model, core::Position before, core::Position after);
// The floors that come into view one floor down, then the east and south strips.
bool parse_move_down(MessageReader& reader, SessionModel& model, core::Position before, core::Position after);

}  // namespace kavra::net
