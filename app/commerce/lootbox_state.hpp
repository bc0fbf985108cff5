#pragma once
// The lootbox opening: the reward the server sent, how far its reel has rolled, and the plain
// pieces around its window that the frame and the game-view layer call: the reel's geometry,
// applying the server's events, and finishing an opening on the network client.
//
// The App holds the state as std::optional<LootboxOpening>: the lootbox window is shown exactly
// while it is present. The finishing request names no opening: the server takes it for its latest.

#include <chrono>
#include <cstdint>
#include <optional>

#include "net/events.hpp"
#include "net/guild.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

struct LootboxOpening {
  std::uint8_t phase = 0;   // 0: not shown yet; 1: rolling since start_time
  double start_time = 0.0;  // seconds of the toolkit's clock
  net::LootboxRoll reward;
  float reel_offset = 0.0f;  // where inside the won card the reel stops, in points
  bool skipped = false;
  friend bool operator==(const LootboxOpening&, const LootboxOpening&) = default;
};

// The reel's timing and geometry.
inline constexpr double k_lootbox_roll_seconds = 6.0;
inline constexpr float k_lootbox_card_pitch = 98.0f;
inline constexpr float k_lootbox_card_size = 88.0f;

// Where the reel stops inside the won card: a value within ±30.8 points drawn from the
// sub-second nanoseconds of the wall clock (0 before 1970).
float lootbox_reel_offset(std::chrono::system_clock::time_point wall_now);

// A fresh opening of `reward`, not shown yet, its stop offset drawn from `wall_now`.
LootboxOpening start_lootbox_opening(net::LootboxRoll reward, std::chrono::system_clock::time_point wall_now);

// The roll's progress at `now` (toolkit seconds), from 0 to 1; 1 once skipped.
float lootbox_progress(const LootboxOpening& opening, double now);

// The horizontal centre of card `index` when the roll has reached `progress`: the reel's centre
// plus 98 per card, less the eased shift towards the won card (ease 1 − (1 − p)⁴).
float lootbox_card_centre_x(float strip_centre_x, std::size_t index, const LootboxOpening& opening, float progress);

// The reward's prize index names one of its entries.
bool lootbox_prize_valid(const net::LootboxRoll& reward);

// Applies one event: a reward starts a new opening in place of one still held, without a request
// (a finishing request sent now would reach the server after the new reward, and end that one);
// entering the world and the session's end drop the opening without a request. Other events
// change nothing.
void apply_lootbox_event(std::optional<LootboxOpening>& opening, const net::NetEventPayload& event,
                         net::NetClient& client, std::chrono::system_clock::time_point wall_now);

// Carries out the window's answer: when it no longer stays open the finishing request is sent and
// the opening dropped.
void act_on_lootbox_window(bool stays_open, std::optional<LootboxOpening>& opening, net::NetClient& client);

}  // namespace kavra::app
