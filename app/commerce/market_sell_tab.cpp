// The market's Sell tab: the depot list with the coins row on the left, the offer form on the
// right (amount, price, duration, "Hide my name", the summary with the fee) and "Create offer".

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>
#include <variant>

#include "app/commerce/market_checks.hpp"
#include "app/commerce/market_paint.hpp"
#include "app/commerce/market_tabs.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/range_controls.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace mp = market_paint;
using ui::WidgetRect;

// The step is one point more than the height, which leaves a one-point gap between neighbouring
// rows.
constexpr float k_row_height = 40.0f;
constexpr float k_row_step = 41.0f;

bool source_is_coins(const MarketState& state) { return std::holds_alternative<sell_source::Coins>(state.sell_source); }

// The depot item the form would sell, or null for no source, for coins and for an index past the
// list. The pointer goes into state.data.depot_items, so it must not be kept once a data message
// replaces that list.
const net::MarketItem* source_item(const MarketState& state) {
  const auto* depot = std::get_if<sell_source::DepotItem>(&state.sell_source);
  if (depot == nullptr || depot->index >= state.data.depot_items.size()) return nullptr;
  return &state.data.depot_items[depot->index];
}

// One clickable row of the depot list; true when clicked.
bool depot_row(const WidgetRect& rect, const ui::WidgetId& id, std::string_view note, bool selected) {
  // The click area comes first because its hover answer picks the fill. The fill is painted before
  // the caller adds icon and text, which therefore lie on top of it.
  const ui::WidgetResponse response = ui::click_area(rect, id, note);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  if (selected) {
    mp::fill(painter, rect, mp::k_selected_row, 3.0f);
  } else if (response.hovered) {
    mp::fill(painter, rect, mp::k_hovered_depot_row, 3.0f);
  }
  return response.clicked;
}

// Paints the pane on the window's own list and the rows in a scrolling child. A click is only
// remembered in `chosen` and applied after the last row, so one frame shows one selection
// throughout and the `selected` pointer into the state's variant stays valid during the loop.
void depot_pane(MarketBody& body) {
  MarketState& state = body.state;
  const WidgetRect& a = body.area;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::fill(painter, WidgetRect{a.min_x, a.min_y + 74, a.min_x + 300, a.max_y}, mp::k_pane, 6.0f,
           ImDrawFlags_RoundCornersBottomLeft);
  mp::line(painter, ImVec2(a.min_x + 300, a.min_y + 74), ImVec2(a.min_x + 300, a.max_y), mp::k_pane_line);
  mp::text_at(painter, ImVec2(a.min_x + 14, a.min_y + 92), ui::kLeftCentre, "ITEMS IN YOUR DEPOT", 11, mp::k_grey);

  const float top = a.min_y + 106;
  const float width = 300 - 16;
  ImGui::SetCursorScreenPos(ImVec2(a.min_x + 8, top));
  ImGui::BeginChild(ui::WidgetId("market_depot").resolve(), ImVec2(width, a.max_y - 8 - top), false,
                    ImGuiWindowFlags_NoBackground);
  // Fetched after BeginChild, so this is the child's list: rows painted here are clipped to the
  // list area, while `painter` still paints on the parent.
  ImDrawList& rows = *ImGui::GetWindowDrawList();
  // The child's cursor already includes its scroll offset, so rows placed from this origin move
  // with scrolling.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  std::optional<SellSource> chosen;

  const std::uint32_t balance = state.data.coin_balance;
  const WidgetRect coins_rect{origin.x, origin.y, origin.x + width, origin.y + k_row_height};
  // The coins row is there and can be clicked even with a balance of 0; select_sell_source then
  // fills in an amount of 1.
  if (depot_row(coins_rect, "market_depot_coins", "depot coins", source_is_coins(state))) chosen = sell_source::Coins{};
  const float coins_cy = origin.y + k_row_height / 2;
  ui::draw_coin_badge(rows, WidgetRect{origin.x + 6, coins_cy - 16, origin.x + 38, coins_cy + 16});
  const std::uint32_t coin_label = mp::coins_row_label_colour(source_is_coins(state), balance);
  const std::string available = fmt::format("{} available", hud::format_thousands(balance));
  const float available_width = ui::text_width(available, 12);
  // The count is measured first so that the name can give way to it. The count ends 8 points from
  // the row's edge and the name stops 8 points before the count begins: with a count 50 wide, the
  // name ends 66 points from the edge.
  mp::text_in(rows, WidgetRect{origin.x + 46, origin.y, coins_rect.max_x - 16 - available_width, coins_rect.max_y},
              ui::kLeftCentre, k_coin_name, 13, coin_label);
  mp::text_at(rows, ImVec2(coins_rect.max_x - 8, coins_cy), ui::kRightCentre, available, 12, mp::k_depot_count);

  const std::vector<net::MarketItem>& items = state.data.depot_items;
  const auto* selected = std::get_if<sell_source::DepotItem>(&state.sell_source);
  float y = origin.y + k_row_step;
  // The position in depot_items serves as widget id, test note and stored selection alike. It
  // means something only for this very list, which is why apply_market_data drops a depot
  // selection when the list changes.
  for (std::size_t i = 0; i < items.size(); ++i, y += k_row_step) {
    const net::MarketItem& item = items[i];
    const WidgetRect rect{origin.x, y, origin.x + width, y + k_row_height};
    const bool is_selected = selected != nullptr && selected->index == i;
    if (depot_row(rect, ui::WidgetId("market_depot_item", i), fmt::format("depot {}", i), is_selected)) {
      chosen = sell_source::DepotItem{i};
    }
    const float cy = y + k_row_height / 2;
    draw_market_item_icon(rows, WidgetRect{origin.x + 6, cy - 16, origin.x + 38, cy + 16}, item, body.icons);
    const std::string count = fmt::format("x{}", item.amount);
    const float count_width = ui::text_width(count, 12);
    mp::text_in(rows, WidgetRect{origin.x + 46, y, rect.max_x - 16 - count_width, rect.max_y}, ui::kLeftCentre,
                item.name, 13, is_selected ? mp::k_gold : mp::rarity_colour_or(item.rarity, mp::k_depot_label));
    mp::text_at(rows, ImVec2(rect.max_x - 8, cy), ui::kRightCentre, count, 12, mp::k_depot_count);
  }
  // After the loop y is one step below the last row: with three items it is origin.y + 41 + 3 ×
  // 41, or 164 points down. The empty list's message needs a little more room than the coins row
  // alone.
  float bottom = y;
  if (items.empty()) {
    mp::text_at(rows, ImVec2(origin.x + 8, y + 16 + 6), ui::kLeftCentre, "Nothing in your depot here can be sold.", 12,
                mp::k_dim);
    bottom = y + 16 + 12;
  }
  // The rows are placed by hand, so one item as tall as the whole content tells the child how far
  // it can scroll. Without it the lower rows could be out of reach.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(1, bottom - origin.y));
  ImGui::EndChild();
  // Safe to assign only now that nothing reads `selected` any more; this also refills the amount
  // field.
  if (chosen) select_sell_source(state, *chosen);
}

