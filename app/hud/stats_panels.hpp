#pragma once
// The skills window's panel and the compact HP/MP window: the player's statistics and skills, the
// equipment's bonuses, experience per hour.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "core/model_queries.hpp"
#include "net/events.hpp"
#include "ui/hud_state.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

// What the panels show; statistics that have not arrived are zeros.
struct HudStatistics {
  bool has_stats = false;  // the server's statistics have arrived; `stats` is zero before
  net::ev::PlayerStats stats;
  net::ev::PlayerSkills skills;
  std::uint16_t speed = 0;
  std::uint16_t attack = 0;
  std::uint16_t defense = 0;
  std::uint16_t armor = 0;
  std::vector<core::SkillEntry> bonuses;
};

using Rgb = std::array<std::uint8_t, 3>;

// The health bar's colour by the share of health left; grey without a maximum.
Rgb health_colour(std::uint16_t health, std::uint16_t max_health);

// The eight skill rows: level and progress of row `index` (0 magic level, 1 fist ... 7 fishing).
net::SkillValue skill_row_value(const HudStatistics& s, std::size_t index);

// Appends "Level 8 (45.67%) - Cap 400", then " - Sword 12 (3.00%)" per skill chosen for the HP/MP
// window, to `out` (whose own storage holds the line: the window allocates nothing for it).
void hp_mp_line(fmt::memory_buffer& out, const HudStatistics& s, const std::array<bool, ui::kSkillCount>& shown);

// "30,000", or "--" while the sampler has no rate.
std::string exp_per_hour_text(std::optional<std::uint64_t> rate);

// The row an equipment bonus gets under Attack, Defense and Armor: name and "+5" or "+5%"; none for
// the kinds without a row (the armor and defense bonuses stand beside their values).
struct BonusRow {
  std::string_view name;
  ui::ShortText<16> value;
};
std::optional<BonusRow> equipment_bonus_row(const core::SkillEntry& bonus);

// The bodies below the title bars.
void draw_hp_mp_body(std::array<bool, ui::kSkillCount>& shown, const HudStatistics& s);
void draw_skills_panel(ui::GameHud& hud, const HudStatistics& s, std::chrono::steady_clock::time_point now);

}  // namespace kavra::app::hud
