#pragma once
// How the market window, its Sell tab and its buy confirmation present an offer: the seller's
// text and colour, the amount text of a purchase, and the item's icon tile. No state; the icon is
// painted on the UI thread inside the UI pass.

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/commerce.hpp"
#include "ui/icon_texture.hpp"
#include "ui/widgets.hpp"

namespace kavra::app {

struct SellerLabel {
  std::string text;
  std::uint32_t argb = 0;  // 0xAARRGGBB
  friend bool operator==(const SellerLabel&, const SellerLabel&) = default;
};

// "You" for the player's own offer (whatever the seller field holds), else the seller's name, else
// "Anonymous".
SellerLabel seller_label(const net::MarketOffer& offer);

// The amount of a purchase: "5 of 1,000 Pelmora Coins", "1,000 Pelmora Coins", "3 of 20x <name>",
// "20x <name>". The "<amount> of " prefix only when fewer than the offer's total are bought.
std::string offer_amount_text(const net::MarketOffer& offer, std::uint64_t amount);

// The caller's item picture look-up: an item id's picture, or none when it has no picture yet.
using ItemIconLookup = std::function<std::optional<ui::IconTexture>(std::uint16_t item_id)>;

// A dark tile (0xff161616, corners 4) with the item's rarity frame and, when the look-up knows
// it, the item's picture in a centred square of the smallest of the tile's width, height and 40.
void draw_market_item_icon(ImDrawList& painter, const ui::WidgetRect& rect, const net::MarketItem& item,
                           const ItemIconLookup& lookup);

}  // namespace kavra::app
