#pragma once
// The texts and tables the HUD's panels share: thousands separators, a skill's progress text,
// the status badges and the skill names.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kavra::app::hud {

// Decimal digits with "," between groups of three, counted from the right: 1234567 -> "1,234,567".
std::string format_thousands(std::uint64_t value);

// Hundredths of a percent (capped at 10000) as "45.67% (54.33% to next level)".
std::string skill_percent_text(std::uint16_t hundredths);

// One status badge: the letter drawn on it, its colour and the status's name.
struct StatusBadge {
  std::string_view letter;
  std::array<std::uint8_t, 3> rgb;
  std::string_view name;
};

// Indexed by the player's status flag: poisoned, burning, energy, drunk, mana shield, paralysed,
// haste, in combat.
inline constexpr std::array<StatusBadge, 8> k_status_badges = {{
    {"P", {40, 160, 40}, "Poisoned"},
    {"B", {200, 90, 20}, "Burning"},
    {"E", {200, 200, 40}, "Energy"},
    {"D", {150, 90, 180}, "Drunk"},
    {"M", {60, 90, 220}, "Mana Shield"},
    {"Z", {130, 130, 130}, "Paralyzed"},
    {"H", {60, 200, 200}, "Haste"},
    {"C", {180, 30, 30}, "In Combat"},
}};

// In the order of the skills panel's hidden-skill flags.
inline constexpr std::array<std::string_view, 8> k_skill_names = {
    "Magic Level",  "Fist Fighting",     "Club Fighting", "Sword Fighting",
    "Axe Fighting", "Distance Fighting", "Shielding",     "Fishing",
};

}  // namespace kavra::app::hud
