#pragma once
// The experience-per-hour sampler of the skills window: one sample per HUD frame, a rate over the
// last ten minutes (or the time since the sampler started, when that is shorter), nothing during
// the first minute. Falling experience (a death) starts it over.

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace kavra::ui {

using ExpClock = std::chrono::steady_clock;

struct ExpHistory {
  using Sample = std::pair<ExpClock::time_point, std::uint64_t>;
  // Where the current run of non-falling experience began.
  std::optional<Sample> start;
  // Increases since `start`, oldest first; trimmed to what the ten-minute window needs.
  std::vector<Sample> samples;
};

inline constexpr std::chrono::seconds k_exp_window{600};
inline constexpr std::chrono::seconds k_exp_warm_up{60};

void exp_history_push(ExpHistory& history, std::uint64_t experience, ExpClock::time_point now);
// Experience per hour, rounded; none while the sampler is warming up.
std::optional<std::uint64_t> exp_history_tick(const ExpHistory& history, ExpClock::time_point now);

}  // namespace kavra::ui
