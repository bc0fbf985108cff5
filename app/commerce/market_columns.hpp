#pragma once
// The columns of the market's two offer tables. Plain geometry: the Buy table's share its flexible
// width between ITEM and SELLER; the My offers table gives all of it to ITEM.

#include <array>

#include "ui/window_text.hpp"

namespace kavra::app {

// ITEM, QTY., PRICE EACH, TOTAL, SELLER, ENDS from `left` (the middle area's left edge + 12), for a
// middle area `middle_width` wide.
std::array<ui::TableColumn, 6> buy_table_columns(float left, float middle_width);

// ITEM, QTY., PRICE EACH, TOTAL, ENDS and the unlabelled button column from `left` (the window's
// left edge + 16), for a window `window_width` wide.
std::array<ui::TableColumn, 6> my_offers_columns(float left, float window_width);

}  // namespace kavra::app
