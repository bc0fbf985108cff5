// The market's Buy tab: the categories on the left, the search and the offer table in the middle,
// the chosen offer's details with the Buy button on the right.

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <string>
#include <vector>

#include "app/commerce/market_checks.hpp"
#include "app/commerce/market_columns.hpp"
#include "app/commerce/market_paint.hpp"
#include "app/commerce/market_tabs.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/item_rects.hpp"
#include "ui/time_left.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace mp = market_paint;
using ui::WidgetRect;

// The category rows after "All", in the order listed.
constexpr std::array<std::uint8_t, 17> k_category_order = {16, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0};

// Draws the left pane and applies its clicks to the category filter, where an empty filter stands
// for "All".
void categories_pane(MarketBody& body) {
  MarketState& state = body.state;
  const WidgetRect& a = body.area;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::fill(painter, WidgetRect{a.min_x, a.min_y + 74, a.min_x + 172, a.max_y}, mp::k_pane, 6.0f,
           ImDrawFlags_RoundCornersBottomLeft);
  mp::line(painter, ImVec2(a.min_x + 172, a.min_y + 74), ImVec2(a.min_x + 172, a.max_y), mp::k_pane_line);
  mp::text_at(painter, ImVec2(a.min_x + 14, a.min_y + 90), ui::kLeftCentre, "CATEGORIES", 11, mp::k_grey);

  // One counter for each category value from 0 to 16, indexed without a check, so a new category
  // needs a larger array here and an entry in k_category_order. The counts cover all offers,
  // whatever the search text, and do not change while the player types.
  std::array<std::uint64_t, 17> counts{};
  for (const net::MarketOffer& offer : state.offers) ++counts[offer_category(offer)];
  // Draws one row and returns whether it was clicked. Rows are 26 points high and 27 apart: index
  // 3 starts at 104 + 81 = 185 below the body's top. The rectangle is noted under both the bare
  // name and the name with its count.
  const auto row = [&](std::size_t index, std::string_view name, std::uint64_t count, bool selected) {
    const float y = a.min_y + 104 + 27.0f * static_cast<float>(index);
    const WidgetRect rect{a.min_x + 8, y, a.min_x + 164, y + 26};
    const bool clicked = ui::list_row_with_count(rect, ui::WidgetId("market_category", index), name, count, selected);
    ui::note_rect(name, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
    ui::note_rect(fmt::format("{} ({})", name, count), ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
    return clicked;
  };
  if (row(0, "All", state.offers.size(), !state.category_filter)) {
    state.category_filter.reset();
    // The selection goes with the filter, so the details pane does not keep showing an offer from
    // a category no longer listed.
    state.selected_offer.reset();
  }
  for (std::size_t i = 0; i < k_category_order.size(); ++i) {
    const std::uint8_t category = k_category_order[i];
    // Index 0 belongs to "All", hence i + 1. Comparing an empty filter with a category gives
    // false, so no row here is marked while "All" is active.
    if (row(i + 1, market_category_name(category), counts[category], state.category_filter == category)) {
      state.category_filter = category;
      state.selected_offer.reset();
    }
  }
}

// Handles the click before painting, so a newly chosen row is highlighted in the same frame. The
// widget id comes from the offer id and not from the row's position, so it stays with the offer
// when filtering moves the row.
void offer_row(MarketBody& body, const net::MarketOffer& offer, const WidgetRect& rect,
               const std::array<ui::TableColumn, 6>& columns) {
  MarketState& state = body.state;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ui::WidgetResponse response =
      ui::click_area(rect, ui::WidgetId("market_offer", offer.offer_id), fmt::format("offer {}", offer.offer_id));
  if (response.clicked) state.selected_offer = offer.offer_id;
  // Selection takes precedence over hovering; a row never gets both fills.
  if (state.selected_offer == offer.offer_id) {
    mp::fill(painter, rect, mp::k_selected_row);
  } else if (response.hovered) {
    mp::fill(painter, rect, mp::k_hovered_row);
  }
  // The cy returned here is reused for the seller and time cells, which keeps the whole row on one
  // line.
  const float cy = mp::offer_row_cells(painter, rect, columns, offer, body.icons, 12);
  const SellerLabel seller = seller_label(offer);
  mp::label_cell(painter, columns, 4, cy, seller.text, seller.argb);
  mp::label_cell(painter, columns, 5, cy, ui::format_time_left_short(offer.expires_at), mp::k_grey);
}

// Filters the offers into a list of the visible ones, then draws the count, the fixed header and
// the scrolling rows from it.
void offers_middle(MarketBody& body) {
  MarketState& state = body.state;
  const WidgetRect& a = body.area;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // Ends 328 points from the right edge; the offer count is right-aligned at 240, in the gap
  // before the details pane at 228.
  const WidgetRect search{a.min_x + 184, a.min_y + 83, a.max_x - 328, a.min_y + 113};
  ui::boxed_text_field(search, "market_search", state.search, "Search item... (e.g. sword, rune, coins)",
                       ui::kNameFieldBytes);

  // Built once after the text field has run, so this frame's typing already filters the list.
  const std::string needle = market_search_needle(state.search);
  // Points into state.offers, so that vector must not change before the rows are drawn.
  std::vector<const net::MarketOffer*> visible;
  for (const net::MarketOffer& offer : state.offers) {
    if (state.category_filter && offer_category(offer) != *state.category_filter) continue;
    if (market_item_matches(needle, offer)) visible.push_back(&offer);
  }
  mp::text_at(painter, ImVec2(a.max_x - 240, (search.min_y + search.max_y) / 2), ui::kRightCentre,
              fmt::format("{} offers", visible.size()), 12, mp::k_grey);

  const float left = a.min_x + 172;
  // What remains between the 172-point categories and the 228-point details: a body 1000 wide
  // gives a table of 600.
  const float width = (a.max_x - 228) - left;
  const WidgetRect header{left, a.min_y + 122, a.max_x - 228, a.min_y + 148};
  mp::line(painter, ImVec2(header.min_x, header.min_y), ImVec2(header.max_x, header.min_y), mp::k_pane_line);
  // The header and the rows share these columns, which keeps them aligned.
  const std::array<ui::TableColumn, 6> columns = buy_table_columns(left + 12, width);
  ui::draw_table_header(painter, header, columns);
  mp::line(painter, ImVec2(header.min_x, header.max_y), ImVec2(header.max_x, header.max_y), mp::k_table_line);

  const float top = a.min_y + 149;
  ImGui::SetCursorScreenPos(ImVec2(left, top));
  // Only the rows go into the child window, so the header stays put while they scroll.
  ImGui::BeginChild(ui::WidgetId("market_offers").resolve(), ImVec2(width, a.max_y - 2 - top), false,
                    ImGuiWindowFlags_NoBackground);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The child's own draw list, taken after BeginChild: rows painted on the outer one would not be
  // clipped to the scroll area.
  ImDrawList& rows = *ImGui::GetWindowDrawList();
  if (visible.empty()) {
    mp::text_at(rows, ImVec2(origin.x + 12, origin.y + 32 + 8), ui::kLeftCentre,
                state.offers.empty() ? "No offers in the Market yet." : "No offers found for this search.", 13,
                mp::k_dim);
  }
  for (std::size_t i = 0; i < visible.size(); ++i) {
    const float y = origin.y + 40.0f * static_cast<float>(i);
    offer_row(body, *visible[i], WidgetRect{origin.x, y, origin.x + width, y + 40}, columns);
  }
  // The rows are placed at absolute positions, so the child learns its content height from this
  // reset and the dummy after it: 25 offers make 1000 points to scroll through.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(1, visible.empty() ? 48.0f : 40.0f * static_cast<float>(visible.size())));
  ImGui::EndChild();
}

// Shows the chosen offer, or a hint when none is chosen or the chosen id is no longer among the
// offers. Both ways out must pop the text wrap pushed below.
void details_content(MarketBody& body, float width) {
  MarketState& state = body.state;
  const net::MarketOffer* offer = state.selected_offer ? find_offer(state.offers, *state.selected_offer) : nullptr;
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  if (offer == nullptr) {
    // The item spacing that follows is taken off, so the gap totals 24 points: with the 10 set by
    // details_pane the dummy is 14 high.
    ImGui::Dummy(ImVec2(width, 24 - ImGui::GetStyle().ItemSpacing.y));
    mp::label("Select an offer in the list to see its details and buy it.", 12, mp::k_dim);
    ImGui::PopTextWrapPos();
    return;
  }
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  // An offer without an item sells coins. Each later read of offer->item depends on this flag,
  // since the item is absent for coins.
  const bool coins = !offer->item;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  mp::offer_icon(painter, WidgetRect{at.x, at.y, at.x + 40, at.y + 40}, *offer, body.icons);
  mp::text_in(painter, WidgetRect{at.x + 50, at.y, at.x + width, at.y + 40}, ui::kLeftCentre,
              offer_display_name(*offer), 14, mp::offer_name_colour(*offer));
  ImGui::Dummy(ImVec2(width, 40));

  ui::draw_note_block(coins ? "Pelmora Coins, the Store's currency. They belong to your account: every character of "
                              "it can spend them."
                            : std::string_view(offer->item->third_text));
  {
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 4));
    ImGui::BeginGroup();
    ui::horizontal_fmt(coins ? "Coins" : "Quantity", hud::format_thousands(offer_available(*offer)), mp::k_text);
    ui::horizontal_fmt(coins ? "Price per coin" : "Price each",
                       fmt::format("{} gp", hud::format_thousands(offer->price)), mp::k_gold);
    ui::horizontal_fmt("Total", fmt::format("{} gp", hud::format_thousands(offer_total(*offer))), mp::k_gold);
    const SellerLabel seller = seller_label(*offer);
    ui::horizontal_fmt("Seller", seller.text, seller.argb);
    ui::horizontal_fmt("Ends in", ui::format_time_left(offer->expires_at), mp::k_text);
    ImGui::EndGroup();
    ImGui::PopStyleVar();
  }
  const ImVec2 button_at = ImGui::GetCursorScreenPos();
  // Compares the bank with the price of one, not with the total: 500 gold against 10 pieces at 200
  // each still enables Buy. Your own offer stays disabled whatever the balance.
  const bool enabled = offer->price <= state.data.bank_balance && !offer->own;
  if (mp::button(WidgetRect{button_at.x, button_at.y, button_at.x + width, button_at.y + 34}, "market_buy", "Buy",
                 "market_buy", true, enabled, ui::kTabFontLarge)) {
    // The offer pointer is read again below, so this call must leave state.offers unchanged.
    open_buy_confirmation(state, offer->offer_id);
  }
  // The button was drawn at a fixed rectangle; this reserves its height so the notes start beneath
  // it.
  ImGui::Dummy(ImVec2(width, 34));
  // Mirrors the two conditions that disable the button. Ownership is tested first, so an owner
  // short of gold sees only that note.
  if (offer->own) {
    mp::label("This is your own offer. Cancel it in My offers.", 11, mp::k_warn);
  } else if (state.data.bank_balance < offer->price) {
    mp::label("Not enough gold in your bank.", 11, mp::k_warn);
  }
  mp::label(coins ? "The coins go to your account. The payment comes out of your bank balance."
                  : "The item goes to your depot in this town. The payment comes out of your bank balance.",
            11, mp::k_dim);
  ImGui::PopTextWrapPos();
}

