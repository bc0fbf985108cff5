#pragma once
// The thing-type file (Kavra.dat): flags, values and sprite-id blocks of every item, outfit,
// effect and missile, in either of its two layouts (see core::ClientVersion).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "assets/asset_error.hpp"
#include "core/types.hpp"

namespace kavra::assets {

class ByteCursor;

// The list a thing belongs to.
enum class ThingCategory : std::uint8_t {
  Item = 0,     // ids from 100
  Outfit = 1,   // ids from 1 (the looktype)
  Effect = 2,   // ids from 1
  Missile = 3,  // ids from 1
};

struct ThingLight {
  std::uint16_t level = 0;
  std::uint16_t color = 0;
  friend bool operator==(const ThingLight&, const ThingLight&) = default;
};

// Drawing offset in pixels.
struct ThingDisplacement {
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  friend bool operator==(const ThingDisplacement&, const ThingDisplacement&) = default;
};

struct ThingType {
  // The frame block's sprite ids in file order: width varies fastest, then height, layers,
  // pattern x, pattern y, pattern z, and frames slowest (see sprite_index).
  std::vector<std::uint16_t> sprite_ids;
  std::uint8_t width = 1;   // in 32-pixel cells
  std::uint8_t height = 1;  // in 32-pixel cells
  std::uint8_t layers = 1;
  std::uint8_t pattern_x = 1;
  std::uint8_t pattern_y = 1;
  std::uint8_t pattern_z = 1;  // always 1 in the older layout
  std::uint8_t frames = 1;     // animation phases

  std::optional<std::uint16_t> ground_speed;
  std::optional<ThingLight> light;
  std::optional<ThingDisplacement> displacement;
  // Pixels by which the thing lifts what is drawn above it on the same square.
  std::optional<std::uint16_t> elevation;
  std::optional<std::uint16_t> minimap_color;

  bool floor_change = false;
  bool container = false;
  bool stackable = false;
  // Carries a fluid subtype; set by both the fluid-container and the splash attribute.
  bool fluid_container = false;
  bool splash = false;
  bool pickupable = false;
  bool not_walkable = false;
  bool not_moveable = false;
  bool hangable = false;
  bool rotatable = false;
  bool multi_use = false;
  bool force_use = false;
  bool full_ground = false;
  bool lying_corpse = false;
  bool animate_always = false;
  bool on_bottom = false;
  bool on_top = false;
  bool dont_hide = false;
  bool block_projectile = false;
  bool avoid = false;

  std::uint16_t id = 0;  // item id (100...), looktype, effect id or missile id
  ThingCategory category = ThingCategory::Item;

  // Index into sprite_ids of one cell of one picture. The caller keeps every argument below
  // its count.
  std::size_t sprite_index(std::size_t frame, std::size_t pz, std::size_t py, std::size_t px, std::size_t layer,
                           std::size_t h, std::size_t w) const noexcept {
    return ((((((frame * pattern_z + pz) * pattern_y + py) * pattern_x + px) * layers + layer) * height + h) * width +
            w);
  }

  friend bool operator==(const ThingType&, const ThingType&) = default;
};

inline constexpr std::uint16_t k_first_item_id = 100;

struct DatFile {
  std::vector<ThingType> items;     // item id i is entry i - 100
  std::vector<ThingType> outfits;   // looktype l is entry l - 1
  std::vector<ThingType> effects;   // effect id e is entry e - 1
  std::vector<ThingType> missiles;  // missile id m is entry m - 1
  std::uint32_t signature = 0;      // the file's first four bytes

  // The thing type of an id, or null when the id is below its list's first id or past its end.
  const ThingType* item(std::uint16_t id) const noexcept { return at(items, id, k_first_item_id); }
  const ThingType* outfit(std::uint16_t looktype) const noexcept { return at(outfits, looktype, 1); }
  const ThingType* effect(std::uint16_t id) const noexcept { return at(effects, id, 1); }
  const ThingType* missile(std::uint16_t id) const noexcept { return at(missiles, id, 1); }

  friend bool operator==(const DatFile&, const DatFile&) = default;

 private:
  static const ThingType* at(const std::vector<ThingType>& list, std::uint16_t id, std::uint16_t first) noexcept {
    if (id < first || static_cast<std::size_t>(id - first) >= list.size()) return nullptr;
    return &list[id - first];
  }
};

// Reads the whole file in the given layout. Bytes after the last missile are ignored.
AssetResult<DatFile> parse_dat(std::span<const std::uint8_t> bytes, core::ClientVersion version);

// Reads one list of the file (ids first_id to highest_id; none when highest_id < first_id)
// from where the cursor stands.
AssetResult<std::vector<ThingType>> parse_things(ByteCursor& cursor, ThingCategory category, std::uint16_t first_id,
                                                 std::uint16_t highest_id, core::ClientVersion version);

}  // namespace kavra::assets
