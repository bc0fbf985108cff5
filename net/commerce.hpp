#pragma once
// The market, the store, coin transfers and coin purchases: the records of their server messages and
// the encoders of their client messages (0xFD market, 0xF8 store purchase, 0xF7 send coins, 0xF1 Pix).

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/wire.hpp"

namespace kavra::net {

// [SECTION] Records of the server messages

struct MarketItem {
  std::string name;
  std::string second_text;
  std::string third_text;
  std::uint16_t item_id = 0;
  std::uint16_t amount = 0;
  std::uint8_t rarity = 0;    // 1 to 5 coloured, 0 none
  std::uint8_t category = 0;  // market category index
  friend bool operator==(const MarketItem&, const MarketItem&) = default;
};

struct MarketOffer {
  std::uint32_t offer_id = 0;
  std::optional<MarketItem> item;  // absent for a coin offer
  std::uint32_t coins = 0;         // coins offered, for a coin offer
  std::uint64_t price = 0;         // gold per unit
  std::string seller;
  std::uint32_t expires_at = 0;  // Unix seconds
  bool own = false;
  friend bool operator==(const MarketOffer&, const MarketOffer&) = default;
};

struct MarketData {
  std::string depot_town;
  std::vector<MarketItem> depot_items;
  std::vector<MarketOffer> offers;
  std::uint64_t bank_balance = 0;
  std::uint32_t coin_balance = 0;
  std::uint8_t active_offers = 0;
  std::uint8_t offer_limit = 0;  // 0: no limit
  friend bool operator==(const MarketData&, const MarketData&) = default;
};

struct StoreOffer {
  std::string category;
  std::string name;
  std::string description;
  std::uint32_t price = 0;  // coins
  std::uint16_t offer_id = 0;
  std::uint16_t icon_item_id = 0;
  std::uint8_t kind = 0;  // 0 to 3; kind 2 needs a new character name when bought
  friend bool operator==(const StoreOffer&, const StoreOffer&) = default;
};

struct StoreOffers {
  std::vector<StoreOffer> offers;
  std::uint32_t vip_until = 0;  // Unix seconds, 0 for none
  friend bool operator==(const StoreOffers&, const StoreOffers&) = default;
};

// The store's status and, in the same shape, the result of a coin transfer.
struct StoreStatus {
  std::string text;
  bool success = false;
  friend bool operator==(const StoreStatus&, const StoreStatus&) = default;
};

struct CoinPackage {
  std::uint32_t coins = 0;
  std::uint32_t price = 0;  // hundredths of the currency unit
  std::uint16_t package_id = 0;
  friend bool operator==(const CoinPackage&, const CoinPackage&) = default;
};

enum class PixState : std::uint8_t {
  Generating = 0,
  AwaitingPayment = 1,
  Confirmed = 2,
  Expired = 3,
  Cancelled = 4,
  Failed = 5,
  Closed = 6,
};

struct PixPayment {
  std::string code;
  std::string message;
  std::uint32_t payment_id = 0;
  std::uint32_t coins = 0;
  std::uint32_t price = 0;       // hundredths of the currency unit
  std::uint32_t expires_at = 0;  // Unix seconds
  PixState state = PixState::Generating;
  friend bool operator==(const PixPayment&, const PixPayment&) = default;
};

// [SECTION] Market requests (client message 0xFD)

// Each alternative knows its own sub-command; they are not numbered in declaration order.
namespace market_request {
struct Refresh {
  static constexpr std::uint8_t kSubCommand = 0;
};
struct CreateItemOffer {
  static constexpr std::uint8_t kSubCommand = 1;
  std::uint16_t depot_index = 0;  // position of the item in the depot list
  std::uint16_t item_id = 0;
  std::uint16_t amount = 0;
  std::uint64_t price = 0;  // per unit
  std::uint8_t duration_days = 7;
  bool anonymous = false;
};
struct Buy {
  static constexpr std::uint8_t kSubCommand = 2;
  std::uint32_t offer_id = 0;
  std::uint32_t amount = 0;
};
struct CancelOffer {
  static constexpr std::uint8_t kSubCommand = 3;
  std::uint32_t offer_id = 0;
};
struct Close {
  static constexpr std::uint8_t kSubCommand = 4;
};
struct CreateCoinOffer {
  static constexpr std::uint8_t kSubCommand = 5;
  std::uint32_t coins = 0;
  std::uint64_t price = 0;  // per coin
  std::uint8_t duration_days = 7;
  bool anonymous = false;
};
}  // namespace market_request

using MarketRequest = std::variant<market_request::Refresh, market_request::CreateItemOffer, market_request::Buy,
                                   market_request::CancelOffer, market_request::Close, market_request::CreateCoinOffer>;

// The request kinds of the Pix panel (the kind field of the Pix request).
enum class PixRequestKind : std::uint16_t { ListPackages = 0, Buy = 1, Cancel = 2 };

// [SECTION] Encoders (opcode first)

Bytes encode_market_request(const MarketRequest& request);
// 0xF8, the offer id, then the text (the new character name for a kind 2 offer, else empty).
std::expected<Bytes, std::string> encode_store_buy(std::uint16_t offer_id, std::string_view text);
// 0xF7, the recipient's name, the coins.
std::expected<Bytes, std::string> encode_send_coins(std::string_view recipient, std::uint32_t coins);
// 0xF1 0x00 (list), 0xF1 0x01 + package id (buy); any other kind is sent as 0xF1 0x02 (cancel).
Bytes encode_pix_request(std::uint16_t kind, std::uint16_t package_id);

}  // namespace kavra::net