// Shows the chosen source in a box 44 points high. A depot index that no longer fits the list
// makes source_item return null, and the card falls back to the same hint as with nothing chosen.
void selected_card(const MarketBody& body, float width) {
  const MarketState& state = body.state;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const WidgetRect card{at.x, at.y, at.x + width, at.y + 44};
  mp::fill(painter, card, 0xff161616, 4.0f);
  painter.AddRect(ImVec2(card.min_x, card.min_y), ImVec2(card.max_x, card.max_y), ui::imgui_color(0xff454545), 4.0f);
  const float cy = at.y + 22;
  const WidgetRect icon{at.x + 6, cy - 16, at.x + 38, cy + 16};
  const float text_x = icon.max_x + 10;
  if (source_is_coins(state)) {
    ui::draw_coin_badge(painter, icon);
    const float name_width = mp::text_at(painter, ImVec2(text_x, cy), ui::kLeftCentre, k_coin_name, 13, mp::k_gold);
    mp::text_in(painter, WidgetRect{text_x + name_width + 10, card.min_y, card.max_x - 6, card.max_y}, ui::kLeftCentre,
                fmt::format("{} available", hud::format_thousands(state.data.coin_balance)), 12, mp::k_grey);
  } else if (const net::MarketItem* item = source_item(state)) {
    draw_market_item_icon(painter, icon, *item, body.icons);
    const float name_width = mp::text_at(painter, ImVec2(text_x, cy), ui::kLeftCentre, item->name, 13,
                                         mp::rarity_colour_or(item->rarity, 0xffe0e0e0));
    // Rarity 0 means no tier, so the name stands alone. Rarity 3 reads "Tier 3", or "Tier 3: "
    // followed by the item's second text when it has one.
    if (item->rarity != 0) {
      const std::string tier = item->second_text.empty() ? fmt::format("Tier {}", item->rarity)
                                                         : fmt::format("Tier {}: {}", item->rarity, item->second_text);
      mp::text_in(painter, WidgetRect{text_x + name_width + 10, card.min_y, card.max_x - 6, card.max_y},
                  ui::kLeftCentre, tier, 12, mp::k_grey);
    }
  } else {
    mp::text_at(painter, ImVec2(card.min_x + 10, cy), ui::kLeftCentre, "- click an item on the left -", 13, mp::k_dim);
  }
  // Painting does not move the layout, so this item claims the card's space and puts what follows
  // below it.
  ImGui::Dummy(ImVec2(width, 44));
}

