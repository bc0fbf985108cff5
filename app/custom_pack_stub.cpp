/*
 * Answers every call at once with an empty value or false, reads none of its arguments and changes
 * nothing.
 */
#include "app/custom_pack_stub.hpp"

namespace kavra::app::custom_pack_stand_in {

assets::AssetResult<std::optional<CustomPack>> load_custom_pack(const std::filesystem::path&) {
  // An empty optional inside the result says there is no pack, as distinct from a failed load.
  return std::optional<CustomPack>{};
}

assets::AssetResult<void> merge_custom_pack(const CustomPack&, std::vector<assets::ThingType>&,
                                            std::vector<assets::ThingType>&, assets::SpriteSheet&) {
  return {};
}

CustomTables custom_tables_from(const Manifest&) { return {}; }

bool offer_custom_item_names(CustomItemNames) { return false; }
bool offer_custom_display_scales(CustomDisplayScales) { return false; }
bool offer_custom_frame_ms(CustomFrameTimes) { return false; }

}  // namespace kavra::app::custom_pack_stand_in
