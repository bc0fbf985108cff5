#pragma once
// The battle list's pictures that come from outside its window: the outfit icons, made once at
// start-up from the thing types and the sprite atlas, and the creature whose row the pointer
// hovers, which the game view highlights.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <span>

#include "assets/dat_file.hpp"
#include "render/atlas.hpp"
#include "ui/item_patterns.hpp"

namespace kavra::app {

// Looktype -> the outfit's icon: the first sprite of its front view (pattern column 2, or the
// first column of a type with fewer than three), uncoloured, through the atlas. An outfit whose
// sprite is 0 or has no atlas entry gets none; a later type with the same id replaces an earlier.
ui::ItemSpriteIndex build_outfit_icon_map(std::span<const assets::ThingType> outfits, const render::SpriteAtlas& atlas,
                                          std::span<const ImTextureID> page_ids);

// The creature the game view highlights as hovered: the one whose battle row the pointer hovered
// in the last UI pass (the pointer is then over the window, whatever lies under it), else the one
// under the pointer in the game view.
std::optional<std::uint32_t> hovered_for_highlights(std::optional<std::uint32_t> battle_row_hovered,
                                                    std::optional<std::uint32_t> game_view_hovered);

}  // namespace kavra::app
