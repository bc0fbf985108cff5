#include "app/frame/hud_statistics.hpp"

namespace kavra::app {

hud::HudStatistics hud_statistics_of(const PlayerRecords& records, const std::optional<EquipmentStats>& equipment) {
  hud::HudStatistics out;
  if (records.stats) out.stats = *records.stats;
  if (records.skills) out.skills = *records.skills;
  out.speed = records.speed;
  if (equipment) {
    out.attack = equipment->attack;
    out.defense = equipment->defense;
    out.armor = equipment->armor;
    out.bonuses.reserve(equipment->bonuses.size());
    for (const net::EquipmentBonus& bonus : equipment->bonuses) {
      out.bonuses.push_back({bonus.kind, bonus.value});
    }
  }
  return out;
}

}  // namespace kavra::app
