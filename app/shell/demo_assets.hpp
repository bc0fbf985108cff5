#pragma once
// A tiny synthetic sprite sheet and thing-type table for a client started without data files:
// four solid 32x32 sprites, a ground (item 100, speed 100, green), a pickupable item (101), a
// container (102) and one outfit. Built in memory as the two files' bytes and read by the
// ordinary readers.

#include <cstdint>
#include <vector>

#include "app/shell/asset_loading.hpp"

namespace kavra::app {

// The synthetic Kavra.spr (12346 bytes).
std::vector<std::uint8_t> demo_spr_bytes();
// The synthetic Kavra.dat, in the later dialect.
std::vector<std::uint8_t> demo_dat_bytes();

// Both read back; ends the program should they not parse.
AssetSet build_demo_assets();

}  // namespace kavra::app