// A caption over a boxed field of digits only, `width` wide, at the layout's place.
void number_field(float x, float y, float width, std::string_view caption, const ui::WidgetId& id, std::string& text,
                  std::string_view hint) {
  // The caption is centred 7 points down and the box runs from 18 to 50, so a field is 50 points
  // high; offer_form reserves that same height for the pair. The keep_digits filter still allows
  // an empty text.
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::text_at(painter, ImVec2(x, y + 7), ui::kLeftCentre, caption, 12, mp::k_grey);
  ui::boxed_text_field(WidgetRect{x, y + 18, x + width, y + 50}, id, text, hint, ui::kNameFieldBytes, keep_digits);
}

// Shows the numbers of the check it is given, whether or not that check holds an error; the caller
// passes the one made after the fields were edited.
void summary_card(const MarketState& state, const SellOfferCheck& check, float width) {
  const bool coins = source_is_coins(state);
  const int rows = coins ? 5 : 4;
  const float row_height = ImGui::GetFrameHeight();
  // Rows plus the gaps between them: with a frame height of 20, four rows take 4 × 20 + 3 × 6 = 98
  // points, and the box adds 12 above and 12 below for 122. The row count must match the rows
  // drawn below, where coins add one.
  const float inner = static_cast<float>(rows) * row_height + static_cast<float>(rows - 1) * 6;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::fill(painter, WidgetRect{at.x, at.y, at.x + width, at.y + inner + 24}, mp::k_pane, 6.0f);
  painter.AddRect(at, ImVec2(at.x + width, at.y + inner + 24), ui::imgui_color(mp::k_table_line), 6.0f);
  ImGui::SetCursorScreenPos(ImVec2(at.x + 12, at.y + 12));
  // The vertical 6 is the gap counted in `inner`. The child neither scrolls nor grows, so a larger
  // gap here would cut off the last row.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 6));
  ImGui::BeginChild(ui::WidgetId("market_summary").resolve(), ImVec2(width - 24, inner), false,
                    ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ui::horizontal_fmt("Offer duration", fmt::format("{} days", state.duration_days), mp::k_text);
  if (coins) ui::horizontal_fmt("Coins sold", hud::format_thousands(check.amount), mp::k_text);
  ui::horizontal_fmt("Offer total", fmt::format("{} gp", hud::format_thousands(check.total)), mp::k_gold);
  // The 1 and 20 are caption text only; the amount beside them comes from the check, so the two
  // have to be kept in step by hand.
  ui::horizontal_fmt(fmt::format("Fee ({}%, min. {} gp)", 1, 20),
                     fmt::format("{} gp", hud::format_thousands(check.fee)), mp::k_warn);
  if (state.hide_name) {
    ui::horizontal_fmt("Seller shown as", "Anonymous", mp::k_dim);
  } else {
    ui::horizontal_fmt("Seller shown as", "Your name", mp::k_good);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
  // The child was inset by 12 points, so the cursor goes back to the card's corner and the whole
  // box is claimed as one item.
  ImGui::SetCursorScreenPos(at);
  ImGui::Dummy(ImVec2(width, inner + 24));
}

// The offer of the form, when the check allows it.
std::optional<MarketAction> create_offer(MarketState& state) {
  // Checked afresh, so an action is built only from a state that passes at this moment, whatever
  // the button was painted from.
  const SellOfferCheck check = check_sell_offer(state);
  if (check.error) return std::nullopt;
  const std::uint8_t days = state.duration_days;
  const bool anonymous = state.hide_name;
  std::optional<MarketAction> action;
  if (source_is_coins(state)) {
    action =
        net::market_request::CreateCoinOffer{static_cast<std::uint32_t>(check.amount), check.price, days, anonymous};
  } else {
    // This branch relies on the check having refused an empty source and an index outside the
    // list: std::get throws when no depot item is held, and the element access has no bounds test.
    // The narrowing casts likewise leave the amount's limit to the check.
    const auto& depot = std::get<sell_source::DepotItem>(state.sell_source);
    action = net::market_request::CreateItemOffer{static_cast<std::uint16_t>(depot.index),
                                                  state.data.depot_items[depot.index].item_id,
                                                  static_cast<std::uint16_t>(check.amount),
                                                  check.price,
                                                  days,
                                                  anonymous};
  }
  // Lets apply_market_data judge the outcome: with 3 own offers now, the next data message must
  // list at least 4 to count as success. The count has to be taken here, before that message
  // replaces the data.
  state.awaiting_offer = true;
  state.offers_before = state.data.offers.size();
  return action;
}

// Draws the form from top to bottom and checks it twice: once before the fields, for the maximum
// in the caption, and once after them, so that summary, button and warning follow what was typed
// in this frame.
void offer_form(MarketBody& body) {
  MarketState& state = body.state;
  const WidgetRect& a = body.area;
  const float left = a.min_x + 324;
  // The form stops growing at 460 points. In an area 980 wide there would be 980 - 24 - 324 = 632,
  // so the cap applies; below 808 the form shrinks with the area.
  const float width = std::min(460.0f, a.max_x - 24 - left);
  const bool coins = source_is_coins(state);
  const bool has_source = !std::holds_alternative<sell_source::None>(state.sell_source);

  ImGui::SetCursorScreenPos(ImVec2(left, a.min_y + 86));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 12));
  ImGui::BeginChild(ui::WidgetId("market_sell_form").resolve(), ImVec2(width, a.max_y - 12 - (a.min_y + 86)), false,
                    ImGuiWindowFlags_NoBackground);
  // The wrap position is local to the window, hence the cursor's local x and not `left`. It makes
  // the long labels break at the form's width.
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  mp::label("Create offer", 15, mp::k_title);
  mp::label("Selected item", 12, mp::k_grey);
  selected_card(body, width);

  const SellOfferCheck before = check_sell_offer(state);
  const ImVec2 row = ImGui::GetCursorScreenPos();
  // Two equal columns with 12 points between them: at a width of 460 each has 224, and the second
  // starts at 236.
  const float column = (width - 12) / 2;
  number_field(row.x, row.y, column,
               fmt::format("{} (max. {})", coins ? "Coins" : "Quantity", hud::format_thousands(before.available)),
               "market_amount", state.amount_text, "1");
  number_field(row.x + column + 12, row.y, column, coins ? "Price per coin (gp)" : "Price each (gp)", "market_price",
               state.price_text, "0");
  ImGui::Dummy(ImVec2(width, 50));

  {
    const ImVec2 at = ImGui::GetCursorScreenPos();
    const float cy = at.y + ImGui::GetFrameHeight() / 2;
    const float caption =
        mp::text_at(*ImGui::GetWindowDrawList(), ImVec2(at.x, cy), ui::kLeftCentre, "Duration", 12, mp::k_grey);
    ImGui::SetCursorScreenPos(ImVec2(at.x + caption + 8, at.y));
    ImGui::SetNextItemWidth(150);
    // The slider edits an int while the state holds a byte, so it works on a copy. Clamping before
    // the cast back keeps the stored value within 1 to 30.
    int days = std::clamp<int>(state.duration_days, 1, 30);
    if (ui::range_slider("##market_duration", days, 1, 30, "%lld days")) {
      state.duration_days = static_cast<std::uint8_t>(std::clamp(days, 1, 30));
    }
    ui::note_item("market_duration");
    ImGui::SameLine(0, 12);
    {
      const ui::ScopedTextSize sized(12);
      ImGui::PushStyleColor(ImGuiCol_Text, ui::imgui_color(mp::k_text));
      // The toolkit shows only the part before "##" but uses the whole string as the id. The
      // checkbox writes straight into the state, so the summary below already shows the new seller
      // line.
      ImGui::Checkbox("Hide my name##market_hide_name", &state.hide_name);
      ImGui::PopStyleColor();
      ui::note_item("Hide my name");
    }
  }

  const SellOfferCheck check = check_sell_offer(state);
  summary_card(state, check, width);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (mp::button(WidgetRect{at.x, at.y, at.x + width, at.y + 36}, "market_create", "Create offer", "market_create",
                 true, !check.error, ui::kTabFontLarge)) {
    // Nothing is sent here: the action joins the list that show_market_window returns to its
    // caller.
    if (std::optional<MarketAction> action = create_offer(state)) body.actions.push_back(std::move(*action));
  }
  ImGui::Dummy(ImVec2(width, 36));
  // With no source chosen the card above already asks for one, so the refusal is kept back until
  // there is something to refuse.
  if (check.error && has_source) mp::label(*check.error, 12, mp::k_warn);
  mp::label(coins ? "The coins leave your account while the offer is up. If they sell, the gold goes to your bank; "
                    "if the offer expires or you cancel it, the coins go back to your account. The fee is not "
                    "refunded."
                  : "The item leaves your depot while the offer is up. If it sells, the gold goes to your bank; if it "
                    "expires or you cancel it, the item comes back to your depot. The fee is not refunded.",
            11, mp::k_dim);
  // The wrap position belongs to the child and is popped inside it; the item spacing was pushed
  // before BeginChild and is popped after EndChild.
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace

// The depot comes first so that a click there sets the source and amount before the form reads
// them, and the form shows the new choice in the same frame.
void market_sell_tab(MarketBody& body) {
  depot_pane(body);
  offer_form(body);
}

}  // namespace kavra::app
