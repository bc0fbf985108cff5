/*
 * Copies the records kept from events into the plain values that the statistics and inventory
 * windows read, leaving a field at its default where the record behind it is absent.
 */
#include "app/frame/hud_statistics.hpp"

namespace kavra::app {

hud::HudStatistics hud_statistics_of(const PlayerRecords& records, const std::optional<EquipmentStats>& equipment) {
  hud::HudStatistics out;
  // has_stats lets a reader tell zeros that arrived from zeros that only mean no record yet.
  if (records.stats) {
    out.has_stats = true;
    out.stats = *records.stats;
  }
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

hud::InventoryView inventory_view_of(const PlayerRecords& records,
                                     const std::map<std::uint8_t, std::uint32_t>& container_links) {
  hud::InventoryView view;
  if (records.inventory) {
    // The loop stops at the shorter of the two slot arrays, so differing sizes overrun neither; an
    // empty slot keeps its default cell.
    for (std::size_t slot = 0; slot < view.cells.size() && slot < records.inventory->slots.size(); ++slot) {
      if (const std::optional<net::SlotItem>& cell = records.inventory->slots[slot]) {
        view.cells[slot] = hud::slot_item_from(*cell);
      }
    }
  }
  for (const auto& [slot, number] : container_links) view.tiers[slot] = number;
  if (records.stats) view.capacity = records.stats->capacity;
  view.skull = records.skull;
  view.party_shield = records.shield;
  if (records.icons) view.conditions = records.icons->flags;
  return view;
}

}  // namespace kavra::app
