/*
 * Decodes the commerce payloads into events, with each parser filling a local event through a
 * chain of `&&` reads. The chain runs left to right and stops at the first read that fails, so its
 * order is the wire layout and a field moved in it would shift all that follow. The record readers
 * in the unnamed namespace handle one entry each, and `list` gets them together with the count's
 * width and an entry's least size. The event is moved out only once the last read has succeeded.
 */
#include "net/market_reader.hpp"

#include <utility>
#include <vector>

#include "core/log.hpp"
#include "net/cyclopedia_fields.hpp"

// Index:
//   [SECTION] Records
//   [SECTION] Market
//   [SECTION] Store and coins

namespace kavra::net {

using family::event_of;
using family::field;
using family::list;

namespace {

constexpr std::string_view kMarketTarget = "kavra_net::cyclopedia";

// ---------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------

// The fewest bytes each entry takes on the wire; they bound how much room a count may reserve.
constexpr std::size_t kMarketItemMin = 2 + 2 + 1 + 2 + 2 + 1 + 2;
// A coin offer is the shorter kind, at 24 bytes. An item offer swaps the 4 coin bytes for at least
// 12 of item, which makes 32, and that figure would be too high for a list of coin offers.
constexpr std::size_t kMarketOfferMin = 4 + 1 + 4 + 8 + 2 + 4 + 1;  // a coin offer
// A text counts as 2 bytes, its length alone, since it may be empty; the sum is 15.
constexpr std::size_t kStoreOfferMin = 2 + 2 + 2 + 2 + 4 + 2 + 1;
constexpr std::size_t kCoinPackageMin = 2 + 4 + 4;

constexpr std::uint8_t kOfferKindItem = 0;
constexpr std::uint8_t kOfferKindCoins = 1;
constexpr std::uint8_t kHighestStoreKind = 3;
// `Closed` has the value 6. A state added after it in the enum needs this constant moved too, or
// its byte would still be taken for an unknown one.
constexpr std::uint8_t kHighestPixState = static_cast<std::uint8_t>(PixState::Closed);

bool read_market_item(MessageReader& r, MarketItem& item) {
  return field(r, item.item_id) && field(r, item.amount) && field(r, item.rarity) && field(r, item.name) &&
         field(r, item.second_text) && field(r, item.category) && field(r, item.third_text);
}

// The kind byte decides what comes between it and the price: a whole item record or a coin amount.
bool read_market_offer(MessageReader& r, MarketOffer& offer) {
  std::uint8_t kind = 0;
  if (!(field(r, offer.offer_id) && field(r, kind))) return false;
  if (kind == kOfferKindItem) {
    // `emplace` creates the item and hands it to the reader to fill, so `offer.item` is touched
    // for this kind only.
    if (!read_market_item(r, offer.item.emplace())) return false;
  } else if (kind == kOfferKindCoins) {
    if (!field(r, offer.coins)) return false;
  } else {
    // The length of an unknown kind's body can't be told, so neither the price nor the next offer
    // could be found. Failing here makes the whole message fail.
    log::warn(kMarketTarget, "market offer {}: unknown kind {}", offer.offer_id, kind);
    return false;
  }
  return field(r, offer.price) && field(r, offer.seller) && field(r, offer.expires_at) && field(r, offer.own);
}

// Both market messages read their offers through this, so a change to the layout reaches 0xE4 and
// 0xE5 alike.
bool read_offer_list(MessageReader& r, std::vector<MarketOffer>& offers) {
  return list<std::uint16_t>(r, offers, kMarketOfferMin, read_market_offer);
}

bool read_store_offer(MessageReader& r, StoreOffer& offer) {
  if (!(field(r, offer.offer_id) && field(r, offer.category) && field(r, offer.name) && field(r, offer.description) &&
        field(r, offer.price) && field(r, offer.icon_item_id) && field(r, offer.kind))) {
    return false;
  }
  // Unlike a market kind, this one doesn't change the layout and is the last field read, so an
  // unknown value can be replaced without losing the place of the next offer: 3 stays 3, 4 becomes
  // 0.
  if (offer.kind > kHighestStoreKind) offer.kind = 0;
  return true;
}

bool read_coin_package(MessageReader& r, CoinPackage& p) {
  return field(r, p.package_id) && field(r, p.coins) && field(r, p.price);
}

// Shared by the store status and the coin-transfer result, whose payloads have the same layout.
bool read_store_status(MessageReader& r, StoreStatus& s) { return field(r, s.success) && field(r, s.text); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Market
// ---------------------------------------------------------------------------------------------

std::optional<NetEvent> parse_market_data(MessageReader& reader) {
  ev::MarketData out;
  MarketData& d = out.data;
  if (!(field(reader, d.bank_balance) && field(reader, d.coin_balance) && field(reader, d.active_offers) &&
        field(reader, d.offer_limit) && field(reader, d.depot_town) &&
        list<std::uint16_t>(reader, d.depot_items, kMarketItemMin, read_market_item) &&
        read_offer_list(reader, d.offers))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_market_offers(MessageReader& reader) {
  ev::MarketOffers out;
  if (!read_offer_list(reader, out.offers)) return std::nullopt;
  return event_of(std::move(out));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Store and coins
// ---------------------------------------------------------------------------------------------

std::optional<NetEvent> parse_store_offers(MessageReader& reader) {
  ev::StoreOffers out;
  StoreOffers& s = out.offers;
  // The count is one byte here, so a message holds at most 255 offers, where the market lists
  // count in two bytes.
  if (!(field(reader, s.vip_until) && list<std::uint8_t>(reader, s.offers, kStoreOfferMin, read_store_offer))) {
    return std::nullopt;
  }
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_store_status(MessageReader& reader) {
  ev::StoreStatus out;
  if (!read_store_status(reader, out.status)) return std::nullopt;
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_send_coins_result(MessageReader& reader) {
  ev::SendCoinsResult out;
  if (!read_store_status(reader, out.status)) return std::nullopt;
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_coin_packages(MessageReader& reader) {
  ev::CoinPackages out;
  // A package has no texts, so its minimum of 10 bytes is also its full size.
  if (!list<std::uint8_t>(reader, out.packages, kCoinPackageMin, read_coin_package)) return std::nullopt;
  return event_of(std::move(out));
}

std::optional<NetEvent> parse_pix_payment(MessageReader& reader) {
  ev::PixPayment out;
  PixPayment& p = out.payment;
  // The state is read into a plain byte first, so that an unknown value never gets into the enum.
  std::uint8_t state = 0;
  if (!(field(reader, p.payment_id) && field(reader, state) && field(reader, p.coins) && field(reader, p.price) &&
        field(reader, p.expires_at) && field(reader, p.code) && field(reader, p.message))) {
    return std::nullopt;
  }
  // Judged only after every field has been read: the payload is then fully consumed, and a
  // truncated one yields nothing instead of a failed payment.
  if (state > kHighestPixState) {
    log::warn(kMarketTarget, "pix payment {}: unknown state {}", p.payment_id, state);
    // An unknown state is a failed payment; the store then shows its own failure text.
    p.state = PixState::Failed;
    // The server's text was already read into `message`, so it has to be emptied here.
    p.message.clear();
  } else {
    p.state = static_cast<PixState>(state);
  }
  return event_of(std::move(out));
}

}  // namespace kavra::net
