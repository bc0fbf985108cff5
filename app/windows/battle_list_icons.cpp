/*
 * Builds the lookup of still outfit icons and picks which of two hovered creatures counts; neither
 * function keeps state between calls.
 */
#include "app/windows/battle_list_icons.hpp"

#include "app/shell/ui_setup.hpp"

namespace kavra::app {

ui::ItemSpriteIndex build_outfit_icon_map(std::span<const assets::ThingType> outfits, const render::SpriteAtlas& atlas,
                                          std::span<const ImTextureID> page_ids) {
  ui::ItemSpriteIndex icons;
  for (const assets::ThingType& outfit : outfits) {
    // Column 2 exists only from pattern_x 3 upwards, so a type with 1 or 2 columns falls back to
    // column 0.
    const std::size_t column = outfit.pattern_x > 2 ? 2 : 0;
    const std::size_t at = outfit.sprite_index(0, 0, 0, column, 0, 0, 0);
    // The bounds test must come first, as it guards the read after it.
    if (at >= outfit.sprite_ids().size() || outfit.sprite_ids()[at] == 0) continue;
    if (std::optional<IconTexture> icon = sprite_icon(atlas, page_ids, outfit.sprite_ids()[at])) {
      icons.insert_or_assign(outfit.id, *icon);
    }
  }
  return icons;
}

std::optional<std::uint32_t> hovered_for_highlights(std::optional<std::uint32_t> battle_row_hovered,
                                                    std::optional<std::uint32_t> game_view_hovered) {
  return battle_row_hovered ? battle_row_hovered : game_view_hovered;
}

}  // namespace kavra::app
