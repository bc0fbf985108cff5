/*
 * Supplies picture lookups that find nothing and fits an item's picture into its box.
 */
#include "app/cyclopedia/cyclopedia_view.hpp"

#include "app/hud/item_slot.hpp"
#include "assets/custom_merge.hpp"

namespace kavra::app {

CyclopediaPictures no_cyclopedia_pictures() {
  CyclopediaPictures pictures;
  // Both callbacks are set because calling an empty std::function throws.
  pictures.item_icons = [](std::uint16_t) { return std::optional<ui::IconTexture>{}; };
  pictures.portraits = [](const net::CyclopediaLook&) { return std::optional<PortraitPicture>{}; };
  return pictures;
}

std::pair<ImVec2, ImVec2> item_icon_rect(std::uint16_t item_id, ImVec2 min, ImVec2 max) {
  return hud::scaled_picture_rect(min, max, assets::custom_display_scale(item_id));
}

}  // namespace kavra::app
