// The market's My offers tab: the player's active offers, each with its Cancel button, and the
// limit in the foot.

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <string>

#include "app/commerce/market_columns.hpp"
#include "app/commerce/market_paint.hpp"
#include "app/commerce/market_tabs.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/time_left.hpp"

namespace kavra::app {

namespace {

namespace mp = market_paint;
using ui::WidgetRect;

// Draws one offer and queues its cancellation. The shared cells come from offer_row_cells; the end
// time and the button are added here on the centre line it returns.
void mine_row(MarketBody& body, const net::MarketOffer& offer, const WidgetRect& rect,
              const std::array<ui::TableColumn, 6>& columns) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float cy = mp::offer_row_cells(painter, rect, columns, offer, body.icons, 16);
  mp::label_cell(painter, columns, 4, cy, ui::format_time_left_short(offer.expires_at), mp::k_grey);
  // The button is 76 wide and 26 high, set against the right edge of the unlabelled last column.
  const WidgetRect cancel{columns[5].x1 - 76, cy - 13, columns[5].x1, cy + 13};
  // The id is built from the offer's id, not its row, so a button keeps its identity when offers
  // above it disappear.
  const ui::WidgetResponse response = ui::tab_button(cancel, ui::WidgetId("market_cancel", offer.offer_id), "Cancel",
                                                     ui::TabButtonState{false, true}, ui::kTabFontNormal);
  ui::note_rect(fmt::format("cancel {}", offer.offer_id), ImVec2(cancel.min_x, cancel.min_y),
                ImVec2(cancel.max_x, cancel.max_y));
  if (response.hovered) {
    ui::hover_text(offer.item ? "The item goes back to your depot." : "The coins go back to your account.");
  }
  // Only the request is queued; the row is not removed here.
  if (response.clicked) body.actions.emplace_back(net::market_request::CancelOffer{offer.offer_id});
}

}  // namespace

// Draws the header and foot straight into the window and the rows into a scrolling child between
// them. One set of columns serves both, which keeps the cells under their headings.
void market_mine_tab(MarketBody& body) {
  const MarketState& state = body.state;
  const WidgetRect& a = body.area;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float width = a.max_x - a.min_x;
  const std::array<ui::TableColumn, 6> columns = my_offers_columns(a.min_x + 16, width);
  ui::draw_table_header(painter, WidgetRect{a.min_x, a.min_y + 74, a.max_x, a.min_y + 106}, columns);
  mp::line(painter, ImVec2(a.min_x, a.min_y + 106), ImVec2(a.max_x, a.min_y + 106), mp::k_table_line);
  mp::line(painter, ImVec2(a.min_x, a.max_y - 36), ImVec2(a.max_x, a.max_y - 36), mp::k_table_line);

  // A limit of 0 means no limit, as in check_sell_offer.
  const std::string limit = state.data.offer_limit == 0
                                ? std::string("No limit on active offers.")
                                : fmt::format("Limit: {} active offers per character.", state.data.offer_limit);
  mp::text_at(painter, ImVec2(a.min_x + 16, a.max_y - 18), ui::kLeftCentre,
              fmt::format("{} Cancelling returns the item to your depot, or the coins to your account (the fee is not "
                          "refunded).",
                          limit),
              11, mp::k_dim);

  const float top = a.min_y + 107;
  ImGui::SetCursorScreenPos(ImVec2(a.min_x, top));
  // The child starts one point below the header line and ends one point above the foot line. In an
  // area 500 high it starts at 107 and is 356 high.
  ImGui::BeginChild(ui::WidgetId("market_mine").resolve(), ImVec2(width, a.max_y - 37 - top), false,
                    ImGuiWindowFlags_NoBackground);
  // Read inside the child, so it moves with the scroll position and carries the rows along.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // The child's own draw list, which clips rows to the child; painter above still belongs to the
  // outer window.
  ImDrawList& rows = *ImGui::GetWindowDrawList();
  const std::vector<net::MarketOffer>& mine = state.data.offers;
  if (mine.empty()) {
    mp::text_at(rows, ImVec2(a.min_x + 16, origin.y + 32 + 8), ui::kLeftCentre,
                "You have no active offers. Create one in the Sell tab.", 13, mp::k_dim);
  }
  for (std::size_t i = 0; i < mine.size(); ++i) {
    // Rows are 44 high and placed by index: the third starts 88 below the origin.
    const float y = origin.y + 44.0f * static_cast<float>(i);
    mine_row(body, mine[i], WidgetRect{origin.x, y, origin.x + width, y + 44}, columns);
  }
  ImGui::SetCursorScreenPos(origin);
  // Drawing into a draw list adds nothing to the layout, so this gives the child its scroll
  // height: ten offers make 440. Without it the list could not scroll to its last rows.
  ImGui::Dummy(ImVec2(1, mine.empty() ? 48.0f : 44.0f * static_cast<float>(mine.size())));
  ImGui::EndChild();
}

}  // namespace kavra::app
