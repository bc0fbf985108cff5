#pragma once
// FIXME: stand-in for the custom content pack (its loading, its merge into the thing types and
// sprites, and the process-wide tables taken from it) until the real pack reader lands. It has
// the real services' names and shapes, and its only answer is "no pack". The asset loading
// reaches it through one namespace alias (app/asset_loading.cpp); the real services replace
// this file and that alias.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"

namespace kavra::app::custom_pack_stand_in {

// The manifest's three lists; only their lengths are read by the asset loading.
struct Manifest {
  std::vector<std::uint16_t> item;
  std::vector<std::uint16_t> creature;
  std::vector<std::uint16_t> override;
};

struct CustomPack {
  std::filesystem::path dir;
  Manifest manifest;
};

// No pack, always: nothing is read and nothing logged.
assets::AssetResult<std::optional<CustomPack>> load_custom_pack(const std::filesystem::path& dir);

// Never reached while load_custom_pack finds no pack; leaves everything as it is.
assets::AssetResult<void> merge_custom_pack(const CustomPack& pack, std::vector<assets::ThingType>& items,
                                            std::vector<assets::ThingType>& outfits,
                                            assets::SpriteSheet& sprites);

using CustomItemNames = std::unordered_map<std::uint16_t, std::string>;
using CustomDisplayScales = std::unordered_map<std::uint16_t, float>;
using CustomFrameTimes = std::unordered_map<std::uint16_t, std::uint64_t>;

struct CustomTables {
  CustomItemNames item_names;
  CustomDisplayScales display_scales;
  CustomFrameTimes frame_ms;
};
CustomTables custom_tables_from(const Manifest& manifest);

bool offer_custom_item_names(CustomItemNames names);
bool offer_custom_display_scales(CustomDisplayScales scales);
bool offer_custom_frame_ms(CustomFrameTimes frame_ms);

}  // namespace kavra::app::custom_pack_stand_in
