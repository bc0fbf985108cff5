/*
 * Answers lookups by linear search or table index, giving false, 0 or no colour when nothing
 * matches, and formats hundredths.
 */
#include "core/model_queries.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

namespace kavra::core {

namespace {

// Entry 0 is tier 1, hence the index tier - 1 and the refusal of tier 0 below.
constexpr std::array<RarityColor, 5> kRarityColors{{
    {0.33f, 0.80f, 0.36f},
    {0.30f, 0.56f, 0.95f},
    {0.64f, 0.38f, 0.92f},
    {0.95f, 0.55f, 0.20f},
    {1.0f, 0.82f, 0.25f},
}};

constexpr char ascii_fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  // The size test must come first: std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_fold(x) == ascii_fold(y); });
}

}  // namespace

bool find_name_ignore_case(std::span<const std::string> names, std::string_view name) {
  return std::ranges::any_of(names, [&](const std::string& entry) { return equal_ignoring_ascii_case(entry, name); });
}

std::uint16_t skill_value(std::span<const SkillEntry> skills, std::uint8_t skill_id) {
  const auto it = std::ranges::find(skills, skill_id, &SkillEntry::skill_id);
  return it == skills.end() ? 0 : it->value;
}

std::optional<RarityColor> rarity_color(std::uint8_t tier) {
  if (tier == 0 || tier > kRarityColors.size()) return std::nullopt;
  return kRarityColors[tier - 1];
}

std::string format_version(std::uint16_t hundredths) {
  // 705 gives 7 and 5; without the zero padding the text would read 7.5.
  return fmt::format("{}.{:02}", hundredths / 100, hundredths % 100);
}

}  // namespace kavra::core
