#pragma once
// The NPC windows as plain data: one window per NPC the player talks to, with its conversation
// log, its chat line and, while that NPC runs a shop, the trade panel's state. The operations the
// frame performs on the list and the rules of the trade panel (which offers a tab shows, the search
// filter, the amount limits, the confirmation texts) are plain functions, tested without the
// toolkit; app/windows/npc_shop_window.hpp draws them.
//
// Sections:
//   [SECTION] Records
//   [SECTION] List operations
//   [SECTION] Trade panel rules

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/events.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app::windows {

// ---------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------

// One offer of the shop, in the server's order: what the NPC asks (buy price, 0 = not sold) and
// what it pays (sell price, 0 = not bought).
using NpcShopItem = net::NpcShopItem;
// How many of an item (id and subtype) lie in the player's depots.
using DepotEntry = net::DepotItem;

enum class ShopMode : std::uint8_t { Buy = 0, Sell = 1, Depot = 2 };

// The depot contents for selling straight from the depots, and the bank balance in gold.
struct DepotStock {
  std::vector<DepotEntry> entries;
  std::uint64_t bank = 0;
  friend bool operator==(const DepotStock&, const DepotStock&) = default;
};

// The purchase or sale waiting for "Yes" or "No".
struct PendingShopTrade {
  std::string item_name;
  std::uint64_t total = 0;
  std::uint16_t item_id = 0;
  std::uint16_t amount = 0;
  ShopMode mode = ShopMode::Buy;
  std::uint8_t subtype = 0;
  friend bool operator==(const PendingShopTrade&, const PendingShopTrade&) = default;
};

struct NpcShop {
  std::vector<NpcShopItem> items;
  std::string search;
  std::optional<PendingShopTrade> pending;
  std::optional<DepotStock> depot;
  // One amount per item id, whatever the subtype; made with 1 when a row of the item is first drawn.
  std::map<std::uint16_t, std::uint32_t> amounts;
  std::uint32_t gold = 0;
  ShopMode mode = ShopMode::Buy;
  friend bool operator==(const NpcShop&, const NpcShop&) = default;
};

struct NpcWindow {
  // The key of every operation (exact, case-sensitive) and the window's title.
  std::string npc_name;
  std::vector<std::string> lines;
  std::string input;
  std::optional<NpcShop> shop;
  bool open = true;
  // The chat line takes the keyboard focus and the window is centred while this is set.
  bool focus_requested = true;
  friend bool operator==(const NpcWindow&, const NpcWindow&) = default;
};

// ---------------------------------------------------------------------------------------------
// [SECTION] List operations
// ---------------------------------------------------------------------------------------------

// The first window of that NPC, or null.
NpcWindow* find_npc_window(std::vector<NpcWindow>& windows, std::string_view name);

// Brings the NPC's window back (open and focus set again) or appends a new one.
void open_npc_window(std::vector<NpcWindow>& windows, std::string_view name);

// Appends a line to the log of the NPC's window; nothing without one.
void append_npc_line(std::vector<NpcWindow>& windows, std::string_view name, std::string text);

// A new trade panel for the NPC's window; its search text and tab carry over from the panel it
// replaces. Nothing without a window.
void apply_npc_shop_opened(std::vector<NpcWindow>& windows, std::string_view name, std::vector<NpcShopItem> items,
                           std::uint32_t gold);
// The window loses its trade panel and keeps its log and chat line.
void apply_npc_shop_closed(std::vector<NpcWindow>& windows, std::string_view name);
// Replaces the depot data of the window's panel; losing it drops a pending depot sale. A window
// without a panel ignores it.
void apply_npc_depot_items(std::vector<NpcWindow>& windows, std::string_view name, std::optional<DepotStock> depot);

// The server's answers to a purchase or sale: "Bought … gold.", "Sold … gold." and the refusals.
bool is_npc_shop_message(std::string_view text);

// ---------------------------------------------------------------------------------------------
// [SECTION] Trade panel rules
// ---------------------------------------------------------------------------------------------

// The most of one item a single trade moves.
inline constexpr std::uint32_t k_max_trade_amount = 10'000;

// The tab the panel shows: the stored one, except that a Depot tab without depot data shows as Sell.
ShopMode shown_mode(const NpcShop& shop);

// Every non-blank word of the search (split at Unicode white space, lower-cased) occurs in the
// lower-cased name.
bool matches_search(std::string_view name, std::string_view search);

// One row of the item grid: the offer, its price in the shown mode and the depot count.
struct ShopRow {
  std::size_t item = 0;  // index into the shop's items
  std::uint32_t price = 0;
  std::uint32_t depot_count = 0;
  friend bool operator==(const ShopRow&, const ShopRow&) = default;
};

// The rows of the grid in `mode`, in the offers' order, after the price and search filters.
std::vector<ShopRow> shop_rows(const NpcShop& shop, ShopMode mode);

// The largest amount a row allows: the depot count capped at 10,000 in Depot mode, else 10,000.
std::uint32_t amount_limit(ShopMode mode, const ShopRow& row);

// The row's amount (made with 1 when missing), first lowered to the row's limit.
std::uint32_t& row_amount(NpcShop& shop, ShopMode mode, const ShopRow& row);

// Price × amount, without overflow.
std::uint64_t row_total(std::uint32_t price, std::uint32_t amount);

// A row's button was clicked: the trade that waits for confirmation, replacing any other.
PendingShopTrade pending_trade(const NpcShop& shop, ShopMode mode, const ShopRow& row, std::uint32_t amount);

// The confirmation's question, and the log line written when the player says "Yes".
std::string confirmation_question(const PendingShopTrade& trade);
std::string confirmed_line(const PendingShopTrade& trade);

// "Yes": writes the log line, then sends the request of the trade's mode.
void confirm_trade(NpcWindow& window, const PendingShopTrade& trade, net::NetClient& client);

// The label beside the tabs: "Bank: …" in Depot mode, else "Gold: …".
std::string money_label(const NpcShop& shop, ShopMode mode);

// The part of the window's ids that stands for the NPC: a hash of the name, never the name.
std::string npc_window_key(std::string_view name);

// The window's title with its id: the name with runs of "#" broken up, so that no name can pick
// another window's id, then a fixed prefix with the name's key.
std::string npc_window_title(std::string_view name);

// The most bytes the chat line takes: what one plain say carries, the request say_text makes of it.
std::size_t npc_line_limit();

// The chat line's text to send: trimmed, none when blank or longer than one say carries (the line
// then keeps it).
std::optional<std::string> chat_line_to_send(std::string_view input);

}  // namespace kavra::app::windows
