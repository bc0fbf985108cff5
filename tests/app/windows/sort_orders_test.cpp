// The battle list's order and the order saved containers are reopened in.
#include "app/windows/sort_orders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kavra::app {
namespace {

using ui::BattleSortKey;

// Checks two comparison rules: the one for battle list rows and the one for reopening saved
// containers. Pairs of creatures go straight through the first with a key, a direction, the
// player's position and a table of appearances; both rules are then used as sort predicates on
// short lists. In both, a tie on the main key falls to a number, the creature's id or the window's
// index, so the result does not depend on the input order.
net::CreatureInfo creature(std::uint32_t id, std::string name, core::Position at, std::uint8_t health = 100) {
  net::CreatureInfo c;
  c.id = id;
  c.name = std::move(name);
  c.position = at;
  c.health = health;
  return c;
}

// `expected` is the place of `a` relative to `b`: less means that `a` is listed first. An empty
// `key` selects the order of appearance.
struct OrderCase {
  const char* what;
  net::CreatureInfo a;
  net::CreatureInfo b;
  std::optional<BattleSortKey> key;
  bool ascending;
  std::strong_ordering expected;
};

TEST(BattleOrder, KeysDirectionsAndTies) {
  const core::Position player{100, 100, 7};
  // Creature 1 has appearance 5 and creature 2 has 3, so 2 comes first although its id is higher.
  // Ids absent from the table stand for creatures with no recorded appearance.
  const AppearanceTable appeared{{1, 5}, {2, 3}};
  // Distance is the larger of the two axis differences: from 100, 100 the point 103, 99 is max(3,
  // 1) = 3 away and 101, 105 is max(1, 5) = 5. The points 102, 100 and 100, 98 are both 2 away, so
  // ids 9 and 4 decide.
  const std::vector<OrderCase> cases = {
      {"lower health first ascending", creature(2, "a", player, 20), creature(1, "b", player, 80),
       BattleSortKey::Health, true, std::strong_ordering::less},
      {"higher health first descending", creature(2, "a", player, 20), creature(1, "b", player, 80),
       BattleSortKey::Health, false, std::strong_ordering::greater},
      {"the player's floor first ascending, even when farther", creature(1, "a", {110, 100, 7}),
       creature(2, "b", {101, 100, 6}), BattleSortKey::Distance, true, std::strong_ordering::less},
      {"the player's floor first descending too", creature(2, "a", {101, 100, 7}), creature(1, "b", {110, 100, 6}),
       BattleSortKey::Distance, false, std::strong_ordering::less},
      {"nearer first ascending (the larger axis counts)", creature(1, "a", {103, 99, 7}),
       creature(2, "b", {101, 105, 7}), BattleSortKey::Distance, true, std::strong_ordering::less},
      {"farther first descending", creature(1, "a", {103, 99, 7}), creature(2, "b", {101, 105, 7}),
       BattleSortKey::Distance, false, std::strong_ordering::greater},
      {"equal distance: lower id first, even descending", creature(9, "a", {102, 100, 7}),
       creature(4, "b", {100, 98, 7}), BattleSortKey::Distance, false, std::strong_ordering::greater},
      {"names differing only in case tie, then the id", creature(3, "RAT", player), creature(8, "rat", player),
       BattleSortKey::Name, false, std::strong_ordering::less},
      {"a lower-case prefix first", creature(8, "Rat", player), creature(3, "rat king", player), BattleSortKey::Name,
       true, std::strong_ordering::less},
      {"names descending", creature(8, "Rat", player), creature(3, "rat king", player), BattleSortKey::Name, false,
       std::strong_ordering::greater},
      {"appearance order ignores the direction", creature(1, "a", player), creature(2, "b", player), std::nullopt,
       false, std::strong_ordering::greater},
      {"a missing appearance counts as the largest", creature(7, "a", player), creature(1, "b", player), std::nullopt,
       true, std::strong_ordering::greater},
      {"two missing appearances: the id", creature(7, "a", player), creature(6, "b", player), std::nullopt, true,
       std::strong_ordering::greater},
  };
  for (const OrderCase& c : cases) {
    // Descending reverses the comparison of the key itself, but neither the player's floor coming
    // first nor the tie-break by id.
    EXPECT_EQ(battle_order(c.a, c.b, c.key, c.ascending, player, appeared), c.expected) << c.what;
  }
}

TEST(BattleOrder, AllTiedListIsInIdOrder) {
  const core::Position player{100, 100, 7};
  std::vector<net::CreatureInfo> rows = {creature(30, "x", player, 50), creature(10, "x", player, 50),
                                         creature(20, "x", player, 50)};
  // A stable sort would leave equal rows as 30, 10, 20, so the order 10, 20, 30 can come only from
  // the id tie-break, here with a descending key.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
    // Testing for strictly less gives the sort the strict ordering it requires; accepting equality
    // would break that requirement.
    return battle_order(a, b, BattleSortKey::Health, false, player, {}) < 0;
  });
  EXPECT_EQ(rows[0].id, 10u);
  EXPECT_EQ(rows[1].id, 20u);
  EXPECT_EQ(rows[2].id, 30u);
}

TEST(ReopenOrder, ShortestPathFirstThenWindowIndex) {
  // The steps are all identical, so two layouts differ only in the length of their path and in
  // their window index.
  const auto saved = [](std::uint8_t index, std::size_t steps) {
    ui::ContainerLayout layout;
    layout.index = index;
    layout.steps.resize(steps, ui::ContainerPathStep{0, 2854});
    return layout;
  };
  // Index 4 has one step and goes first. Indexes 7 and 2 both have three, and 2 must pass 7
  // although it was queued later, which stability alone would not do.
  std::vector<ui::ContainerLayout> queue = {saved(7, 3), saved(4, 1), saved(2, 3)};
  std::stable_sort(queue.begin(), queue.end(), reopen_before);
  std::vector<int> order;
  for (const auto& entry : queue) order.push_back(entry.index);
  EXPECT_EQ(order, (std::vector<int>{4, 2, 7}));
}

}  // namespace
}  // namespace kavra::app