// Frames the right pane and opens the child that holds the details. The 204-point content sits in
// the 228-point pane with 12 points free on either side.
void details_pane(MarketBody& body) {
  const WidgetRect& a = body.area;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::fill(painter, WidgetRect{a.max_x - 228, a.min_y + 74, a.max_x, a.max_y}, mp::k_pane, 6.0f,
           ImDrawFlags_RoundCornersBottomRight);
  mp::line(painter, ImVec2(a.max_x - 228, a.min_y + 74), ImVec2(a.max_x - 228, a.max_y), mp::k_pane_line);
  const float width = 204;
  ImGui::SetCursorScreenPos(ImVec2(a.max_x - 216, a.min_y + 86));
  // Pushed before the child begins and popped after it ends; details_content reads this spacing
  // for its own gaps.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 10));
  ImGui::BeginChild(ui::WidgetId("market_details").resolve(), ImVec2(width, a.max_y - 12 - (a.min_y + 86)), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
  details_content(body, width);
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace

// The order carries clicks forward within one frame through the shared state: a category clicked
// on the left already filters the table, and an offer clicked there already fills the details.
// Another order would show them a frame late.
void market_buy_tab(MarketBody& body) {
  categories_pane(body);
  offers_middle(body);
  details_pane(body);
}

}  // namespace kavra::app
