/*
 * Draws the player's statistics with ImGui, as a full skills panel and as a compact body of two
 * bars and a text line. Both take a skill's level and progress by row index from one function, so
 * the name and bonus tables and the visibility arrays must keep its order. Equipment bonuses come
 * as a list of kinds and values, and a table indexed by kind decides which get a row of their own.
 * Choices made in the popups are written straight into the caller's arrays, and the rows and the
 * text line follow them on the next frame.
 */
#include "app/hud/stats_panels.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <iterator>

#include "app/hud/hud_texts.hpp"
#include "app/hud/hud_widgets.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

namespace {

// The order must match the cases of skill_row_value, since the same index picks the name here and
// the value there.
constexpr std::array<std::string_view, ui::kSkillCount> k_short_names = {
    "Magic Level", "Fist", "Club", "Sword", "Axe", "Distance", "Shielding", "Fishing",
};
// The bonus kind shown beside each skill row (0: none).
constexpr std::array<std::uint8_t, ui::kSkillCount> k_row_bonus_kind = {6, 0, 3, 1, 2, 4, 5, 0};
constexpr std::uint8_t k_armor_bonus = 7;
constexpr std::uint8_t k_defense_bonus = 8;

// An empty name marks a kind that gets no row; the suffix follows the number.
struct BonusKind {
  std::string_view name;
  std::string_view suffix;
};
// Kinds 1 to 24; 7 and 8 go beside Armor and Defense instead of getting a row.
constexpr std::array<BonusKind, 25> k_bonus_kinds = {{
    {},
    {"Sword Fighting", ""},
    {"Axe Fighting", ""},
    {"Club Fighting", ""},
    {"Distance Fighting", ""},
    {"Shielding", ""},
    {"Magic Level", ""},
    {},
    {},
    {"Attack Speed", "%"},
    {"Critical Chance", "%"},
    {"Life Leech", "%"},
    {"Mana Leech", "%"},
    {"Experience", "%"},
    {"Loot", "%"},
    {"Max Health", "%"},
    {"Max Mana", "%"},
    {"Move Speed", "%"},
    {"Health Regen", "%"},
    {"Mana Regen", "%"},
    {"Capacity", "%"},
    {"Damage Reduction", "%"},
    {"Block Chance", "%"},
    {"Parry Chance", "%"},
    {"Evasion", "%"},
}};

constexpr ImU32 k_level_green = IM_COL32(76, 175, 80, 255);
constexpr ImU32 k_mana_blue = IM_COL32(60, 90, 220, 255);

// Kind 0 means that the row has no bonus and is answered without a lookup. The cap at 32767 keeps
// large values from turning negative in the signed result: 40000 gives 32767.
std::int16_t bonus_of(std::span<const core::SkillEntry> bonuses, std::uint8_t kind) {
  if (kind == 0) return 0;
  return static_cast<std::int16_t>(std::min<std::uint16_t>(core::skill_value(bonuses, kind), 0x7fff));
}

// A progress of 10000 is a full bar, and more is cut to that so the fill stays inside its track.
// 4567 fills about 54.8 of the 120 units.
void level_bar(std::uint16_t progress) {
  const std::uint16_t p = std::min<std::uint16_t>(progress, 10000);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 size{120.0f, 6.0f};
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(40, 40, 40, 255));
  draw->AddRectFilled(at, ImVec2(at.x + size.x * static_cast<float>(p) / 10000.0f, at.y + size.y), k_level_green);
  // Rectangles added to the draw list take no room in the layout. The dummy item reserves it and
  // is also what the hover test on the next line refers to.
  ImGui::Dummy(size);
  if (ImGui::IsItemHovered()) ui::hover_text(skill_percent_text(p));
}

}  // namespace

// The limits are tested from the highest down, so the first match wins: 150 of 200 is 75 percent
// and passes the test for 60. The zero check comes first because the share divides by the maximum;
// health above the maximum gets the colour for 95 and up.
Rgb health_colour(std::uint16_t health, std::uint16_t max_health) {
  if (max_health == 0) return {160, 160, 160};
  const double h = static_cast<double>(health) / max_health * 100.0;
  if (h >= 95) return {0, 192, 0};
  if (h >= 60) return {96, 192, 96};
  if (h >= 30) return {192, 192, 0};
  if (h >= 10) return {192, 48, 48};
  if (h >= 4) return {192, 0, 0};
  return {96, 0, 0};
}

// The index is not checked: anything above 6 falls to fishing, so callers must stay below
// kSkillCount.
net::SkillValue skill_row_value(const HudStatistics& s, std::size_t index) {
  switch (index) {
    case 0:
      return {s.stats.magic_level, s.stats.magic_level_progress};
    case 1:
      return s.skills.fist;
    case 2:
      return s.skills.club;
    case 3:
      return s.skills.sword;
    case 4:
      return s.skills.axe;
    case 5:
      return s.skills.distance;
    case 6:
      return s.skills.shielding;
    default:
      return s.skills.fishing;
  }
}

// The text is appended and nothing is cleared, so the caller has to pass an empty buffer for each
// new line.
void hp_mp_line(fmt::memory_buffer& out, const HudStatistics& s, const std::array<bool, ui::kSkillCount>& shown) {
  fmt::format_to(std::back_inserter(out), "Level {} ({}%) - Cap {}", s.stats.level,
                 core::format_version(s.stats.level_progress), s.stats.capacity);
  for (std::size_t i = 0; i < ui::kSkillCount; ++i) {
    if (!shown[i]) continue;
    const net::SkillValue v = skill_row_value(s, i);
    fmt::format_to(std::back_inserter(out), " - {} {} ({}%)", k_short_names[i], v.level,
                   core::format_version(v.progress));
  }
}

