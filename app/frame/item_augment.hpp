#pragma once
// Item and outfit drawing values taken over from a second item table (app/shell/
// item_augment_loading.hpp builds them at start-up). The draw lists and the roof cut consult them;
// every table is empty when the augment is off.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "assets/dat_file.hpp"

namespace kavra::app {

using FloatPair = std::pair<float, float>;  // x, y

struct ItemAugment {
  // By the client's own item id.
  std::unordered_map<std::uint16_t, float> elevation;
  std::unordered_map<std::uint16_t, FloatPair> displacement;
  std::unordered_map<std::uint16_t, std::uint16_t> minimap_color;
  // By looktype, from the augment's own outfits.
  std::unordered_map<std::uint16_t, FloatPair> outfit_displacement;
  std::unordered_map<std::uint16_t, float> outfit_elevation;
  // Client item ids whose augment type has the flag.
  std::unordered_set<std::uint16_t> on_bottom;
  std::unordered_set<std::uint16_t> dont_hide;
  std::unordered_set<std::uint16_t> block_projectile;
  // The augment's own Kavra.dat, when the augment was built.
  std::optional<assets::DatFile> augment_things;
};

}  // namespace kavra::app
