#pragma once
// The small badges of the inventory's badge box: the player's party shield, skull and status
// conditions, and how many of them fit in the box side by side.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "ui/fixed_list.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app::hud {

struct Badge {
  std::optional<ui::IconTexture> picture;
  std::string_view letter;
  std::string_view hover_text;
  std::array<std::uint8_t, 3> rgb{};
};

// The hover texts of a party shield (1 and up) and of a skull (1 and up).
std::string_view party_shield_text(std::uint8_t shield);
std::string_view skull_text(std::uint8_t skull);

// The badges in drawing order: the party shield and the skull when the HUD has a picture for them,
// then one per set condition flag (in the status badge table's order) with its picture when there is one.
// At most the shield, the skull and the eight conditions.
using Badges = ui::FixedList<Badge, 10>;
Badges inventory_badges(std::uint8_t party_shield, std::uint8_t skull, std::span<const bool> conditions,
                        std::span<const ui::IconTexture> shield_pictures,
                        std::span<const ui::IconTexture> skull_pictures,
                        std::span<const ui::IconTexture> condition_pictures);

// How n badges sit in the 40 × 30 inner box: the most columns that keep a badge at least 10 points
// wide, else the columns that give the widest badge; the side kept within 6 … 18, 3 points apart.
struct BadgeGrid {
  std::size_t columns = 0;
  float side = 0.0f;
  float pitch = 0.0f;
};
BadgeGrid badge_grid(std::size_t count);

}  // namespace kavra::app::hud
