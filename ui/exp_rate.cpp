/*
 * Turns successive experience readings into an hourly rate. exp_history_push stores a reading only
 * when it rises and starts over when it falls, so the stored totals strictly increase.
 * exp_history_tick changes nothing and measures the gain up to `now`, so the rate sinks while no
 * experience comes in.
 */
#include "ui/exp_rate.hpp"

#include <cmath>
#include <limits>

namespace kavra::ui {

namespace {

std::int64_t whole_seconds(ExpClock::duration d) { return std::chrono::duration_cast<std::chrono::seconds>(d).count(); }

void restart(ExpHistory& history, std::uint64_t experience, ExpClock::time_point now) {
  history.samples.clear();
  history.start = ExpHistory::Sample{now, experience};
}

// Drops a sample only when the one after it is also at least 600 s old, so the base
// exp_history_tick looks for survives. With ages of 700, 610 and 20 s, only the first goes.
void trim(ExpHistory& history, ExpClock::time_point now) {
  auto& s = history.samples;
  std::size_t drop = 0;
  while (s.size() - drop > 1 && whole_seconds(now - s[drop + 1].first) >= k_exp_window.count()) ++drop;
  s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(drop));
}

}  // namespace

void exp_history_push(ExpHistory& history, std::uint64_t experience, ExpClock::time_point now) {
  if (!history.samples.empty()) {
    const std::uint64_t newest = history.samples.back().second;
    if (experience < newest) return restart(history, experience, now);
    if (experience == newest) return;
    history.samples.emplace_back(now, experience);
  } else {
    if (!history.start || experience < history.start->second) return restart(history, experience, now);
    if (experience == history.start->second) return;
    history.samples.emplace_back(now, experience);
  }
  if (history.samples.size() >= 2) trim(history, now);
}

std::optional<std::uint64_t> exp_history_tick(const ExpHistory& history, ExpClock::time_point now) {
  if (!history.start) return std::nullopt;
  const auto [start_at, start_exp] = *history.start;
  if (whole_seconds(now - start_at) < k_exp_warm_up.count()) return std::nullopt;
  const std::uint64_t newest = history.samples.empty() ? start_exp : history.samples.back().second;

  double window = std::chrono::duration<double>(now - start_at).count();
  std::uint64_t base = start_exp;
  // The clock's epoch may lie less than ten minutes back: then no full window can be formed.
  const bool window_formable = now.time_since_epoch() >= k_exp_window;
  if (window_formable && start_at < now - k_exp_window) {
    window = static_cast<double>(k_exp_window.count());
    // Ends on the total held as the window opened; with no sample that old, base stays start_exp.
    for (const auto& [at, exp] : history.samples) {
      if (at > now - k_exp_window) break;
      base = exp;
    }
  }
  const std::uint64_t gain = newest > base ? newest - base : 0;
  // A gain of 5000 over the full 600 s gives 30000.
  const double rate = std::round(static_cast<double>(gain) * 3600.0 / window);
  if (std::isnan(rate) || rate <= 0.0) return 0;
  // The maximum rounds up to 2^64 as a double, so >= catches every value whose cast would be
  // undefined.
  if (rate >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(rate);
}

}  // namespace kavra::ui
