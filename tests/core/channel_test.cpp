/*
 * Checks the multi-producer channel from make_channel: order, blocking receives and how each end
 * learns that the other is gone. A channel closes through object lifetime, so the tests move or
 * reset senders and receivers at chosen points to end them. Values already queued come out before
 * Disconnected is reported.
 */
#include "core/channel.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kavra::core {
namespace {

using namespace std::chrono_literals;

TEST(Channel, ValuesOfOneSenderArriveInOrder) {
  auto [tx, rx] = make_channel<int>();
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(tx.try_send(i));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(rx.try_recv(), i);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
}

TEST(Channel, SendAfterReceiverDroppedFailsAndHandsTheValueBack) {
  auto [tx, rx] = make_channel<std::unique_ptr<std::string>>();
  { auto gone = std::move(rx); }
  // The value is move-only, so the error has to carry the pointer back or the string would be lost
  // with the failed send.
  auto result = tx.try_send(std::make_unique<std::string>("kept"));
  ASSERT_FALSE(result);
  ASSERT_TRUE(result.error());
  EXPECT_EQ(*result.error(), "kept");
}

TEST(Channel, TryRecvTellsEmptyFromDisconnected) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty));
  // The optional lets the test destroy this second sender at an exact point with reset().
  std::optional<Sender<int>> copy(tx);
  { auto gone = std::move(tx); }
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Empty)) << "one sender is still alive";
  ASSERT_TRUE(copy->try_send(7));
  copy.reset();
  // What was queued before the last sender went is still delivered.
  EXPECT_EQ(rx.try_recv(), 7);
  EXPECT_EQ(rx.try_recv(), std::unexpected(RecvError::Disconnected));
}

TEST(Channel, RecvTimeoutWaitsForAValueOrTheTimeOut) {
  auto [tx, rx] = make_channel<int>();
  EXPECT_EQ(rx.recv_timeout(10ms), std::unexpected(RecvError::Empty));
  std::thread producer([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    (void)tx.try_send(5);
  });
  // The 10s is only an upper bound; the value should arrive after about 20ms.
  EXPECT_EQ(rx.recv_timeout(10s), 5);
  producer.join();
  // The producer's sender is gone now: no more waiting.
  EXPECT_EQ(rx.recv_timeout(10s), std::unexpected(RecvError::Disconnected));
}

TEST(Channel, RecvWakesWhenTheLastSenderGoes) {
  auto [tx, rx] = make_channel<int>();
  std::thread dropper([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    auto gone = std::move(tx);
  });
  // There is no time-out here, so a channel that failed to wake its receiver would hang the test.
  EXPECT_EQ(rx.recv(), std::unexpected(RecvError::Disconnected));
  dropper.join();
}

TEST(Channel, ManyProducersLoseNothing) {
  constexpr int producers = 8;
  constexpr int per_producer = 5000;
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  std::vector<std::thread> threads;
  for (int p = 0; p < producers; ++p) {
    threads.emplace_back([p, tx]() mutable {
      for (int i = 0; i < per_producer; ++i) ASSERT_TRUE(tx.try_send({p, i}));
    });
  }
  { auto gone = std::move(tx); }
  std::vector<int> next(producers, 0);
  int received = 0;
  for (;;) {
    // Disconnected can only come because the test's own sender was dropped above; otherwise the
    // wait would run out with Empty.
    auto value = rx.recv_timeout(10s);
    if (!value) {
      ASSERT_EQ(value.error(), RecvError::Disconnected);
      break;
    }
    // Each producer's values arrive in its own order.
    ASSERT_EQ(value->second, next[value->first]++);
    ++received;
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(received, producers * per_producer);
}

}  // namespace
}  // namespace kavra::core
