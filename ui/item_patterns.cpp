/*
 * Stores pictures by item and pattern cell, and picks the one to draw from an item's count or
 * fluid kind. A lookup first turns the subtype into a cell, by the fluid grid if the item has one
 * and by stack size otherwise, then falls back to the item's plain picture when that cell has
 * none.
 */
#include "ui/item_patterns.hpp"

#include <algorithm>

namespace kavra::ui {

void insert_pattern(ItemPatternSprites& index, std::uint16_t item_id, std::uint8_t x, std::uint8_t y,
                    IconTexture entry) {
  index.patterns.insert_or_assign(pattern_key(item_id, x, y), entry);
}

void insert_fluid_pattern(ItemPatternSprites& index, std::uint16_t item_id, std::uint8_t x, std::uint8_t y,
                          std::uint8_t x_count, std::uint8_t y_count, IconTexture entry) {
  // The grid is kept per item, not per cell, so the latest call's counts apply to all its cells.
  index.fluid_patterns.insert_or_assign(item_id, std::array<std::uint8_t, 2>{x_count, y_count});
  insert_pattern(index, item_id, x, y, entry);
}

bool is_fluid_item(const ItemPatternSprites& index, std::uint16_t item_id) {
  return index.fluid_patterns.contains(item_id);
}

namespace {

PatternCell stack_cell(std::uint8_t count) {
  // Counts 1 to 4 give columns 0 to 3 of the top row. Zero must not get here: count - 1 would wrap
  // to column 255.
  if (count <= 4) return {static_cast<std::uint8_t>(count - 1), 0};
  if (count < 10) return {0, 1};
  if (count < 25) return {1, 1};
  if (count < 50) return {2, 1};
  return {3, 1};
}

}  // namespace

PatternCell pattern_cell_for(const ItemPatternSprites& index, std::uint16_t item_id, bool has_subtype,
                             std::uint8_t subtype) {
  if (const auto fluid = index.fluid_patterns.find(item_id); fluid != index.fluid_patterns.end()) {
    const unsigned s = has_subtype ? subtype : 0u;
    // A grid count of 0 is raised to 1, since the modulo below would otherwise divide by zero.
    const unsigned x_count = std::max<unsigned>(fluid->second[0], 1);
    const unsigned y_count = std::max<unsigned>(fluid->second[1], 1);
    // Subtype 6 gives column 2, row 1 on a grid of 4 by 2, but column 0, row 1 on one of 2 by 2.
    return {static_cast<std::uint8_t>((s % 4) % x_count), static_cast<std::uint8_t>((s / 4) % y_count)};
  }
  if (has_subtype && subtype != 0) return stack_cell(subtype);
  return {};
}

std::optional<IconTexture> item_sprite_for(const ItemSpriteIndex& plain, const ItemPatternSprites& index,
                                           std::uint16_t item_id, bool has_subtype, std::uint8_t subtype) {
  const PatternCell cell = pattern_cell_for(index, item_id, has_subtype, subtype);
  if (const auto found = index.patterns.find(pattern_key(item_id, cell.x, cell.y)); found != index.patterns.end()) {
    return found->second;
  }
  if (const auto found = plain.find(item_id); found != plain.end()) return found->second;
  return std::nullopt;
}

}  // namespace kavra::ui
