// Replaying the saved container paths after entering the world, one request a frame.
#include "app/frame/container_restore.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "core/log.hpp"
#include "tests/support/ui_driver.hpp"

namespace kavra::app {
namespace {

using namespace std::chrono_literals;

// Each call of frame() runs advance_container_restore once and returns the requests it sent as
// short texts. The tests play the server by replacing records.open between frames and move the
// clock by hand. An entry first uses the root item from the inventory, then opens one step at a
// time in the same window. A finished entry leaves its path in the records; one that fails is
// dropped, with its window closed if it was already half opened.
constexpr std::uint16_t k_saved_backpack = 2854;
constexpr std::uint16_t k_saved_bag = 2853;

net::OpenContainer opened_window(std::uint8_t index, std::uint16_t item, std::vector<net::SlotItem> items = {}) {
  net::OpenContainer c;
  c.index = index;
  c.container_item_id = item;
  c.capacity = 20;
  c.items = std::move(items);
  return c;
}

ui::ContainerLayout saved(std::uint8_t index, std::vector<ui::ContainerPathStep> steps) {
  ui::ContainerLayout entry;
  entry.index = index;
  // Every saved entry starts at inventory slot 2 with the backpack, the same cell SetUp fills, so
  // a test breaks the root by changing that cell.
  entry.root = {2, k_saved_backpack};
  entry.steps = std::move(steps);
  return entry;
}

// What a request looks like in a test's eyes.
std::string text(const net::ClientCommand& command) {
  if (const auto* use = std::get_if<net::cmd::UseItemInWindow>(&command)) {
    return "use " + std::to_string(use->item_id) + " into " + std::to_string(use->container);
  }
  if (const auto* open = std::get_if<net::cmd::OpenContainerInWindow>(&command)) {
    return "open " + std::to_string(open->container) + "." + std::to_string(open->slot) + " " +
           std::to_string(open->item_id);
  }
  if (const auto* close = std::get_if<net::cmd::CloseContainer>(&command)) {
    return "close " + std::to_string(close->container);
  }
  // Any other kind of command still shows up in the list, so an unexpected request fails the
  // comparison instead of passing unseen.
  return "other";
}

class ContainerRestoreTest : public ::testing::Test {
 protected:
  void SetUp() override { inventory[2] = net::SlotItem{k_saved_backpack, std::nullopt, 0}; }
  // One frame; returns what it sent.
  std::vector<std::string> frame() {
    advance_container_restore(records, queue, inventory, net.client(), now);
    std::vector<std::string> out;
    // The sent commands are taken out of the client, so each frame's list holds only its own
    // requests.
    for (const auto& command : net.take_sent()) out.push_back(text(command));
    return out;
  }
  std::vector<std::string> infos() const {
    std::vector<std::string> out;
    for (const auto& r : log.records()) {
      if (r.level == log::Level::Info) out.push_back(r.message);
    }
    return out;
  }
  using Sent = std::vector<std::string>;

