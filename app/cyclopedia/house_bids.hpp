#pragma once
// What the Houses tab's detail pane decides apart from drawing: an auction's time left as text,
// the amount typed into the bid box, what keeps the player from bidding, the label under the box,
// whether the bid button is on, and the floor the preview shows. Plain functions; UI thread.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/cyclopedia/cyclopedia_state.hpp"

namespace kavra::app::houses {

// "Ended", "{s}s", "{m}m", "{h}h {m}m" or "{d}d {h}h", by the largest unit reached.
std::string format_time_left(std::uint64_t seconds);

// The ASCII digits of the text read as a decimal number; nothing without digits or above 64 bits.
std::optional<std::uint64_t> bid_amount(std::string_view text);

// The first reason that blocks bidding on `house` with `left` seconds to go, or nothing.
std::optional<std::string_view> bid_block_reason(const net::HouseList& list, const net::HouseEntry& house,
                                                 std::uint64_t left);

// The label under the bid box; its colour has red in the lowest byte.
struct BidLabel {
  std::string text;
  ImU32 colour = 0;
  friend bool operator==(const BidLabel&, const BidLabel&) = default;
};
BidLabel bid_label(std::optional<std::uint64_t> amount, std::uint64_t min_bid, std::uint64_t bank);

// The bid button is on: nothing blocks and min_bid <= amount <= bank.
bool bid_allowed(std::optional<std::string_view> reason, std::optional<std::uint64_t> amount, std::uint64_t min_bid,
                 std::uint64_t bank);

// The floor the preview shows for `house`: the player's choice for it, else its entry floor when
// within its floors, else its lowest floor.
std::uint8_t preview_floor_of(const CyclopediaState& state, const net::HouseEntry& house);

// Fills the bid box with the house's minimum bid the first time the pane shows it after a new
// list or another selection.
void fill_bid_text(CyclopediaState& state, const net::HouseEntry& house);

// "Rent": "None" without rent, else "{rent} gold".
std::string rent_text(const net::HouseList& list, const net::HouseEntry& house);

}  // namespace kavra::app::houses
