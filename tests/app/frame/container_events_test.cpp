// How a new list of open containers moves the paths of the container windows and settles the
// player's last container action.
#include "app/frame/container_events.hpp"

#include <gtest/gtest.h>

namespace kavra::app {
namespace {

using net::ItemLocation;
using ui::ContainerPathStep;

// Hand-built snapshots of open windows are fed through apply_containers_changed, and the records
// and the pending open are read back. The records hold the state before the call: the open windows
// and a path per window index, each path being an inventory root plus the steps down from it. A
// test fills these first, because slots are followed by comparing the old cells with the new ones.
// follow_moved_slot, which does that comparison for one slot, is also tested alone with plain
// lists.
constexpr std::uint16_t k_bag = 2853;
constexpr std::uint16_t k_backpack = 2854;
constexpr std::uint16_t k_coin = 3031;
constexpr std::uint16_t k_sword = 3264;

// Cells made here differ in their id alone, so two cells with the same id count as the same when
// old and new lists are compared.
net::SlotItem cell(std::uint16_t id) { return net::SlotItem{id, std::nullopt, 0}; }

net::OpenContainer window(std::uint8_t index, std::uint16_t item, std::vector<net::SlotItem> items,
                          std::string name = "backpack") {
  net::OpenContainer c;
  c.index = index;
  c.container_item_id = item;
  c.name = std::move(name);
  c.capacity = 20;
  c.items = std::move(items);
  return c;
}

class ContainersChanged : public ::testing::Test {
 protected:
  void apply(std::vector<net::OpenContainer> snapshot) {
    // The records and the pending open are handed over as they stand, so a second apply in a test
    // starts from what the first one left behind.
    apply_containers_changed(records, pending, std::move(snapshot), now);
  }
  ContainerRecords records;
  std::optional<PendingContainerOpen> pending;
  // Time moves only when a test adds to it, which lets the timeout be checked to the millisecond.
  Clock::time_point now = Clock::time_point{} + std::chrono::hours(1);
};

// The outer backpack (window 0, from inventory slot 2) holds a bag at slot 3 open in window 1.
class NestedBag : public ContainersChanged {
 protected:
  void SetUp() override {
    records.open = {window(0, k_backpack, {cell(k_coin), cell(k_sword), cell(k_coin), cell(k_bag)}),
                    window(1, k_bag, {}, "bag")};
    records.paths[0] = ContainerPath{{2, k_backpack}, {}};
    records.paths[1] = ContainerPath{{2, k_backpack}, {{3, k_bag}}};
  }
};

TEST_F(NestedBag, AnItemInsertedInFrontShiftsTheStepWhenTheBagFollows) {
  // The old four cells all reappear at the end of the new five, so the list grew by one in front.
  // Slot 3 becomes 3 + 1 = 4, and the bag is there.
  apply({window(0, k_backpack, {cell(k_sword), cell(k_coin), cell(k_sword), cell(k_coin), cell(k_bag)}),
         window(1, k_bag, {}, "bag")});
  // Checked before the lookup below, since operator[] would create an empty path for a missing
  // window.
  ASSERT_TRUE(records.paths.contains(1));
  EXPECT_EQ(records.paths[1].steps, (std::vector<ContainerPathStep>{{4, k_bag}}));
  EXPECT_EQ(records.paths[0].steps.size(), 0u);
  EXPECT_EQ(records.open.size(), 2u);
}

TEST_F(NestedBag, ThePathGoesWhenTheShiftedSlotHoldsSomethingElse) {
  // Growth of one again points at slot 4, but a sword lies there. Window 1 is still open and yet
  // loses its path; window 0 has no steps and keeps its own.
  apply({window(0, k_backpack, {cell(k_sword), cell(k_coin), cell(k_sword), cell(k_coin), cell(k_sword)}),
         window(1, k_bag, {}, "bag")});
  EXPECT_FALSE(records.paths.contains(1));
  EXPECT_TRUE(records.paths.contains(0));
}

TEST_F(NestedBag, ClosedWindowsLoseTheirPaths) {
  // The bag still lies at slot 3, so only the absence of window 1 from the snapshot can remove its
  // path.
  apply({window(0, k_backpack, {cell(k_coin), cell(k_sword), cell(k_coin), cell(k_bag)})});
  EXPECT_TRUE(records.paths.contains(0));
  EXPECT_FALSE(records.paths.contains(1));
}

TEST(FollowMovedSlot, PrefixTailAndTheRest) {
  const std::vector<net::SlotItem> before = {cell(1), cell(2), cell(3), cell(4), cell(5)};
  struct Case {
    const char* what;
    std::vector<net::SlotItem> after;
    std::uint8_t slot;
    std::uint16_t id;
    std::optional<std::uint8_t> expected;
  };
  // The second row grows from 5 to 6 cells, so slot 4 with id 5 moves to 5; the third shrinks to 4
  // cells, so slot 3 with id 4 moves to 2. In the fourth, slot 2 lies between the equal prefix and
  // the equal tail, where nothing tells the item's new place. In the last, slot 7 was outside the
  // five old cells.
  const std::vector<Case> cases = {
      {"in the common prefix", {cell(1), cell(2), cell(9), cell(4), cell(5)}, 1, 2, 1},
      {"in the tail, shifted by the growth", {cell(1), cell(8), cell(2), cell(3), cell(4), cell(5)}, 4, 5, 5},
      {"in the tail, shifted by the loss", {cell(1), cell(3), cell(4), cell(5)}, 3, 4, 2},
      {"the changed middle drops the path", {cell(1), cell(2), cell(9), cell(4), cell(5)}, 2, 3, std::nullopt},
      {"past the old cells drops it", {cell(1), cell(2), cell(9)}, 7, 1, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(follow_moved_slot(before, c.after, c.slot, c.id), c.expected) << c.what;
}

TEST(FollowMovedSlot, ASlotPast255DropsThePath) {
  // The wanted cell sits at 255, the highest slot a byte can hold. One cell in front moves it to
  // 256, which would wrap to 0 and point at the wrong item.
  std::vector<net::SlotItem> before(256, cell(1));
  before.back() = cell(7);
  std::vector<net::SlotItem> after = before;
  after.insert(after.begin(), cell(9));
  EXPECT_EQ(follow_moved_slot(before, after, 255, 7), std::nullopt);
}

TEST_F(ContainersChanged, AnOpeningFromTheInventoryGetsARootPath) {
  pending = PendingContainerOpen{false, ItemLocation::inventory(2), k_backpack, now};
  apply({window(0, k_backpack, {})});
  EXPECT_EQ(pending, std::nullopt);
  EXPECT_EQ(records.paths[0], (ContainerPath{{2, k_backpack}, {}}));
}

TEST_F(ContainersChanged, AnOpeningFromAContainerExtendsItsPathAndNoneWithoutOne) {
  records.open = {window(0, k_backpack, {cell(k_bag), cell(k_bag)}), window(5, k_backpack, {cell(k_bag)})};
  records.paths[0] = ContainerPath{{2, k_backpack}, {}};
  // Both cells of window 0 hold the same bag, so the step's slot 1 can only come from the pending
  // open and not from a search by item.
  pending = PendingContainerOpen{false, ItemLocation::container(0, 1), k_bag, now};
  apply({records.open[0], records.open[1], window(1, k_bag, {}, "bag")});
  EXPECT_EQ(records.paths[1], (ContainerPath{{2, k_backpack}, {{1, k_bag}}}));

  pending = PendingContainerOpen{false, ItemLocation::container(5, 0), k_bag, now};
  // Index 2 exists in records.open because the previous apply replaced the list with its
  // three-window snapshot.
  apply({records.open[0], records.open[1], records.open[2], window(2, k_bag, {}, "bag")});
  // Window 5 never had a path, so there is nothing to extend. The opening still counts as answered
  // and is cleared.
  EXPECT_FALSE(records.paths.contains(2));
  EXPECT_EQ(pending, std::nullopt);
}

TEST_F(ContainersChanged, OpeningInPlaceAppendsAStepAndUpRemovesIt) {
  records.open = {window(0, k_backpack, {cell(k_coin), cell(k_bag)})};
  records.paths[0] = ContainerPath{{2, k_backpack}, {}};
  // The leading true means the bag replaces the backpack in window 0 itself, so the window's own
  // path gets longer instead of a new one being made.
  pending = PendingContainerOpen{true, ItemLocation::container(0, 1), k_bag, now};
  apply({window(0, k_bag, {}, "bag")});
  EXPECT_EQ(records.paths[0].steps, (std::vector<ContainerPathStep>{{1, k_bag}}));

  // Going up carries item id 0 and the last flag set. Window 0 turning back into the backpack
  // settles it and takes the last step off.
  pending = PendingContainerOpen{true, ItemLocation::container(0, 0), 0, now, true};
  apply({window(0, k_backpack, {cell(k_coin), cell(k_bag)})});
  EXPECT_TRUE(records.paths[0].steps.empty());
  EXPECT_EQ(pending, std::nullopt);
}

TEST_F(ContainersChanged, AnUnansweredOpeningStaysPendingForTwoSeconds) {
  const PendingContainerOpen open{false, ItemLocation::inventory(2), k_backpack, now};
  pending = open;
  // At 1999 ms the opening is kept exactly as it was, its start time included, so empty snapshots
  // do not extend the wait. At 2001 ms it is dropped without leaving a path.
  now += std::chrono::milliseconds(1999);
  apply({});
  EXPECT_EQ(pending, open);
  now += std::chrono::milliseconds(2);
  apply({});
  EXPECT_EQ(pending, std::nullopt);
  EXPECT_TRUE(records.paths.empty());
}

}  // namespace
}  // namespace kavra::app
