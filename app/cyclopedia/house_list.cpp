/*
 * Lays out the Houses tab as three panes and works out the rows of the middle one. draw_house_list
 * waits until a house list is present, then draws the left, middle and detail panes in that order,
 * all from the same CyclopediaState. Clicks on the filters and the header go into that state, or
 * for a town also get the frame's requests, and listed_house_rows filters and sorts afresh from it
 * each frame, so there is no stored order to keep up to date.
 */
#include "app/cyclopedia/house_list.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <string_view>

#include "app/cyclopedia/cyclopedia_actions.hpp"
#include "app/cyclopedia/cyclopedia_paint.hpp"
#include "app/cyclopedia/house_table.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_fields.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

namespace cp = cyclopedia_paint;
using ui::WidgetRect;

// The middle pane ends where this width begins, and side_panes and the detail pane use the same
// value, so the three stay aligned.
constexpr float k_right_pane = 252.0f;
constexpr float k_row_height = 26.0f;
// One pixel more than the row height, which leaves a gap between neighbouring rows.
constexpr float k_row_pitch = 27.0f;

// The value is what house_show stores and filter_house_indices receives, so it must keep the
// meaning that filter gives it; the label is only shown.
struct ShowOption {
  std::uint8_t value;
  std::string_view label;
};
constexpr std::array<ShowOption, 4> k_show_options{{
    {0, "All"},
    {1, "Without owner"},
    {2, "Auctions running"},
    {3, "Owned"},
}};

std::uint64_t elapsed_seconds(const CyclopediaState& state, CyclopediaClock::time_point now) {
  // A negative difference cast to unsigned would become a huge elapsed time, so a clock at or
  // before the arrival time counts as zero. Otherwise whole seconds are counted: 2.9 seconds give
  // 2.
  if (now <= state.houses_received_at) return 0;
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::seconds>(now - state.houses_received_at).count());
}

bool list_row(float x0, float y, const ui::WidgetId& id, std::string_view label, std::uint64_t count, bool selected) {
  const WidgetRect row{x0 + 8, y, x0 + 164, y + k_row_height};
  const bool clicked = ui::list_row_with_count(row, id, label, count, selected);
  ui::note_rect(label, ImVec2(row.min_x, row.min_y), ImVec2(row.max_x, row.max_y));
  return clicked;
}

void left_pane(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& area) {
  CyclopediaState& state = frame.state;
  // Needs a loaded list; draw_house_list returns before this call when there is none.
  const net::HouseList& houses = *state.houses;
  const float x0 = area.min_x;
  cp::pane_label(painter, x0 + 14, area.min_y + 16, "TOWN");
  float y = area.min_y + 30;
  for (const net::HouseTown& town : houses.towns) {
    if (list_row(x0, y, ui::WidgetId("house_town", town.id), town.name, town.house_count, town.id == houses.town)) {
      choose_house_town(state, town.id, frame.requests);
    }
    y += k_row_pitch;
  }
  const float show_label_y = y + 14;
  cp::pane_label(painter, x0 + 14, show_label_y, "SHOW");
  y = show_label_y + 14;
  for (const ShowOption& option : k_show_options) {
    // The count uses the table's own filter but is not given house_search, so the numbers stay put
    // while the player types.
    const std::size_t count = ui::filter_house_indices(houses.houses, option.value, "").size();
    if (list_row(x0, y, ui::WidgetId("house_show", option.value), option.label, count,
                 state.house_show == option.value)) {
      state.house_show = option.value;
    }
    y += k_row_pitch;
  }
}

void header(CyclopediaState& state, ImDrawList& painter, const WidgetRect& mid, float top) {
  const std::vector<HouseColumnRange> ranges = house_column_ranges(mid.min_x, mid.max_x - mid.min_x);
  const std::array<std::string, 5> labels = house_header_labels(state);
  std::array<ui::TableColumn, 5> columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // Name and status are left-aligned and the rest right-aligned, matching the cells that
    // house_row draws under them.
    const bool left = i == 0 || i == 2;
    columns[i] =
        ui::TableColumn{ranges[i].x0, ranges[i].x1, labels[i], left ? ui::ColumnAlign::Left : ui::ColumnAlign::Right};
  }
  const WidgetRect band{mid.min_x, top + 48, mid.max_x, top + 74};
  ui::draw_table_header(painter, band, columns);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const WidgetRect cell{ranges[i].x0, band.min_y, ranges[i].x1, band.max_y};
    const ui::WidgetResponse response = ui::click_area(cell, ui::WidgetId("house_sort", i), labels[i]);
    if (response.hovered) ui::hover_text(ui::kSortHeaderHint);
    // The column index is the sort key handed on, so ranges, labels and sort columns must keep one
    // order.
    if (response.clicked) click_house_header(state, static_cast<std::uint8_t>(i));
  }
  cp::line(painter, ImVec2(mid.min_x, top + 74), ImVec2(mid.max_x, top + 74), cp::k_rule);
}

