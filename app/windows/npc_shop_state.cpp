/*
 * Keeps the list of NPC windows and works out what their trade panels show and send. Windows are
 * looked up by NPC name, and an update for a name without a window is dropped. A trade starts as a
 * row built from the offers for one tab, becomes a pending trade with copies of the row's values,
 * and is logged and sent once confirmed. The other functions make the texts: questions, labels,
 * window titles with stable ids, and the chat line.
 */
#include "app/windows/npc_shop_state.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "core/text.hpp"
#include "net/client.hpp"
#include "net/encode.hpp"

namespace kavra::app::windows {

namespace {

// The code points of valid UTF-8 (to_lower's output always is), one at a time.
char32_t next_code_point(std::string_view text, std::size_t& at) {
  // A plain char may be signed, which would make every lead byte from 0x80 up negative and fail
  // the comparisons below.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 1;
  char32_t c = lead;
  if (lead >= 0xF0) {
    length = 4;
    c = lead & 0x07u;
  } else if (lead >= 0xE0) {
    length = 3;
    c = lead & 0x0Fu;
  } else if (lead >= 0xC0) {
    length = 2;
    c = lead & 0x1Fu;
  }
  // A sequence cut off by the end of the text is read only as far as it goes.
  length = std::min(length, text.size() - at);
  // Each further byte adds its low six bits: for C3 A9 the lead leaves 3, and (3 << 6) | 0x29
  // gives 0xE9.
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(at + i) & 0x3Fu);
  at += length;
  return c;
}

// The words are views into the argument, which must outlive them. Leading, trailing and repeated
// blanks yield no empty words.
std::vector<std::string_view> search_words(std::string_view lowered) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t at = 0;
  while (at < lowered.size()) {
    const std::size_t here = at;
    // Reading the code point moves `at` past it while `here` stays at its first byte, so a word
    // ends before the blank and the next starts after it, even when the blank takes several bytes.
    if (core::is_white_space(next_code_point(lowered, at))) {
      if (here > start) words.push_back(lowered.substr(start, here - start));
      start = at;
    }
  }
  if (lowered.size() > start) words.push_back(lowered.substr(start));
  return words;
}

std::uint32_t depot_count_of(const NpcShop& shop, const NpcShopItem& item) {
  if (!shop.depot) return 0;
  // Both id and subtype must match, so variants of one item are counted apart.
  const auto entry = std::ranges::find_if(
      shop.depot->entries, [&](const DepotEntry& e) { return e.item_id == item.item_id && e.subtype == item.subtype; });
  return entry == shop.depot->entries.end() ? 0 : entry->count;
}

std::string_view trade_verb(ShopMode mode) {
  switch (mode) {
    case ShopMode::Buy:
      return "buy";
    case ShopMode::Sell:
      return "sell";
    case ShopMode::Depot:
      return "sell from depot";
  }
  return "sell";
}

