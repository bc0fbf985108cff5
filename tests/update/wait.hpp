#pragma once
// Waiting on another thread's progress: polls until the condition holds, bounded in time.

#include <chrono>
#include <functional>
#include <thread>

namespace kavra::update::testing {

inline bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace kavra::update::testing
