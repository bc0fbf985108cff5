/*
 * Turns a reward event into an opening, works out from it and a clock where the reel's cards
 * stand, and ends it with one request to the server. The stop offset is fixed once at the start;
 * after that, progress and card positions are recomputed from the held values on each call.
 */
#include "app/commerce/lootbox_state.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "net/client.hpp"

namespace kavra::app {

float lootbox_reel_offset(std::chrono::system_clock::time_point wall_now) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::nanoseconds>(wall_now.time_since_epoch()).count();
  // Leaves the last four digits of the nanosecond count, 0 to 9999. A value of 7500 gives (0.75 −
  // 0.5) · 88 · 0.7 = 15.4 points.
  const long long n = since_epoch < 0 ? 0 : (since_epoch % 1'000'000'000LL) % 10'000LL;
  return static_cast<float>((static_cast<double>(n) / 10000.0 - 0.5) * static_cast<double>(k_lootbox_card_size) * 0.7);
}

LootboxOpening start_lootbox_opening(net::LootboxRoll reward, std::chrono::system_clock::time_point wall_now) {
  LootboxOpening opening;
  opening.reward = std::move(reward);
  opening.reel_offset = lootbox_reel_offset(wall_now);
  return opening;
}

float lootbox_progress(const LootboxOpening& opening, double now) {
  if (opening.skipped) return 1.0f;
  // A clock reading before the start counts as 0.
  const double p = std::max(0.0, (now - opening.start_time) / k_lootbox_roll_seconds);
  return static_cast<float>(std::min(p, 1.0));
}

float lootbox_card_centre_x(float strip_centre_x, std::size_t index, const LootboxOpening& opening, float progress) {
  const float rest = 1.0f - progress;
  const float ease = 1.0f - rest * rest * rest * rest;
  const float target = static_cast<float>(opening.reward.prize) * k_lootbox_card_pitch + opening.reel_offset;
  // With prize 30 and offset 10 the full shift is 2950; halfway through, ease is 0.9375 and the
  // shift about 2766.
  return strip_centre_x + k_lootbox_card_pitch * static_cast<float>(index) - ease * target;
}

bool lootbox_prize_valid(const net::LootboxRoll& reward) { return reward.prize < reward.reel.size(); }

void apply_lootbox_event(std::optional<LootboxOpening>& opening, const net::NetEventPayload& event,
                         net::NetClient& client, std::chrono::system_clock::time_point wall_now) {
  if (const auto* reward = std::get_if<net::ev::LootboxReward>(&event)) {
    opening = start_lootbox_opening(reward->roll, wall_now);
  } else if (std::holds_alternative<net::ev::EnteredWorld>(event) ||
             std::holds_alternative<net::ev::Disconnected>(event)) {
    opening.reset();
  }
}

void act_on_lootbox_window(bool stays_open, std::optional<LootboxOpening>& opening, net::NetClient& client) {
  // Without a held opening no request goes out, so calling again is harmless.
  if (stays_open || !opening) return;
  client.lootbox_done();
  opening.reset();
}

}  // namespace kavra::app
