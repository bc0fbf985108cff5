/*
 * Builds market records by value, with fixed defaults, so a test spells out just the values it
 * checks. Items go into item offers, and both kinds of offer can be listed inside the data record
 * as the player's own.
 */
#pragma once
// Small market records for the market's tests.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/commerce.hpp"

namespace kavra::app::market_fixture {

// The default id 3264 is the one the GL test registers its picture under, and `item_offer` relies
// on it too.
inline net::MarketItem item(std::string name, std::uint16_t count, std::uint8_t category = 0,
                            std::uint16_t item_id = 3264, std::uint8_t rarity = 0) {
  return net::MarketItem{std::move(name), "", "", item_id, count, rarity, category};
}

inline net::MarketOffer item_offer(std::uint32_t id, std::string name, std::uint16_t count, std::uint64_t price,
                                   std::uint8_t category = 0) {
  net::MarketOffer offer;
  offer.offer_id = id;
  offer.item = item(std::move(name), count, category);
  offer.price = price;
  offer.seller = "Arel";
  offer.expires_at = 4'000'000'000u;
  return offer;
}

// `item` stays default-constructed; the expiry is in Unix seconds, far ahead, and still fits 32
// bits.
inline net::MarketOffer coin_offer(std::uint32_t id, std::uint32_t coins, std::uint64_t price) {
  net::MarketOffer offer;
  offer.offer_id = id;
  offer.coins = coins;
  offer.price = price;
  offer.seller = "Arel";
  offer.expires_at = 4'000'000'000u;
  return offer;
}

inline net::MarketData data(std::uint64_t bank, std::vector<net::MarketItem> depot = {},
                            std::vector<net::MarketOffer> mine = {}) {
  net::MarketData data;
  data.depot_town = "Veldra";
  data.depot_items = std::move(depot);
  data.offers = std::move(mine);
  data.bank_balance = bank;
  data.coin_balance = 2500;
  data.offer_limit = 10;
  return data;
}

}  // namespace kavra::app::market_fixture
