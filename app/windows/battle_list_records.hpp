#pragma once
// The battle list's settings that outlive its window and go into the character's layout: which
// creatures it shows and the order of its rows. Plain records, cheap to include.

#include <array>
#include <cstdint>
#include <optional>

#include "ui/window_layout.hpp"

namespace kavra::app {

// The battle list's filters: players and monsters shown, all vocations on, any skull.
struct BattleFilter {
  bool show_players = true;
  bool show_monsters = true;
  // No vocation, sorcerer, druid, paladin, knight.
  std::array<bool, ui::kVocationCount> vocations{true, true, true, true, true};
  ui::SkullFilter skull = ui::SkullFilter::Any;
  friend bool operator==(const BattleFilter&, const BattleFilter&) = default;
};

inline constexpr std::uint8_t k_no_battle_sort = 255;

// The battle list's sort: a ui::BattleSortKey byte or k_no_battle_sort (appearance order), and
// ascending (0) or descending (1). A key byte other than 0, 1 or 2 means appearance order.
struct BattleSort {
  std::uint8_t key = k_no_battle_sort;
  std::uint8_t direction = 0;
  friend bool operator==(const BattleSort&, const BattleSort&) = default;
};

// The sort key the byte stands for; none for appearance order.
inline std::optional<ui::BattleSortKey> battle_sort_key(const BattleSort& sort) {
  if (sort.key > 2) return std::nullopt;
  return static_cast<ui::BattleSortKey>(sort.key);
}

}  // namespace kavra::app
