#pragma once
// Small lookups that several windows make of lists the network layer delivers: a case-insensitive
// name test, a skill value, the colours of the item rarity tiers and the text of a number of
// hundredths. Each works only on what it is given.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kavra::core {

// One of the player's skills.
struct SkillEntry {
  std::uint8_t skill_id = 0;
  std::uint16_t value = 0;
  friend bool operator==(const SkillEntry&, const SkillEntry&) = default;
};

// Straight colour components in 0 to 1.
struct RarityColor {
  float red = 0, green = 0, blue = 0;
  friend bool operator==(const RarityColor&, const RarityColor&) = default;
};

// True when some entry equals `name` once the ASCII letters A to Z of both are taken as a to z;
// every other byte (non-ASCII letters included) must match exactly.
bool find_name_ignore_case(std::span<const std::string> names, std::string_view name);

// The value of the first entry with this skill id; 0 when none has it.
std::uint16_t skill_value(std::span<const SkillEntry> skills, std::uint8_t skill_id);

// The colour of rarity tiers 1 to 5; none for tier 0 and tiers above 5.
std::optional<RarityColor> rarity_color(std::uint8_t tier);

// A number of hundredths as text with two decimals: 705 -> "7.05", 0 -> "0.00", 10000 -> "100.00".
std::string format_version(std::uint16_t hundredths);

}  // namespace kavra::core
