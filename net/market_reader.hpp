#pragma once
// Readers of the commerce server messages: market data (0xE4) and offers (0xE5), store offers
// (0xE9) and status (0xEA), the coin-transfer result (0xDB), the coin packages (0xF1) and the state
// of a Pix payment (0xF2).
//
// Each reader takes the message reader positioned just after the opcode byte and returns the
// finished event, or nothing when the payload is cut short (or, for the market, holds an offer of
// an unknown kind); it never returns a partial record. The bytes it consumed stay consumed: after a
// failure the caller drops the rest of the message. The events carry no session generation yet; the
// dispatcher stamps it. Warnings go to the target "kavra_net::cyclopedia".

#include <optional>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// 0xE4: balances, offer counts, the depot town, the depot items, then the whole 0xE5 body
// -> ev::MarketData. Nothing when the offers part fails.
std::optional<NetEvent> parse_market_data(MessageReader& reader);
// 0xE5: u16 count, then that many offers -> ev::MarketOffers. An offer of a kind other than 0
// (item) or 1 (coins) logs "market offer <id>: unknown kind <kind>" and yields nothing.
std::optional<NetEvent> parse_market_offers(MessageReader& reader);
// 0xE9: VIP end time, byte count, then that many offers -> ev::StoreOffers. Kinds 4 and above read
// as 0.
std::optional<NetEvent> parse_store_offers(MessageReader& reader);
// 0xEA: success byte and text -> ev::StoreStatus.
std::optional<NetEvent> parse_store_status(MessageReader& reader);
// 0xDB: success byte and text -> ev::SendCoinsResult.
std::optional<NetEvent> parse_send_coins_result(MessageReader& reader);
// 0xF1: byte count, then that many coin packages -> ev::CoinPackages.
std::optional<NetEvent> parse_coin_packages(MessageReader& reader);
// 0xF2: one Pix payment -> ev::PixPayment. A state byte above 6 logs "pix payment <id>: unknown
// state <state>" and is delivered as Failed with an empty message, so the store shows its own
// failure text.
std::optional<NetEvent> parse_pix_payment(MessageReader& reader);

}  // namespace kavra::net
