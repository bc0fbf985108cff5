/*
 * Decides which badges the inventory shows and how large they can be. inventory_badges lists them
 * in a fixed order, party shield, skull, then conditions, each with its hover text and a letter
 * and colour beside the picture. badge_grid needs only their number and finds the columns and
 * square size for a 40 x 30 area.
 */
#include "app/hud/inventory_badges.hpp"

#include <algorithm>

#include "app/hud/hud_texts.hpp"

namespace kavra::app::hud {

std::string_view party_shield_text(std::uint8_t shield) {
  switch (shield) {
    case 1:
      return "Invited to a party";
    case 2:
      return "You invited a player";
    case 3:
      return "Party member";
    case 4:
      return "Party leader";
    case 5:
      return "Party member - Shared Experience active";
    case 6:
      return "Party leader - Shared Experience active";
    case 7:
    case 9:
      return "Party member - Shared Experience inactive";
    case 8:
    case 10:
      return "Party leader - Shared Experience inactive";
    case 11:
      return "Member of another party";
    default:
      return "Party";
  }
}

std::string_view skull_text(std::uint8_t skull) {
  switch (skull) {
    case 1:
      return "Yellow skull - this player has attacked you";
    case 2:
      return "Green skull - ally";
    case 3:
      return "White skull - you attacked an unmarked player";
    case 4:
      return "Red skull - player killer";
    default:
      return "Skull";
  }
}

Badges inventory_badges(std::uint8_t party_shield, std::uint8_t skull, std::span<const bool> conditions,
                        std::span<const ui::IconTexture> shield_pictures,
                        std::span<const ui::IconTexture> skull_pictures,
                        std::span<const ui::IconTexture> condition_pictures) {
  Badges badges;
  // 0 means no shield, and value 1 uses picture 0. A value beyond the supplied pictures adds no
  // badge; the skull below follows the same rule.
  if (party_shield != 0 && party_shield - 1u < shield_pictures.size()) {
    badges.push_back({shield_pictures[party_shield - 1u], "P", party_shield_text(party_shield), {70, 110, 220}});
  }
  if (skull != 0 && skull - 1u < skull_pictures.size()) {
    badges.push_back({skull_pictures[skull - 1u], "S", skull_text(skull), {200, 60, 60}});
  }
  for (std::size_t i = 0; i < conditions.size() && i < k_status_badges.size(); ++i) {
    if (!conditions[i]) continue;
    const StatusBadge& status = k_status_badges[i];
    std::optional<ui::IconTexture> picture;
    // A condition without a usable picture still gets its badge, with the picture left empty and
    // the letter and colour from k_status_badges.
    if (i < condition_pictures.size() && condition_pictures[i].texture_id != nullptr) picture = condition_pictures[i];
    badges.push_back({picture, status.letter, status.name, status.rgb});
  }
  return badges;
}

// Tries every column count and keeps the largest one whose squares are at least 10 points, even if
// fewer columns would give bigger squares: 4 badges fit at 13.5 in 2 columns, but 3 columns at
// about 11.3 win. If no count reaches 10, the biggest square decides: 7 badges take 3 columns at
// 8.
BadgeGrid badge_grid(std::size_t count) {
  if (count == 0) return {};
  constexpr float k_width = 40.0f;
  constexpr float k_height = 30.0f;
  constexpr float k_gap = 3.0f;
  std::size_t best_columns = 1;
  float best_side = -1.0f;
  std::optional<std::size_t> wide_columns;
  float wide_side = 0.0f;
  for (std::size_t c = 1; c <= count; ++c) {
    // Rounds up, so a partly filled last row counts: 5 badges in 3 columns need 2 rows.
    const std::size_t rows = (count + c - 1) / c;
    const float cf = static_cast<float>(c);
    const float rf = static_cast<float>(rows);
    const float side = std::min((k_width - k_gap * (cf - 1.0f)) / cf, (k_height - k_gap * (rf - 1.0f)) / rf);
    if (side >= 10.0f) {
      wide_columns = c;
      wide_side = side;
    }
    if (side > best_side) {
      best_side = side;
      best_columns = c;
    }
  }
  BadgeGrid grid;
  grid.columns = wide_columns.value_or(best_columns);
  // Two badges would fit at 18.5 and are held to 18.
  grid.side = std::clamp(wide_columns ? wide_side : best_side, 6.0f, 18.0f);
  grid.pitch = grid.side + k_gap;
  return grid;
}

}  // namespace kavra::app::hud