  log::CaptureLog log;
  ContainerRecords records;
  std::vector<ui::ContainerLayout> queue;
  InventoryCells inventory{};
  test::RecordingNetClient net;
  Clock::time_point now = Clock::time_point{} + 1h;
};

TEST_F(ContainerRestoreTest, ReplaysANestedPathOneRequestAFrameAndRecordsIt) {
  queue = {saved(1, {{3, k_saved_bag}})};
  // The window number is the saved index 1, so the container comes back under the number it was
  // saved with.
  EXPECT_EQ(frame(), (Sent{"use 2854 into 1"}));
  EXPECT_EQ(frame(), Sent{});  // waiting for the server
  // Four cells are needed for slot 3 to exist and hold the bag that the next request names.
  records.open = {
      opened_window(1, k_saved_backpack, std::vector<net::SlotItem>(4, net::SlotItem{k_saved_bag, std::nullopt, 0}))};
  EXPECT_EQ(frame(), Sent{});  // the step advances; its request waits for the next frame
  EXPECT_EQ(frame(), (Sent{"open 1.3 2853"}));
  // The bag answers in window 1 itself, taking the backpack's place. Two frames later the restore
  // is over and the path is recorded.
  records.open = {opened_window(1, k_saved_bag)};
  EXPECT_EQ(frame(), Sent{});
  EXPECT_EQ(frame(), Sent{});
  EXPECT_FALSE(records.restore.has_value());
  EXPECT_EQ(records.paths[1], (ContainerPath{{2, k_saved_backpack}, {{3, k_saved_bag}}}));
}

TEST_F(ContainerRestoreTest, AnEmptyRootSlotIsGivenUpAfterThreeSecondsWithoutARequest) {
  inventory[2].reset();
  queue = {saved(0, {})};
  EXPECT_EQ(frame(), Sent{});
  // Exactly three seconds is still within the wait; one millisecond more ends it. No window was
  // opened by then, so there is nothing to close and nothing is logged.
  now += 3s;
  EXPECT_EQ(frame(), Sent{});
  ASSERT_TRUE(records.restore.has_value());
  now += 1ms;
  EXPECT_EQ(frame(), Sent{});
  EXPECT_FALSE(records.restore.has_value());
  EXPECT_TRUE(infos().empty());
}

TEST_F(ContainerRestoreTest, AMovedNestedItemClosesTheHalfOpenedWindowAndSaysSo) {
  queue = {saved(1, {{3, k_saved_bag}})};
  frame();
  // The backpack opens as expected, but slot 3 holds 3031 instead of the saved bag. The open
  // request is therefore never sent, and the window is closed instead of being left at the wrong
  // level.
  records.open = {
      opened_window(1, k_saved_backpack, std::vector<net::SlotItem>(4, net::SlotItem{3031, std::nullopt, 0}))};
  frame();
  EXPECT_EQ(frame(), (Sent{"close 1"}));
  EXPECT_FALSE(records.restore.has_value());
  EXPECT_EQ(infos(), (std::vector<std::string>{"container 1: saved item 2853 no longer at slot 3"}));
}

TEST_F(ContainerRestoreTest, ASecondEntryWithTheSameIndexIsDropped) {
  queue = {saved(0, {}), saved(0, {})};
  EXPECT_EQ(frame(), (Sent{"use 2854 into 0"}));
  records.open = {opened_window(0, k_saved_backpack)};
  frame();
  frame();                     // the first finishes
  // Window 0 is already in use by the first entry, so the second is discarded without a request
  // that would replace it.
  EXPECT_EQ(frame(), Sent{});  // the second finds its window open
  EXPECT_TRUE(queue.empty());
  EXPECT_FALSE(records.restore.has_value());
}

TEST_F(ContainerRestoreTest, NoAnswerTimesOutAndTheNextEntryStartsNextFrame) {
  queue = {saved(0, {{1, k_saved_bag}}), saved(4, {})};
  frame();
  records.open = {opened_window(0, k_saved_backpack,
                                {net::SlotItem{3031, std::nullopt, 0}, net::SlotItem{k_saved_bag, std::nullopt, 0}})};
  frame();
  EXPECT_EQ(frame(), (Sent{"open 0.1 2853"}));
  // The wait for the nested bag has the same limit as the root: still waiting at three seconds,
  // given up a millisecond later.
  now += 3s;
  EXPECT_EQ(frame(), Sent{});
  now += 1ms;
  EXPECT_EQ(frame(), (Sent{"close 0"}));
  EXPECT_EQ(infos(), (std::vector<std::string>{"container 0: restore timed out"}));
  // The close request used up the previous frame, so the entry for window 4 starts only now.
  EXPECT_EQ(frame(), (Sent{"use 2854 into 4"}));
}

TEST_F(ContainerRestoreTest, AnotherItemInTheRootSlotEndsTheEntrySilently) {
  // Unlike an empty slot, which may still be filled, a different item ends the entry in the first
  // frame.
  inventory[2] = net::SlotItem{3264, std::nullopt, 0};
  queue = {saved(0, {})};
  EXPECT_EQ(frame(), Sent{});
  EXPECT_FALSE(records.restore.has_value());
  EXPECT_TRUE(infos().empty());
}

}  // namespace
}  // namespace kavra::app
