/*
 * Draws the pieces the market's tabs and dialog share: texts, buttons, lines, icons and the common
 * cells of an offer row. Most drawing goes into the draw list the caller passes, at positions the
 * caller works out. Texts placed by position, cells and buttons also report their rectangle
 * through ui::note_rect, so what is noted has to follow what is drawn. offer_row_cells builds on
 * the smaller helpers and gives both offer tables the same look.
 */
#include "app/commerce/market_paint.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/commerce/market_columns.hpp"
#include "app/commerce/market_state.hpp"
#include "app/hud/hud_texts.hpp"
#include "app/hud/slot_colours.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app::market_paint {

namespace {

// The clamp keeps a channel within 0 to 255, since a larger value would spill into its neighbour
// when packed. 0.5 becomes 127.5 and rounds to 128.
std::uint32_t byte_of(float fraction) {
  return static_cast<std::uint32_t>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void use_dialog_backdrop() {
  // Written into the style itself, not pushed, so there is nothing to pop and it stays in force
  // for later modals.
  ImGui::GetStyle().Colors[ImGuiCol_ModalWindowDimBg] = ImGui::ColorConvertU32ToFloat4(ui::imgui_color(0x8c000000));
}

float text_at(ImDrawList& painter, ImVec2 point, ui::TextAnchor anchor, std::string_view text, float size,
              std::uint32_t argb) {
  const float width = ui::paint_text_at(painter, point, anchor, text, size, argb);
  // Finds the text's left edge from the anchor. A centred text 80 wide at x 200 is noted from 160
  // to 240.
  const float left = anchor.h == ui::HAlign::Left    ? point.x
                     : anchor.h == ui::HAlign::Right ? point.x - width
                                                     : point.x - width / 2;
  ui::note_rect(text, ImVec2(left, point.y - size / 2), ImVec2(left + width, point.y + size / 2));
  return width;
}

void text_in(ImDrawList& painter, const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size,
             std::uint32_t argb) {
  ui::paint_text(painter, rect, anchor, text, size, argb);
  // Notes the whole given rectangle, not the extent of the text as text_at does.
  ui::note_rect(text, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
}

void label(std::string_view text, float size, std::uint32_t argb) { ui::sized_label(text, size, argb); }

// The note is separate from the visible label, so buttons with the same label can be told apart.
// Only the click is returned; hover is dropped.
bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, std::string_view note,
            bool highlighted, bool enabled, float size) {
  const ui::WidgetResponse response = ui::tab_button(rect, id, label, ui::TabButtonState{highlighted, enabled}, size);
  ui::note_rect(note, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
  return response.clicked;
}

void offer_icon(ImDrawList& painter, const ui::WidgetRect& rect, const net::MarketOffer& offer,
                const ItemIconLookup& icons) {
  if (offer.item) {
    draw_market_item_icon(painter, rect, *offer.item, icons);
  } else {
    ui::draw_coin_badge(painter, rect);
  }
}

// The fallback covers a rarity that has no colour of its own.
std::uint32_t rarity_colour_or(std::uint8_t rarity, std::uint32_t otherwise) {
  const std::optional<std::array<float, 3>> rgb = hud::rarity_color(rarity);
  if (!rgb) return otherwise;
  // Packs opaque ARGB: the fractions 1.0, 0.5 and 0 give 0xffff8000.
  return 0xff000000u | byte_of((*rgb)[0]) << 16 | byte_of((*rgb)[1]) << 8 | byte_of((*rgb)[2]);
}

std::uint32_t offer_name_colour(const net::MarketOffer& offer) {
  if (!offer.item) return k_gold;
  return rarity_colour_or(offer.item->rarity, k_text);
}

std::uint32_t coins_row_label_colour(bool chosen, std::uint32_t coin_balance) {
  // Tested first, so a chosen row stays gold even with a balance of 0.
  if (chosen) return k_gold;
  return coin_balance == 0 ? k_dim : k_depot_label;
}

void fill(ImDrawList& painter, const ui::WidgetRect& rect, std::uint32_t argb, float rounding, ImDrawFlags flags) {
  painter.AddRectFilled(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), ui::imgui_color(argb), rounding,
                        flags);
}

void line(ImDrawList& painter, ImVec2 from, ImVec2 to, std::uint32_t argb) {
  painter.AddLine(from, to, ui::imgui_color(argb), 1.0f);
}

// Draws a cell with its column's own alignment, inside the span from market_cell. The noted
// rectangle is 20 high around the centre line.
void label_cell(ImDrawList& painter, std::span<const ui::TableColumn> columns, std::size_t index, float centre_y,
                std::string_view text, std::uint32_t argb) {
  const CellSpan cell = market_cell(columns, index);
  ui::draw_header_label(painter, cell.x0, cell.x1, centre_y, text, argb, columns[index].align);
  ui::note_rect(text, ImVec2(cell.x0, centre_y - 10.0f), ImVec2(cell.x1, centre_y + 10.0f));
}

// Draws the row's lower line, icon, name, amount, price and total, and returns the centre line for
// the caller's remaining cells. The first four columns must be ITEM, QTY., PRICE EACH and TOTAL,
// as both table layouts have them.
float offer_row_cells(ImDrawList& painter, const ui::WidgetRect& rect, std::span<const ui::TableColumn> columns,
                      const net::MarketOffer& offer, const ItemIconLookup& icons, float icon_inset) {
  line(painter, ImVec2(rect.min_x, rect.max_y - 1), ImVec2(rect.max_x, rect.max_y - 1), k_row_line);
  const float cy = (rect.min_y + rect.max_y) / 2;
  const float icon_x = rect.min_x + icon_inset;
  // With the row at x 100 and an inset of 16, the icon spans 116 to 148 and the name starts at
  // 156.
  offer_icon(painter, ui::WidgetRect{icon_x, cy - 16, icon_x + 32, cy + 16}, offer, icons);
  // The name ends 8 before the ITEM column does, which keeps it off the amount.
  text_in(painter, ui::WidgetRect{icon_x + 40, rect.min_y, columns[0].x1 - 8, rect.max_y}, ui::kLeftCentre,
          offer_display_name(offer), 13, offer_name_colour(offer));
  const auto right = [&](std::size_t index, const std::string& text, std::uint32_t argb) {
    const CellSpan cell = market_cell(columns, index);
    text_in(painter, ui::WidgetRect{cell.x0, rect.min_y, cell.x1, rect.max_y}, ui::kRightCentre, text, 13, argb);
  };
  right(1, hud::format_thousands(offer_available(offer)), k_amount);
  right(2, hud::format_thousands(offer.price), k_gold);
  right(3, hud::format_thousands(offer_total(offer)), k_amount);
  return cy;
}

}  // namespace kavra::app::market_paint
