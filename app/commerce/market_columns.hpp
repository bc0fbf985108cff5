#pragma once
// The columns of the market's two offer tables. Plain geometry: the Buy table's share its flexible
// width between ITEM and SELLER; the My offers table gives all of it to ITEM.

#include <array>
#include <cstddef>
#include <span>

#include "ui/window_text.hpp"

namespace kavra::app {

// ITEM, QTY., PRICE EACH, TOTAL, SELLER, ENDS from `left` (the middle area's left edge + 12), for a
// middle area `middle_width` wide.
std::array<ui::TableColumn, 6> buy_table_columns(float left, float middle_width);

// ITEM, QTY., PRICE EACH, TOTAL, ENDS and the unlabelled button column from `left` (the window's
// left edge + 16), for a window `window_width` wide.
std::array<ui::TableColumn, 6> my_offers_columns(float left, float window_width);

// Points kept free between the text of one cell and the next.
inline constexpr float kMarketCellGap = 10.0f;

// Where the text of cell `index` may go: its column, less kMarketCellGap at the left wherever a
// column stands before it. Texts are cut to their cell, so a right-aligned number never runs into
// a left-aligned name after it.
struct CellSpan {
  float x0 = 0.0f;
  float x1 = 0.0f;
};
CellSpan market_cell(std::span<const ui::TableColumn> columns, std::size_t index);

}  // namespace kavra::app