// A rate of zero is still a rate and gets formatted; the dashes stand for an absent one.
std::string exp_per_hour_text(std::optional<std::uint64_t> rate) { return rate ? format_thousands(*rate) : "--"; }

std::optional<BonusRow> equipment_bonus_row(const core::SkillEntry& bonus) {
  // The bounds test must come first, as the id indexes the table. Ids past the table and the
  // unnamed kinds 0, 7 and 8 are answered alike, with no row.
  if (bonus.skill_id >= k_bonus_kinds.size() || k_bonus_kinds[bonus.skill_id].name.empty()) return std::nullopt;
  const BonusKind& kind = k_bonus_kinds[bonus.skill_id];
  return BonusRow{kind.name, ui::ShortText<16>("+{}{}", bonus.value, kind.suffix)};
}

void draw_hp_mp_body(std::array<bool, ui::kSkillCount>& shown, const HudStatistics& s) {
  const Rgb hp = health_colour(s.stats.health, s.stats.max_health);
  draw_stat_bar("HP", s.stats.health, s.stats.max_health, IM_COL32(hp[0], hp[1], hp[2], 255));
  draw_stat_bar("Mana", s.stats.mana, s.stats.max_mana, k_mana_blue);
  fmt::memory_buffer line;
  hp_mp_line(line, s, shown);
  ImGui::TextUnformatted(line.data(), line.data() + line.size());
  // The popup belongs to the item drawn just before it, the text line, so nothing may be drawn
  // between the two.
  if (ImGui::BeginPopupContextItem("hp_mp_skills_menu")) {
    for (std::size_t i = 0; i < ui::kSkillCount; ++i) {
      // ImGui needs a zero-terminated label, which a string_view does not promise, hence the
      // temporary string.
      ImGui::Checkbox(std::string(k_short_names[i]).c_str(), &shown[i]);
      ui::note_item(k_short_names[i]);
    }
    ImGui::EndPopup();
  }
}

void draw_skills_panel(ui::GameHud& hud, const HudStatistics& s, std::chrono::steady_clock::time_point now) {
  draw_stat_row("Level", std::to_string(s.stats.level));
  level_bar(s.stats.level_progress);
  draw_stat_row("Experience", format_thousands(s.stats.experience));
  draw_stat_row("Exp/hour", exp_per_hour_text(ui::exp_history_tick(hud.exp_history, now)));
  draw_stat_row("Hit Points", std::to_string(s.stats.max_health));
  draw_stat_row("Mana", std::to_string(s.stats.max_mana));
  draw_stat_row("Capacity", std::to_string(s.stats.capacity));
  draw_stat_row("Speed", std::to_string(s.speed));

  ImGui::Separator();
  auto& hidden = hud.skills_hidden;
  // Counted before the rows are drawn, so a skill hidden in the loop below changes the count, and
  // with it the button, on the next frame.
  const auto hidden_count = static_cast<std::size_t>(std::count(hidden.begin(), hidden.end(), true));
  for (std::size_t i = 0; i < ui::kSkillCount; ++i) {
    if (hidden[i]) continue;
    const net::SkillValue v = skill_row_value(s, i);
    // The rows' menus share one popup name; the index on the id stack keeps them apart.
    ImGui::PushID(static_cast<int>(i));
    // The group turns the whole row into one item, so a right-click anywhere on it opens the menu.
    ImGui::BeginGroup();
    draw_skill_row(k_skill_names[i], v.progress, v.level, bonus_of(s.bonuses, k_row_bonus_kind[i]));
    ImGui::EndGroup();
    if (ImGui::BeginPopupContextItem("skill_row_menu")) {
      const std::string hide = fmt::format("Hide {}", k_skill_names[i]);
      if (ImGui::MenuItem(hide.c_str())) hidden[i] = true;
      ui::note_item(hide);
      if (hidden_count > 0) {
        ImGui::Separator();
        draw_show_hidden_skills_menu(hidden);
      }
      ImGui::EndPopup();
    }
    ImGui::PopID();
  }
  // Once all rows are hidden there is none left to right-click, and this button is the panel's
  // remaining way to bring them back.
  if (hidden_count > 0) {
    ImGui::Separator();
    const ui::ShortText<32> label("Hidden skills ({})", hidden_count);
    // Opening and beginning the popup must happen at the same level of the id stack, or the two
    // names would give different ids.
    if (ImGui::Button(label.c_str())) ImGui::OpenPopup("hidden_skills_menu");
    ui::note_item(label.view());
    if (ImGui::BeginPopup("hidden_skills_menu")) {
      draw_show_hidden_skills_menu(hidden);
      ImGui::EndPopup();
    }
  }

  ImGui::Separator();
  ImGui::TextUnformatted("Equipment");
  draw_stat_row("Attack", std::to_string(s.attack));
  draw_skill_value_row("Defense", s.defense, bonus_of(s.bonuses, k_defense_bonus));
  draw_skill_value_row("Armor", s.armor, bonus_of(s.bonuses, k_armor_bonus));
  // Armor and defense bonuses have no row of their own, so they are not shown twice. Kinds 1 to 6
  // do appear again here besides standing next to their skill.
  for (const core::SkillEntry& e : s.bonuses) {
    const std::optional<BonusRow> row = equipment_bonus_row(e);
    if (row) draw_stat_row(row->name, row->value.view(), kBonusGreen);
  }
}

}  // namespace kavra::app::hud
