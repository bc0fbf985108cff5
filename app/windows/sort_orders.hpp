#pragma once
// The orders the client's lists are sorted by: the battle list's rows and the saved container
// windows to reopen. (The world renderer's tile items and the minimap cache keep theirs beside
// their own code.)

#include <compare>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "core/types.hpp"
#include "net/model.hpp"
#include "ui/window_layout.hpp"

namespace kavra::app {

// Creature id -> the order in which it appeared.
using AppearanceTable = std::unordered_map<std::uint32_t, std::uint64_t>;

// The battle list's order of two candidates by the sort key (none: appearance order, which has no
// descending form) and direction; every tie goes to the lower creature id.
std::strong_ordering battle_order(const net::CreatureInfo& a, const net::CreatureInfo& b,
                                  std::optional<ui::BattleSortKey> key, bool ascending, const core::Position& player,
                                  const AppearanceTable& appearances);

// Saved container windows are reopened shortest path first, equal lengths by window index.
bool reopen_before(const ui::ContainerLayout& a, const ui::ContainerLayout& b);

}  // namespace kavra::app
