/*
 * Turns one market offer into what the player sees: a coloured seller label, an amount text and an
 * icon tile. The functions keep nothing between calls and take all they need as arguments, so none
 * depends on another having run first.
 */
#include "app/commerce/offer_labels.hpp"

#include <algorithm>

#include "app/hud/hud_texts.hpp"
#include "app/hud/item_slot.hpp"
#include "ui/imgui_renderer.hpp"

namespace kavra::app {

namespace {

constexpr std::uint32_t kOwnSeller = 0xffe8d9a0;
constexpr std::uint32_t kSeller = 0xff9ec49a;
constexpr std::uint32_t kAnonymous = 0xff777777;
constexpr std::uint32_t kTile = 0xff161616;
constexpr float kLargestPicture = 40.0f;

}  // namespace

SellerLabel seller_label(const net::MarketOffer& offer) {
  if (offer.own) return SellerLabel{"You", kOwnSeller};
  if (!offer.seller.empty()) return SellerLabel{offer.seller, kSeller};
  return SellerLabel{"Anonymous", kAnonymous};
}

std::string offer_amount_text(const net::MarketOffer& offer, std::uint64_t amount) {
  // The item, when present, decides the total and `coins` is not read. An amount at or above the
  // total drops the prefix, so 25 asked of a stack of 20 reads as "20x" and the name.
  const std::uint64_t total = offer.item ? offer.item->amount : offer.coins;
  std::string text = amount < total ? hud::format_thousands(amount) + " of " : std::string();
  text += hud::format_thousands(total);
  if (offer.item) {
    text += "x ";
    text += offer.item->name;
  } else {
    text += " Pelmora Coins";
  }
  return text;
}

void draw_market_item_icon(ImDrawList& painter, const ui::WidgetRect& rect, const net::MarketItem& item,
                           const ItemIconLookup& lookup) {
  const ImVec2 min(rect.min_x, rect.min_y);
  const ImVec2 max(rect.max_x, rect.max_y);
  painter.AddRectFilled(min, max, ui::imgui_color(kTile), 4.0f);
  hud::draw_rarity_frame(painter, min, max, item.rarity);
  // Calling an empty std::function throws, hence the test; the tile and its frame are already
  // painted by then.
  if (!lookup) return;
  const std::optional<ui::IconTexture> picture = lookup(item.item_id);
  if (!picture) return;
  // A 32 by 48 tile gives a side of 32, with 8 left free above and below.
  const float side = std::min({rect.max_x - rect.min_x, rect.max_y - rect.min_y, kLargestPicture});
  const ImVec2 centre((rect.min_x + rect.max_x) * 0.5f, (rect.min_y + rect.max_y) * 0.5f);
  painter.AddImage(picture->texture_id, ImVec2(centre.x - side * 0.5f, centre.y - side * 0.5f),
                   ImVec2(centre.x + side * 0.5f, centre.y + side * 0.5f), ImVec2(picture->uv[0], picture->uv[1]),
                   ImVec2(picture->uv[2], picture->uv[3]));
}

}  // namespace kavra::app
