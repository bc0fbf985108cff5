#pragma once
// Loading the client's world map on the asset thread, after the assets.
//
// The server data folder (data_dir) holds the item-type file items/items.kvx and the world map
// in its "world" folder (PELMORA_MAP_FILE, "Kavra74.kvxw" when unset; an absolute path is taken
// as it is). Loading never fails: when the files are missing or do not read, a warning says why
// and a small demo grid stands in for the world.

#include <string>

#include "assets/world_map.hpp"

namespace kavra::app {

// The map file's name as PELMORA_MAP_FILE gives it, else "Kavra74.kvxw".
std::string map_file_name();

// The 10 x 10 grid of ground 100 on floor 7 at x and y 0 to 9.
assets::TileMap demo_world_tiles();

// The tiles of the world map from the server data folder, or the demo grid.
assets::TileMap load_world_tiles();

// The world map with no creatures yet (the frame adds them).
template <class Creature>
assets::BasicWorldMap<Creature> load_world_map() {
  return assets::BasicWorldMap<Creature>{load_world_tiles(), {}};
}

}  // namespace kavra::app
