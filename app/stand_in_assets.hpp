#pragma once
// FIXME: stand-in for the asset loading that runs on the asset thread (sprite sheet, thing
// types, custom content, item table, world map). Same names as the real services; the real
// AssetSet, WorldMap, load_assets and load_world_map replace this file.

#include <cstddef>
#include <cstdint>

namespace kavra::app::stand_in {

struct AssetSet {
  std::uint32_t stated_sprite_count = 0;  // the sprite sheet's stated count
  std::uint32_t added_sprite_count = 0;   // sprites added to the sheet at run time
  std::size_t item_type_count = 0;
  std::size_t outfit_type_count = 0;
};

struct WorldMap {};

inline AssetSet load_assets() { return {}; }
inline WorldMap load_world_map() { return {}; }

}  // namespace kavra::app::stand_in
