#pragma once
// The one way tests wait for something another thread does: test the condition until it holds or
// the time limit is over. The limit only keeps a broken build from hanging; a passing test never
// reaches it, and no test depends on how long the wait took.

#include <chrono>
#include <thread>

namespace kavra::test {

inline constexpr std::chrono::milliseconds k_wait_limit{10'000};

// True as soon as `condition()` is; false when it still is not after `limit`.
template <class Condition>
bool wait_until(Condition condition, std::chrono::milliseconds limit = k_wait_limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace kavra::test
