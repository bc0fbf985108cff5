/*
 * Compares battle list rows and saved container windows for sorting. The battle comparison picks
 * one key, applies the direction to that key's result alone, and falls back to the creature id, so
 * two creatures with different ids never compare equal. That keeps rows from swapping places when
 * their keys tie.
 */
#include "app/windows/sort_orders.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "core/text.hpp"

namespace kavra::app {

namespace {

// The larger of the two axis differences: 3 across and 5 down is 5. Widening before the
// subtraction keeps narrow coordinates from wrapping.
std::int64_t distance(const net::CreatureInfo& c, const core::Position& player) {
  return std::max(std::llabs(static_cast<long long>(c.position.x) - player.x),
                  std::llabs(static_cast<long long>(c.position.y) - player.y));
}

// An id without an entry gets the largest value and so sorts last; two such ids tie and are
// ordered by id.
std::uint64_t appearance(const AppearanceTable& table, std::uint32_t id) {
  const auto found = table.find(id);
  return found == table.end() ? std::numeric_limits<std::uint64_t>::max() : found->second;
}

// Comparing 0 with the order swaps less and greater and leaves equal as it is.
std::strong_ordering directed(std::strong_ordering order, bool ascending) { return ascending ? order : 0 <=> order; }

}  // namespace

std::strong_ordering battle_order(const net::CreatureInfo& a, const net::CreatureInfo& b,
                                  std::optional<ui::BattleSortKey> key, bool ascending, const core::Position& player,
                                  const AppearanceTable& appearances) {
  std::strong_ordering order = std::strong_ordering::equal;
  if (!key) {
    order = appearance(appearances, a.id) <=> appearance(appearances, b.id);
  } else {
    switch (*key) {
      case ui::BattleSortKey::Health:
        order = directed(a.health <=> b.health, ascending);
        break;
      case ui::BattleSortKey::Distance: {
        const bool a_here = a.position.z == player.z;
        const bool b_here = b.position.z == player.z;
        // The operands are swapped because true is greater than false: with only a on the floor
        // this is false <=> true, less, so a comes first.
        order = b_here <=> a_here;  // the player's floor first, whatever the direction
        if (order == 0) order = directed(distance(a, player) <=> distance(b, player), ascending);
        break;
      }
      case ui::BattleSortKey::Name: {
        const std::string an = core::to_lower(a.name);
        const std::string bn = core::to_lower(b.name);
        // Byte by byte, unsigned: a prefix comes first.
        const int c = an.compare(bn);
        order = directed(c < 0   ? std::strong_ordering::less
                         : c > 0 ? std::strong_ordering::greater
                                 : std::strong_ordering::equal,
                         ascending);
        break;
      }
    }
  }
  // The id comparison stays ascending even when the key is sorted descending.
  return order != 0 ? order : a.id <=> b.id;
}

bool reopen_before(const ui::ContainerLayout& a, const ui::ContainerLayout& b) {
  // Shortest path first on purpose, not most steps first: outer containers reopen before those inside them.
  if (a.steps.size() != b.steps.size()) return a.steps.size() < b.steps.size();
  return a.index < b.index;
}

}  // namespace kavra::app
