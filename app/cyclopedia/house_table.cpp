/*
 * Draws the rows of the house table and the detail pane beside it. The two meet in
 * CyclopediaState: a clicked row stores its house id in selected_house, and draw_house_tab looks
 * that id up in the current list each frame, showing the house or a hint to select one. For a
 * found house, selected_house works out the seconds left and the floor once and passes them down
 * to the preview and the bid form. Floor clicks go back into the state, while bids and map jumps
 * are queued as requests.
 */
#include "app/cyclopedia/house_table.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/house_bids.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

constexpr ImU32 k_house_name = 0xffc8e6ef;
constexpr ImU32 k_free = 0xff9ac49e;
constexpr ImU32 k_warning = 0xff7a9ad9;

// Draws one text centred on cy and notes its 20 pixel high rectangle under that text. The inset
// moves only the left edge; the status column uses 14 to keep clear of the right-aligned size
// before it. Colours go through cp::argb for the ui functions, while the cp functions take them as
// they are.
void cell(ImDrawList& painter, const HouseColumnRange& column, float cy, std::string_view text, ImU32 colour,
          ui::ColumnAlign align, float inset = 0.0f) {
  ui::draw_header_label(painter, column.x0 + inset, column.x1, cy, text, cp::argb(colour), align);
  ui::note_rect(text, ImVec2(column.x0 + inset, cy - 10), ImVec2(column.x1, cy + 10));
}

void house_row(CyclopediaState& state, const ui::HouseRow& row, const std::vector<HouseColumnRange>& columns,
               std::uint32_t own_house) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const net::HouseEntry& house = row.house;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const WidgetRect r{origin.x, origin.y, origin.x + width, origin.y + 30};
  const ImRect box(origin, ImVec2(r.max_x, r.max_y));
  // The id comes from the house and not from the row's position, so hover and press stay with the
  // house when the order changes.
  const ImGuiID id = ui::WidgetId("house_row", house.id).resolve();
  // Advances the layout by the row's 30 pixels before ItemAdd, which returns false for a row
  // scrolled out of view. Such a row still takes its space, so the scroll range stays right, but
  // it gets no hover or click.
  ImGui::ItemSize(box);
  bool hovered = false;
  bool clicked = false;
  if (ImGui::ItemAdd(box, id)) {
    bool held = false;
    clicked = ImGui::ButtonBehavior(box, id, &hovered, &held);
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  // Selection wins over hover, so the selected row keeps its colour under the pointer.
  if (state.selected_house == house.id) {
    cp::fill(painter, r, 0xff1f3033);
  } else if (hovered) {
    cp::fill(painter, r, 0xff2c2c2c);
  }
  cp::line(painter, ImVec2(r.min_x, r.max_y - 0.5f), ImVec2(r.max_x, r.max_y - 0.5f), 0xff262626);
  const float cy = (r.min_y + r.max_y) / 2;
  // The accent marks both a house the player owns and one where the player holds the leading bid.
  const bool mine = house.id == own_house || house.you_lead;
  cell(painter, columns[0], cy, house.name, mine ? cp::k_accent : cp::k_text, ui::ColumnAlign::Left);
  cp::text_in(painter, WidgetRect{columns[1].x0, cy - 10, columns[1].x1, cy + 10}, ui::kRightCentre,
              std::to_string(house.size), 13, 0xffbdbdbd);
  // The fourth column holds the minimum bid of a free house but the leading bid of an auction, and
  // only an auction has a time in the fifth. An owned house leaves both empty, and an unknown
  // status shows just name and size.
  switch (house.status) {
    case net::HouseStatus::Free:
      cell(painter, columns[2], cy, "Free", k_free, ui::ColumnAlign::Left, 14);
      cell(painter, columns[3], cy, "min " + hud::format_thousands(house.minimum_bid), cp::k_grey,
           ui::ColumnAlign::Right);
      break;
    case net::HouseStatus::Auction:
      cell(painter, columns[2], cy, house.you_lead ? "Auction (your bid)" : "Auction", cp::k_accent,
           ui::ColumnAlign::Left, 14);
      cell(painter, columns[3], cy, hud::format_thousands(house.leading_bid), cp::k_accent, ui::ColumnAlign::Right);
      cell(painter, columns[4], cy, houses::format_time_left(row.seconds_left), cp::k_grey, ui::ColumnAlign::Right);
      break;
    case net::HouseStatus::Owned:
      cell(painter, columns[2], cy, house.owner, cp::k_grey, ui::ColumnAlign::Left, 14);
      break;
    default:
      break;
  }
  // Set after the row is painted, so its highlight follows one frame later. The detail pane is
  // drawn after the table and shows the new house in this same frame.
  if (clicked) state.selected_house = house.id;
}