// FNV-1a, so that a window keeps its id (and the toolkit's remembered place) from run to run.
std::uint64_t name_hash(std::string_view name) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : name) {
    // Without the cast a negative char would be sign-extended and flip the upper bits of the hash
    // too.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] List operations
// ---------------------------------------------------------------------------------------------

NpcWindow* find_npc_window(std::vector<NpcWindow>& windows, std::string_view name) {
  // The pointer leads into the vector, so it must not be kept across an insertion or removal.
  const auto found = std::ranges::find(windows, name, &NpcWindow::npc_name);
  return found == windows.end() ? nullptr : &*found;
}

void open_npc_window(std::vector<NpcWindow>& windows, std::string_view name) {
  if (NpcWindow* window = find_npc_window(windows, name)) {
    window->open = true;
    window->focus_requested = true;
    return;
  }
  // A new window needs no flags set here, as its defaults are already open and asking for focus.
  NpcWindow window;
  window.npc_name = std::string(name);
  windows.push_back(std::move(window));
}

void append_npc_line(std::vector<NpcWindow>& windows, std::string_view name, std::string text) {
  if (NpcWindow* window = find_npc_window(windows, name)) window->lines.push_back(std::move(text));
}

void apply_npc_shop_opened(std::vector<NpcWindow>& windows, std::string_view name, std::vector<NpcShopItem> items,
                           std::uint32_t gold) {
  NpcWindow* window = find_npc_window(windows, name);
  if (window == nullptr) return;
  // The new panel starts without a pending trade, depot data or amounts, since those belonged to
  // the old offers.
  NpcShop shop;
  shop.items = std::move(items);
  shop.gold = gold;
  if (window->shop) {
    shop.search = std::move(window->shop->search);
    shop.mode = window->shop->mode;
  }
  window->shop = std::move(shop);
}

void apply_npc_shop_closed(std::vector<NpcWindow>& windows, std::string_view name) {
  if (NpcWindow* window = find_npc_window(windows, name)) window->shop.reset();
}

void apply_npc_depot_items(std::vector<NpcWindow>& windows, std::string_view name, std::optional<DepotStock> depot) {
  NpcWindow* window = find_npc_window(windows, name);
  if (window == nullptr || !window->shop) return;
  NpcShop& shop = *window->shop;
  // A pending purchase or ordinary sale survives the loss of the depot data, and a depot sale
  // survives its replacement by newer data.
  if (!depot && shop.pending && shop.pending->mode == ShopMode::Depot) shop.pending.reset();
  shop.depot = std::move(depot);
}

bool is_npc_shop_message(std::string_view text) {
  // Only the two ends are compared, so the item and price between them are not checked; the
  // refusals below must match in full.
  if ((text.starts_with("Bought ") || text.starts_with("Sold ")) && text.ends_with(" gold.")) return true;
  constexpr std::array<std::string_view, 5> k_refusals = {
      "You don't have so many.", "You don't have enough money.", "You do not have this object.",
      "You do not have enough capacity.", "You do not have enough capacity for all items."};
  return std::ranges::find(k_refusals, text) != k_refusals.end();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Trade panel rules
// ---------------------------------------------------------------------------------------------

ShopMode shown_mode(const NpcShop& shop) {
  // The stored tab is not changed, so Depot shows again as soon as depot data arrives.
  return shop.mode == ShopMode::Depot && !shop.depot ? ShopMode::Sell : shop.mode;
}

bool matches_search(std::string_view name, std::string_view search) {
  // Kept in a named variable because the words point into it. Their order does not matter: "coin
  // gold" finds "Gold Coin". A blank search has no words and so matches every name.
  const std::string lowered_search = core::to_lower(search);
  const std::string lowered_name = core::to_lower(name);
  return std::ranges::all_of(search_words(lowered_search),
                             [&](std::string_view word) { return lowered_name.find(word) != std::string::npos; });
}

std::vector<ShopRow> shop_rows(const NpcShop& shop, ShopMode mode) {
  std::vector<ShopRow> rows;
  for (std::size_t i = 0; i < shop.items.size(); ++i) {
    const NpcShopItem& item = shop.items[i];
    // A row refers to its offer by index, so it is valid only as long as the shop's items stay the
    // same.
    ShopRow row{i, mode == ShopMode::Buy ? item.buy_price : item.sell_price, 0};
    if (mode == ShopMode::Depot) row.depot_count = depot_count_of(shop, item);
    if (row.price == 0 || (mode == ShopMode::Depot && row.depot_count == 0)) continue;
    if (!matches_search(item.name, shop.search)) continue;
    rows.push_back(row);
  }
  return rows;
}

std::uint32_t amount_limit(ShopMode mode, const ShopRow& row) {
  return mode == ShopMode::Depot ? std::min(row.depot_count, k_max_trade_amount) : k_max_trade_amount;
}

std::uint32_t& row_amount(NpcShop& shop, ShopMode mode, const ShopRow& row) {
  // An amount already stored is kept, and lowering it is lasting: 500 chosen under Buy becomes 30
  // once a depot row with 30 items is drawn, and is still 30 back under Buy.
  std::uint32_t& amount = shop.amounts.try_emplace(shop.items[row.item].item_id, 1u).first->second;
  amount = std::min(amount, amount_limit(mode, row));
  return amount;
}

std::uint64_t row_total(std::uint32_t price, std::uint32_t amount) {
  // Widened before multiplying: 1,000,000 × 10,000 is 10,000,000,000, which 32 bits cannot hold.
  return std::uint64_t{price} * std::uint64_t{amount};
}

PendingShopTrade pending_trade(const NpcShop& shop, ShopMode mode, const ShopRow& row, std::uint32_t amount) {
  // The values are copied out of the offer, so the pending trade does not depend on the row. The
  // cap of 10,000 also makes the amount fit its 16 bits.
  const NpcShopItem& item = shop.items[row.item];
  return PendingShopTrade{item.name,    row_total(row.price, amount),
                          item.item_id, static_cast<std::uint16_t>(std::min(amount, k_max_trade_amount)),
                          mode,         item.subtype};
}

std::string confirmation_question(const PendingShopTrade& trade) {
  if (trade.mode == ShopMode::Depot) {
    return fmt::format("Are you sure you want to sell {}x {} from your depots for {} gold? The gold goes to your bank.",
                       trade.amount, trade.item_name, trade.total);
  }
  return fmt::format("Are you sure you want to {} {}x {} for {} gold?", trade_verb(trade.mode), trade.amount,
                     trade.item_name, trade.total);
}

std::string confirmed_line(const PendingShopTrade& trade) {
  return fmt::format("You: {} {} {}", trade_verb(trade.mode), trade.amount, trade.item_name);
}

void confirm_trade(NpcWindow& window, const PendingShopTrade& trade, net::NetClient& client) {
  // Only the log is changed in the window; a trade pending in its shop stays there until the
  // caller clears it.
  window.lines.push_back(confirmed_line(trade));
  switch (trade.mode) {
    case ShopMode::Buy:
      client.npc_buy(trade.item_id, trade.subtype, trade.amount, false, false);
      break;
    case ShopMode::Sell:
      client.npc_sell(trade.item_id, trade.subtype, trade.amount, false);
      break;
    case ShopMode::Depot:
      client.npc_sell_from_depot(trade.item_id, trade.subtype, trade.amount);
      break;
  }
}

std::string money_label(const NpcShop& shop, ShopMode mode) {
  // Without depot data there is no bank balance to show, so the label falls back to the gold.
  if (mode == ShopMode::Depot && shop.depot) return fmt::format("Bank: {}", shop.depot->bank);
  return fmt::format("Gold: {}", shop.gold);
}

std::string npc_window_title(std::string_view name) {
  std::string title;
  title.reserve(name.size() + 32);
  for (const char c : name) {
    // The toolkit reads "##" in a title as the start of the id; a blank between two "#" keeps
    // every one of them visible and out of the id.
    if (c == '#' && !title.empty() && title.back() == '#') title.push_back(' ');
    title.push_back(c);
  }
  // The same care at the end of the name: "a#" directly before "###" would be shown as "a", as the
  // label stops at the first "##".
  if (!title.empty() && title.back() == '#') title.push_back(' ');
  // The toolkit takes the id from "###" onward, so it rests on the key alone: "a##b" is shown as
  // "a# #b" but keeps the id of its real name.
  return fmt::format("{}###npc_window_{}", title, npc_window_key(name));
}

std::string npc_window_key(std::string_view name) { return fmt::format("{:016x}", name_hash(name)); }

std::size_t npc_line_limit() { return net::say_text_budget(net::SpeakType::Say, {}); }

std::optional<std::string> chat_line_to_send(std::string_view input) {
  const std::string_view trimmed = core::trim(input);
  // The length is counted in bytes after trimming, so blanks around the text do not use up the
  // limit.
  if (trimmed.empty() || trimmed.size() > npc_line_limit()) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace kavra::app::windows
