/*
 * Turns the figures of a house auction into the texts and decisions the bid form shows, without
 * drawing anything. The typed text goes through bid_amount, and its optional result feeds both
 * bid_label and bid_allowed, which test it against the same minimum and bank balance, so label and
 * button agree about an amount. Only fill_bid_text changes state.
 */
#include "app/cyclopedia/house_bids.hpp"

#include <fmt/format.h>

#include <charconv>
#include <string>
#include <system_error>

#include "app/frame/frame_collections.hpp"
#include "app/hud/hud_texts.hpp"

namespace kavra::app::houses {

namespace {

constexpr ImU32 k_grey = 0xff8a8a8a;
constexpr ImU32 k_warning = 0xff7a9ad9;

}  // namespace

// Divisions round down, so 3599 seconds read "59m" and 90000 read "1d 1h".
std::string format_time_left(std::uint64_t seconds) {
  if (seconds == 0) return "Ended";
  if (seconds < 60) return fmt::format("{}s", seconds);
  if (seconds < 3600) return fmt::format("{}m", seconds / 60);
  if (seconds < 86400) return fmt::format("{}h {}m", seconds / 3600, (seconds % 3600) / 60);
  return fmt::format("{}d {}h", seconds / 86400, (seconds % 86400) / 3600);
}

std::optional<std::uint64_t> bid_amount(std::string_view text) {
  const std::string digits = digits_only(text);
  std::uint64_t value = 0;
  // A number past 64 bits comes back as an error instead of wrapping round to a small bid.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc{}) return std::nullopt;
  return value;
}

std::optional<std::string_view> bid_block_reason(const net::HouseList& list, const net::HouseEntry& house,
                                                 std::uint64_t left) {
  if (list.owned_house != 0) return "You already own a house.";
  if (house.you_lead) return "You hold the leading bid.";
  // Leading this very auction is excluded here, since you_lead above answers for it.
  if (list.leading_auction != 0 && list.leading_auction != house.id) return "You already lead another auction.";
  // Zero seconds block only an auction, so a free house stays open to its first bid.
  if (house.status == net::HouseStatus::Auction && left == 0) return "This auction has ended.";
  return std::nullopt;
}

// With a minimum of 1000 and a bank of 5000, 900 warns about the minimum, 6000 warns about the
// bank, and 2000 shows the balance in grey.
BidLabel bid_label(std::optional<std::uint64_t> amount, std::uint64_t min_bid, std::uint64_t bank) {
  const std::string at_least = fmt::format("At least {} gold.", hud::format_thousands(min_bid));
  if (!amount) return {at_least, k_grey};
  if (*amount < min_bid) return {at_least, k_warning};
  if (*amount > bank) return {fmt::format("Your bank has {} gold.", hud::format_thousands(bank)), k_warning};
  return {fmt::format("Bank: {} gold.", hud::format_thousands(bank)), k_grey};
}

bool bid_allowed(std::optional<std::string_view> reason, std::optional<std::uint64_t> amount, std::uint64_t min_bid,
                 std::uint64_t bank) {
  return !reason && amount && min_bid <= *amount && *amount <= bank;
}

std::uint8_t preview_floor_of(const CyclopediaState& state, const net::HouseEntry& house) {
  if (state.preview_floor && state.preview_floor->first == house.id) return state.preview_floor->second;
  if (house.lowest_floor <= house.start_floor && house.start_floor <= house.highest_floor) return house.start_floor;
  return house.lowest_floor;
}

void fill_bid_text(CyclopediaState& state, const net::HouseEntry& house) {
  // While the id matches, the text is left alone; otherwise each frame would overwrite what the
  // player types.
  if (state.bid_house == house.id) return;
  state.bid_house = house.id;
  state.bid_text = std::to_string(house.minimum_bid);
}

std::string rent_text(const net::HouseList& list, const net::HouseEntry& house) {
  if (!list.rent_charged || house.rent == 0) return "None";
  return fmt::format("{} gold", hud::format_thousands(house.rent));
}

}  // namespace kavra::app::houses
