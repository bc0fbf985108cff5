#pragma once
// FIXME: the least of the store window's state that the frame needs until the store window
// exists: whether it is open (the optional state is present), the coin balances copied into it, and
// when it was opened. The store window's code replaces this file, keeping new_store_state.

#include <chrono>
#include <cstdint>
#include <optional>

namespace kavra::app {

// The two balances of a CoinBalance event: all coins and the transferable ones.
struct CoinBalances {
  std::uint32_t coins = 0;
  std::uint32_t transferable = 0;
  friend bool operator==(const CoinBalances&, const CoinBalances&) = default;
};

struct StoreState {
  std::optional<CoinBalances> balances;
  std::chrono::steady_clock::time_point opened_at{};
};

// A store window state with empty lists and no payment in progress, opened now.
inline StoreState new_store_state(std::chrono::steady_clock::time_point now) {
  StoreState state;
  state.opened_at = now;
  return state;
}

}  // namespace kavra::app
