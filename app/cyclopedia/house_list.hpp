#pragma once
// The cyclopedia's Houses tab, its list side: the towns and the SHOW filter in the left pane, the
// search box, the sortable header and the listed houses in the order the header chose. UI thread,
// inside the window.

#include <chrono>
#include <cstdint>
#include <vector>

#include "app/cyclopedia/cyclopedia_view.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

// The houses the tab lists, in display order, with their seconds left now.
std::vector<ui::HouseRow> listed_house_rows(const CyclopediaState& state, CyclopediaClock::time_point now);

// The header's five column ranges from the middle pane's left edge + 12, given the pane's width.
struct HouseColumnRange {
  float x0 = 0.0f;
  float x1 = 0.0f;
};
std::vector<HouseColumnRange> house_column_ranges(float pane_x0, float pane_width);

void draw_house_list(CyclopediaFrame& frame);

}  // namespace kavra::app
