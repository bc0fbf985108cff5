#include "app/frame/hud_statistics.hpp"

namespace kavra::app {

hud::HudStatistics hud_statistics_of(const PlayerRecords& records) {
  hud::HudStatistics out;
  if (records.stats) out.stats = *records.stats;
  if (records.skills) out.skills = *records.skills;
  out.speed = records.speed;
  if (records.equipment) {
    out.attack = records.equipment->attack;
    out.defense = records.equipment->defense;
    out.armor = records.equipment->armor;
    out.bonuses.reserve(records.equipment->bonuses.size());
    for (const net::EquipmentBonus& bonus : records.equipment->bonuses) {
      out.bonuses.push_back({bonus.kind, bonus.value});
    }
  }
  return out;
}

}  // namespace kavra::app