void middle_pane(CyclopediaFrame& frame, ImDrawList& painter, const WidgetRect& mid) {
  CyclopediaState& state = frame.state;
  // Taken before the search field and header are handled, so typing or a header click changes the
  // rows from the next frame on. A click in the left pane, which is drawn earlier, already counts
  // in this one.
  const std::vector<ui::HouseRow> rows = listed_house_rows(state, frame.now);
  const float top = mid.min_y;
  ui::boxed_text_field(WidgetRect{mid.min_x + 12, top + 9, mid.max_x - 100, top + 39}, "house_search",
                       state.house_search, "Search house or owner...", ui::kNameFieldBytes);
  cp::text_at(painter, ImVec2(mid.max_x - 12, top + 24), ui::kRightCentre, fmt::format("{} houses", rows.size()), 12,
              cp::k_grey);
  cp::line(painter, ImVec2(mid.min_x, top + 48), ImVec2(mid.max_x, top + 48), cp::k_pane_line);
  header(state, painter, mid, top);

  const ImVec2 table_min(mid.min_x, top + 75);
  // ImGui reads a child size of zero or less as relative to the remaining space, so a very low
  // window is held at one pixel.
  const ImVec2 table_size(mid.max_x - mid.min_x, std::max(mid.max_y - 2 - table_min.y, 1.0f));
  ImGui::SetCursorScreenPos(table_min);
  if (ImGui::BeginChild("cyclopedia_houses", table_size, false, ImGuiWindowFlags_NoBackground)) {
    // The same arguments as in header, so cells and headings line up.
    draw_house_rows(state, rows, house_column_ranges(mid.min_x, mid.max_x - mid.min_x));
  }
  // ImGui requires EndChild even when BeginChild returned false.
  ImGui::EndChild();
}

}  // namespace

std::vector<ui::HouseRow> listed_house_rows(const CyclopediaState& state, CyclopediaClock::time_point now) {
  if (!state.houses) return {};
  const std::vector<net::HouseEntry>& houses = state.houses->houses;
  std::vector<std::size_t> indices = ui::filter_house_indices(houses, state.house_show, state.house_search);
  // One elapsed value serves both the sort and the rows, so the order by time left and the times
  // shown belong to the same moment.
  const std::uint64_t elapsed = elapsed_seconds(state, now);
  ui::sort_house_indices(indices, houses, ui::TableSort{state.house_sort_column, state.house_sort_descending}, elapsed);
  return ui::house_table_rows(houses, indices, elapsed);
}

std::vector<HouseColumnRange> house_column_ranges(float pane_x0, float pane_width) {
  // Takes off 12 pixels of margin on each side and the 230 of the three fixed columns (56, 104 and
  // 70). The rest is split two to one between columns 0 and 2: a pane 614 wide leaves 360, giving
  // 240 and 120. Below 254 both become zero rather than negative.
  const float free = std::max(pane_width - 24 - 230, 0.0f);
  const std::array<float, 5> widths = {free * 2.4f / 3.6f, 56, free * 1.2f / 3.6f, 104, 70};
  std::vector<HouseColumnRange> ranges;
  float x = pane_x0 + 12;
  for (const float width : widths) {
    ranges.push_back({x, x + width});
    x += width;
  }
  return ranges;
}

void draw_house_list(CyclopediaFrame& frame) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const WidgetRect area{frame.body.min_x, frame.top(), frame.body.max_x, frame.body.max_y};
  // The left pane takes 172 pixels, so an area from 0 to 1000 leaves 172 to 748 for the middle.
  const WidgetRect mid{area.min_x + 172, area.min_y, area.max_x - k_right_pane, area.max_y};
  if (!frame.state.houses) {
    cp::text_at(painter, ImVec2((mid.min_x + mid.max_x) / 2, (mid.min_y + mid.max_y) / 2), ui::kCentre, "Loading...",
                13, cp::k_dim);
    return;
  }
  cp::side_panes(painter, area, k_right_pane);
  left_pane(frame, painter, area);
  middle_pane(frame, painter, mid);
  draw_house_tab(frame, WidgetRect{area.max_x - k_right_pane, area.min_y, area.max_x, area.max_y});
}

}  // namespace kavra::app
