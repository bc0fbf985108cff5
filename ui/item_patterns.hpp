#pragma once
// The pictures of stackable items and fluid containers by pattern cell. Kavra.dat keeps one
// picture per stack size band (1, 2, 3, 4, 5-9, 10-24, 25-49, 50+) and per fluid kind as a grid
// of patterns; this index maps (item id, cell) to the atlas picture of the cell's first sprite and
// keeps the grid size of fluid items, which decides how a fluid kind wraps onto the grid.

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "ui/icon_texture.hpp"

namespace kavra::ui {

// Item id -> the picture of the item type's first sprite.
using ItemSpriteIndex = std::unordered_map<std::uint16_t, IconTexture>;

struct ItemPatternSprites {
  // pattern_key(id, x, y) -> the first sprite of that cell.
  std::unordered_map<std::uint32_t, IconTexture> patterns;
  // Fluid items only: item id -> (x count, y count) of the pattern grid.
  std::unordered_map<std::uint16_t, std::array<std::uint8_t, 2>> fluid_patterns;
};

// Id in the low 16 bits, x in bits 16 to 23, y in bits 24 to 31.
constexpr std::uint32_t pattern_key(std::uint16_t item_id, std::uint8_t x, std::uint8_t y) {
  return std::uint32_t{item_id} | (std::uint32_t{x} << 16) | (std::uint32_t{y} << 24);
}

inline ItemPatternSprites new_item_pattern_sprites() { return {}; }

void insert_pattern(ItemPatternSprites& index, std::uint16_t item_id, std::uint8_t x, std::uint8_t y,
                    IconTexture entry);
// As insert_pattern, and records the item as a fluid item with this grid.
void insert_fluid_pattern(ItemPatternSprites& index, std::uint16_t item_id, std::uint8_t x, std::uint8_t y,
                          std::uint8_t x_count, std::uint8_t y_count, IconTexture entry);

bool is_fluid_item(const ItemPatternSprites& index, std::uint16_t item_id);

struct PatternCell {
  std::uint8_t x = 0;
  std::uint8_t y = 0;
  friend bool operator==(const PatternCell&, const PatternCell&) = default;
};

// The cell that shows an item with this count or fluid kind (`subtype`, when it has one).
PatternCell pattern_cell_for(const ItemPatternSprites& index, std::uint16_t item_id, bool has_subtype,
                             std::uint8_t subtype);

// The cell's picture, else the item's plain first sprite, else none.
std::optional<IconTexture> item_sprite_for(const ItemSpriteIndex& plain, const ItemPatternSprites& index,
                                           std::uint16_t item_id, bool has_subtype, std::uint8_t subtype);

}  // namespace kavra::ui