// [SECTION] Detail pane

void label(std::string_view text, float size, ImU32 colour) {
  // The position must be read before the text is submitted, because that moves the cursor. The
  // size below is that of the last item, so nothing may be submitted between the two.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ui::sized_label(text, size, cp::argb(colour));
  ui::note_rect(text, at, ImVec2(at.x + ImGui::GetItemRectSize().x, at.y + ImGui::GetItemRectSize().y));
}

void fact(std::string_view key, std::string_view value, ImU32 colour) {
  ui::horizontal_fmt(key, value, cp::argb(colour));
}

// Returns whether the button was clicked in this frame. The rectangle is absolute, so callers in a
// flowing layout reserve the space themselves, as bid_form does.
bool pane_button(const WidgetRect& rect, const ui::WidgetId& id, std::string_view text, bool selected, bool enabled,
                 float size, std::string_view hover) {
  const ui::WidgetResponse response = ui::tab_button(rect, id, text, ui::TabButtonState{selected, enabled}, size);
  ui::note_rect(text, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
  if (response.hovered && !hover.empty()) ui::hover_text(hover);
  return response.clicked;
}

void rules_text() {
  // Position 0 wraps at the right edge of the window, here the detail child. The push needs its
  // pop, or later texts would wrap as well.
  ImGui::PushTextWrapPos(0.0f);
  // The percentage and the durations are fixed words, not read from the list, so a change of the
  // auction rules must be made here too. The form itself checks only minimum_bid and the bank
  // balance.
  label(
      "Bids are in gold from your bank: it is held while you lead and returned when someone outbids you. Each bid "
      "must be at least 5% higher. The first bid opens a 3-day auction; a bid in its last 5 minutes extends it to 5 "
      "minutes. One house per character.",
      11, cp::k_dim);
  ImGui::PopTextWrapPos();
}

void no_selection(const net::HouseList& list) {
  ImGui::Dummy(ImVec2(0, 16));
  label("Select a house to see it and bid.", 12, cp::k_dim);
  ImGui::Dummy(ImVec2(0, 8));
  if (list.owned_house != 0) {
    // The list holds the houses of one town, so not finding the owned one is a normal case and
    // gets its own wording.
    const auto own = std::ranges::find(list.houses, list.owned_house, &net::HouseEntry::id);
    label("You own: " + (own == list.houses.end() ? std::string("a house in another town") : own->name), 12,
          cp::k_accent);
  }
  if (list.leading_auction != 0) {
    label(fmt::format("You lead an auction with {} gold.", hud::format_thousands(list.leading_bid)), 12, cp::k_accent);
  }
  ImGui::Dummy(ImVec2(0, 8));
  rules_text();
}

// Declared ahead because preview_box calls it in the middle of its own drawing.
void floor_buttons(CyclopediaFrame& frame, const net::HouseEntry& house, std::uint8_t floor, const WidgetRect& box);

void preview_box(CyclopediaFrame& frame, const net::HouseEntry& house, std::uint8_t floor) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const WidgetRect box{origin.x, origin.y, origin.x + width, origin.y + 168};
  // Painting into the draw list does not move the layout cursor, so this reserves the box's height
  // for what follows.
  ImGui::Dummy(ImVec2(width, 168));
  cp::fill(painter, box, cp::k_well, 4.0f);
  cp::outline(painter, box, cp::k_rule, 4.0f);
  const std::optional<HousePreviewImage>& image = frame.pictures.house_preview;
  // The picture may still belong to the house or floor shown before, so both must match or the box
  // says "Drawing...". The size tests also protect the divisions by width and height below.
  const bool matches = image && image->house_id == house.id && image->floor == floor && image->width > 0 &&
                       image->height > 0 && image->texture != nullptr;
  if (!matches) {
    cp::text_at(painter, ImVec2((box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2), ui::kCentre, "Drawing...",
                12, cp::k_dim);
  } else {
    const WidgetRect inner{box.min_x + 3, box.min_y + 3, box.max_x - 3, box.max_y - 3};
    // Fits the picture inside the box without distorting it and enlarges it at most twice. With
    // 222 by 162 inside, a 60 by 50 picture is drawn at 120 by 100, and a 444 by 162 one at half
    // size.
    const float scale =
        std::min({(inner.max_x - inner.min_x) / image->width, (inner.max_y - inner.min_y) / image->height, 2.0f});
    const ImVec2 centre((inner.min_x + inner.max_x) / 2, (inner.min_y + inner.max_y) / 2);
    const ImVec2 half(image->width * scale / 2, image->height * scale / 2);
    // The last argument intersects this clip with the current one, so a scrolled pane still cuts
    // the picture at its own edge.
    painter.PushClipRect(ImVec2(inner.min_x, inner.min_y), ImVec2(inner.max_x, inner.max_y), true);
    painter.AddImage(image->texture, ImVec2(centre.x - half.x, centre.y - half.y),
                     ImVec2(centre.x + half.x, centre.y + half.y));
    painter.PopClipRect();
  }

  // The buttons inside the box come before its hover area: the toolkit gives the hover to the first
  // item under the pointer.
  floor_buttons(frame, house, floor, box);
  if (matches) {
    const ui::WidgetResponse response = ui::click_area(box, ui::WidgetId("house_preview", house.id), "house preview");
    if (response.hovered) {
      // The hover picture is held to 560 pixels a side and one and a half times its size: 800 by
      // 400 gives 0.7, so 560 by 280.
      const float big = std::min({560.0f / image->width, 560.0f / image->height, 1.5f});
      ui::begin_hover_text();
      ImGui::Image(image->texture, ImVec2(image->width * big, image->height * big));
      ui::end_hover_text();
    }
  }
  if (house.lowest_floor < house.highest_floor) {
    cp::text_at(
        painter, ImVec2(box.min_x + 8, box.min_y + 14), ui::kLeftCentre,
        fmt::format("Floor {} of {}", floor - house.lowest_floor + 1, house.highest_floor - house.lowest_floor + 1), 11,
        cp::k_accent);
  }
}

// "Map" and, for a house of several floors, "^" and "v" in the preview box's top-right corner.
void floor_buttons(CyclopediaFrame& frame, const net::HouseEntry& house, std::uint8_t floor, const WidgetRect& box) {
  const bool floors = house.lowest_floor < house.highest_floor;
  const float right = box.max_x;
  const float top = box.min_y + 5;
  // Two floor buttons of 22 pixels, with 4 pixel gaps and a margin of 6, take up 58. Without them
  // "Map" moves right to the margin.
  const float map_right = right - (floors ? 58.0f : 6.0f);
  if (pane_button(WidgetRect{map_right - 44, top, map_right, top + 20}, ui::WidgetId("house_map", house.id), "Map",
                  false, true, 12, "Show it on the minimap")) {
    CyclopediaRequest request;
    request.kind = static_cast<std::uint8_t>(CyclopediaRequestKind::ShowOnMinimap);
    // Sends the house's corners with the floor in the preview, so the map opens on the floor the
    // player is looking at.
    request.map_area = CyclopediaMapArea{house.x1, house.y1, house.x2, house.y2, floor};
    frame.requests.push_back(std::move(request));
  }
  if (!floors) return;
  if (pane_button(WidgetRect{right - 54, top, right - 32, top + 20}, ui::WidgetId("house_floor_up", house.id), "^",
                  false, floor > house.lowest_floor, 12, "Floor above")) {
    // Floor numbers fall going up, so "^" subtracts one and is enabled only above lowest_floor;
    // with floors 5 to 7, "^" on 6 stores 5. The house id is stored along with it, which lets
    // preview_floor_of ignore the choice for another house. The preview changes on the next frame,
    // as this frame's floor is already fixed.
    frame.state.preview_floor = std::pair{house.id, static_cast<std::uint8_t>(floor - 1)};
  }
  if (pane_button(WidgetRect{right - 28, top, right - 6, top + 20}, ui::WidgetId("house_floor_down", house.id), "v",
                  false, floor < house.highest_floor, 12, "Floor below")) {
    frame.state.preview_floor = std::pair{house.id, static_cast<std::uint8_t>(floor + 1)};
  }
}

void bid_form(CyclopediaFrame& frame, const net::HouseList& list, const net::HouseEntry& house, std::uint64_t left) {
  CyclopediaState& state = frame.state;
  // Worked out once, so the disabled button and the reason printed under it come from the same
  // answer.
  const std::optional<std::string_view> reason = houses::bid_block_reason(list, house, left);
  label("YOUR BID", 11, cp::k_grey);
  // Must come before the text field, or the field would show the text left from another house for
  // a frame.
  houses::fill_bid_text(state, house);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  ui::boxed_text_field(WidgetRect{at.x, at.y, at.x + width, at.y + 30}, ui::WidgetId("house_bid_text", house.id),
                       state.bid_text, "Gold", ui::kNameFieldBytes);
  // Places the cursor below the 30 pixel field explicitly, whatever the field itself did to the
  // layout.
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + 30 + ImGui::GetStyle().ItemSpacing.y));
  // Parsed after the field has run, so label and button already follow the key typed in this
  // frame.
  const std::optional<std::uint64_t> amount = houses::bid_amount(state.bid_text);
  const houses::BidLabel line = houses::bid_label(amount, house.minimum_bid, list.bank_balance);
  label(line.text, 11, line.colour);
  const ImVec2 button_at = ImGui::GetCursorScreenPos();
  const WidgetRect button{button_at.x, button_at.y, button_at.x + width, button_at.y + 32};
  ImGui::Dummy(ImVec2(width, 32));
  // bid_allowed already requires an amount, but the click is reported by another call, so the
  // amount is tested again before it is dereferenced below.
  if (pane_button(button, ui::WidgetId("house_bid", house.id),
                  house.status == net::HouseStatus::Free ? "Open auction" : "Bid", true,
                  houses::bid_allowed(reason, amount, house.minimum_bid, list.bank_balance), 13, "") &&
      amount) {
    CyclopediaRequest request;
    request.kind = static_cast<std::uint8_t>(CyclopediaRequestKind::BidOnHouse);
    request.query = net::cyclopedia_query::BidOnHouse{house.id, *amount};
    // The bid is only queued; leading bid and bank balance on screen stay those of the list held
    // in the state.
    frame.requests.push_back(std::move(request));
  }
  if (reason) label(*reason, 11, k_warning);
}

