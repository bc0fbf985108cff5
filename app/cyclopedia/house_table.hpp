#pragma once
// The Houses tab's table rows and its detail pane: the rows of the listed houses with their status,
// bid and time left, a click selecting one; and the selected house's preview with "Map" and the
// floor buttons, its facts and the bid form. The pane asks for something only through the frame's
// requests (a bid, or the house on the minimap). UI thread, inside the window.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/cyclopedia/cyclopedia_view.hpp"
#include "app/cyclopedia/house_list.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

// Inside the table's scroll area, at its layout position: one row per listed house, or the empty
// text.
void draw_house_rows(CyclopediaState& state, const std::vector<ui::HouseRow>& rows,
                     const std::vector<HouseColumnRange>& columns);

// The detail pane in `pane`.
void draw_house_tab(CyclopediaFrame& frame, const ui::WidgetRect& pane);

}  // namespace kavra::app
