#pragma once
// What the market window, its Sell tab and its buy confirmation share to paint: their colours, the
// widget style of the market's content, painted text and buttons that the test driver can find,
// and an offer's icon. UI thread, inside the UI pass.

#include <imgui.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "app/commerce/offer_labels.hpp"
#include "ui/body_style.hpp"
#include "ui/widgets.hpp"
#include "ui/window_text.hpp"

namespace kavra::app::market_paint {

inline constexpr std::uint32_t k_pane = 0xff202020;
inline constexpr std::uint32_t k_pane_line = 0xff3a3a3a;
inline constexpr std::uint32_t k_table_line = 0xff333333;
inline constexpr std::uint32_t k_row_line = 0xff262626;
inline constexpr std::uint32_t k_selected_row = 0xff33301f;
inline constexpr std::uint32_t k_hovered_row = 0xff2c2c2c;
inline constexpr std::uint32_t k_hovered_depot_row = 0xff2e2e2e;
inline constexpr std::uint32_t k_grey = 0xff8a8a8a;
inline constexpr std::uint32_t k_text = 0xffd6d6d6;
inline constexpr std::uint32_t k_gold = 0xffe8d9a0;
inline constexpr std::uint32_t k_amount = 0xffbdbdbd;
inline constexpr std::uint32_t k_dim = 0xff777777;
inline constexpr std::uint32_t k_warn = 0xffd99a7a;
inline constexpr std::uint32_t k_title = 0xffefe6c8;
inline constexpr std::uint32_t k_good = 0xff9ec49a;
inline constexpr std::uint32_t k_depot_label = 0xffc0c0c0;
inline constexpr std::uint32_t k_depot_count = 0xff7a7a7a;

// The market's widget style (text, fields, selection, buttons, frames, scroll bars) while alive.
using ScopedMarketStyle = ui::ScopedBodyStyle;

// The dimming backdrop of a modal dialog, 0x8c000000 over the screen. The toolkit paints modal
// backdrops after all windows, from its style, so a colour pushed around the dialog never reaches
// it: the style's own backdrop colour is set instead (the one every dialog of the client asks for).
void use_dialog_backdrop();

// Paints a text with its anchor at `point` and notes it for the test driver; returns its width.
float text_at(ImDrawList& painter, ImVec2 point, ui::TextAnchor anchor, std::string_view text, float size,
              std::uint32_t argb);
// Paints a text inside `rect` (cut with "…" when too wide) and notes it under the whole text.
void text_in(ImDrawList& painter, const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size,
             std::uint32_t argb);
// A toolkit label, wrapped at the region's wrap position when set, noted for the test driver.
void label(std::string_view text, float size, std::uint32_t argb);

// A tab_button noted under `note`; true when clicked.
bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, std::string_view note,
            bool highlighted, bool enabled, float size);

// The coin badge for a coin offer, else the item's icon tile.
void offer_icon(ImDrawList& painter, const ui::WidgetRect& rect, const net::MarketOffer& offer,
                const ItemIconLookup& icons);
// The colour of an offer's name: gold for coins, the item's rarity colour, else plain.
std::uint32_t offer_name_colour(const net::MarketOffer& offer);
// The rarity colour of a tier, or `otherwise` for none.
std::uint32_t rarity_colour_or(std::uint8_t rarity, std::uint32_t otherwise);

// The coins row's label in the depot list: gold while chosen, dim without coins, else plain.
std::uint32_t coins_row_label_colour(bool chosen, std::uint32_t coin_balance);

void fill(ImDrawList& painter, const ui::WidgetRect& rect, std::uint32_t argb, float rounding = 0.0f,
          ImDrawFlags flags = 0);
void line(ImDrawList& painter, ImVec2 from, ImVec2 to, std::uint32_t argb);

// A cell of a row painted as a column title is (the seller, the time left), in its column's
// alignment, cut to the cell (market_cell); noted for the test driver.
void label_cell(ImDrawList& painter, std::span<const ui::TableColumn> columns, std::size_t index, float centre_y,
                std::string_view text, std::uint32_t argb);

// The cells the Buy and My offers rows share: the row's bottom line, the icon `icon_inset` points
// in, the name up to the first column's end, then amount, unit price and total right-aligned in
// columns 1 to 3. Returns the row's middle height.
float offer_row_cells(ImDrawList& painter, const ui::WidgetRect& rect, std::span<const ui::TableColumn> columns,
                      const net::MarketOffer& offer, const ItemIconLookup& icons, float icon_inset);

}  // namespace kavra::app::market_paint