void selected_house(CyclopediaFrame& frame, const net::HouseList& list, const net::HouseEntry& house) {
  // Counts as elapsed_seconds in house_list.cpp does, zero clamp included and from the same frame
  // time. A change to one belongs in the other, or the pane and the table would disagree about the
  // time left.
  const std::uint64_t elapsed =
      frame.now <= frame.state.houses_received_at
          ? 0
          : static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(frame.now - frame.state.houses_received_at).count());
  // This one value feeds both "Ends in" and the bid check, so an auction reads "Ended" in the same
  // frame in which bidding on it closes.
  const std::uint64_t left = ui::house_seconds_left(house, elapsed);
  const std::uint8_t floor = houses::preview_floor_of(frame.state, house);
  preview_box(frame, house, floor);
  label(house.name, 15, k_house_name);

  const auto town = std::ranges::find(list.towns, list.town, &net::HouseTown::id);
  // Sets the facts closer together than the rest of the pane. The pop below comes before the early
  // return for owned houses, so both paths leave the style stack balanced.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 4));
  fact("Town", town == list.towns.end() ? std::string() : town->name, cp::k_text);
  fact("Size", fmt::format("{} sqm", house.size), cp::k_text);
  fact("Beds", std::to_string(house.beds), cp::k_text);
  fact("Rent", houses::rent_text(list, house), cp::k_text);
  // Each status has its own facts. A free house shows no price here, since the label under the bid
  // box names the minimum.
  switch (house.status) {
    case net::HouseStatus::Free:
      fact("Status", "Free, no bids yet", k_free);
      break;
    case net::HouseStatus::Auction:
      fact("Leading bid", fmt::format("{} gold", hud::format_thousands(house.leading_bid)), cp::k_accent);
      fact("Leader", house.you_lead ? "You" : "Another player", house.you_lead ? k_free : cp::k_text);
      fact("Ends in", houses::format_time_left(left), cp::k_text);
      break;
    case net::HouseStatus::Owned:
      fact("Owner", house.owner, cp::k_accent);
      break;
    default:
      break;
  }
  ImGui::PopStyleVar();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  cp::line(*ImGui::GetWindowDrawList(), at, ImVec2(at.x + ImGui::GetContentRegionAvail().x, at.y), cp::k_rule);
  ImGui::Dummy(ImVec2(0, 2));
  // Leaves before the form and the rules, so bid_form runs only for houses that are not owned.
  if (house.status == net::HouseStatus::Owned) {
    ImGui::PushTextWrapPos(0.0f);
    label("This house has an owner. Only houses without one are auctioned.", 12, cp::k_dim);
    ImGui::PopTextWrapPos();
    return;
  }
  bid_form(frame, list, house, left);
  rules_text();
}

}  // namespace

void draw_house_rows(CyclopediaState& state, const std::vector<ui::HouseRow>& rows,
                     const std::vector<HouseColumnRange>& columns) {
  if (rows.empty()) {
    ImGui::Dummy(ImVec2(0, 32));
    const ImVec2 at = ImGui::GetCursorScreenPos();
    cp::text_at(*ImGui::GetWindowDrawList(), ImVec2(at.x + ImGui::GetContentRegionAvail().x / 2, at.y + 7), ui::kCentre,
                "No house matches these filters.", 13, cp::k_dim);
    return;
  }
  const std::uint32_t own = state.houses ? state.houses->owned_house : 0;
  // Without spacing the rows touch, one every 30 pixels, so the pointer meets no dead strip
  // between them.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  for (const ui::HouseRow& row : rows) house_row(state, row, columns, own);
  ImGui::PopStyleVar();
}

void draw_house_tab(CyclopediaFrame& frame, const WidgetRect& pane) {
  if (!frame.state.houses) return;
  const net::HouseList& list = *frame.state.houses;
  ImGui::SetCursorScreenPos(ImVec2(pane.min_x + 12, pane.min_y + 12));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8, 8));
  // Keeps a margin of 12 on each side and, as for the table, never hands ImGui a size of zero or
  // less.
  const ImVec2 size(std::max(pane.max_x - pane.min_x - 24, 1.0f), std::max(pane.max_y - pane.min_y - 24, 1.0f));
  if (ImGui::BeginChild("house_detail", size, false, ImGuiWindowFlags_NoBackground)) {
    // The stored id can name a house the current list does not hold, for instance one in another
    // town. The search then ends at the end iterator and the pane shows the no-selection text, but
    // the id is kept.
    const auto selected = frame.state.selected_house
                              ? std::ranges::find(list.houses, *frame.state.selected_house, &net::HouseEntry::id)
                              : list.houses.end();
    if (selected == list.houses.end()) {
      no_selection(list);
    } else {
      selected_house(frame, list, *selected);
    }
  }
  ImGui::EndChild();
  // Takes back both style values pushed before BeginChild, so the count must follow the pushes.
  ImGui::PopStyleVar(2);
}

}  // namespace kavra::app
