/*
 * Computes the horizontal edges of the columns in the two offer tables, and the part of a column
 * its text may fill. Each table function works out the flexible width left over by its fixed
 * columns and passes six widths to lay_out, which sets them side by side. market_cell then takes
 * the finished columns, so headers and rows can share one layout.
 */
#include "app/commerce/market_columns.hpp"

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace kavra::app {

namespace {

struct ColumnSpec {
  std::string_view label;
  float width = 0.0f;
  ui::ColumnAlign align = ui::ColumnAlign::Left;
};

// Each column starts where the one before it ends; the space between texts comes from market_cell.
std::array<ui::TableColumn, 6> lay_out(float left, const std::array<ColumnSpec, 6>& specs) {
  std::array<ui::TableColumn, 6> columns;
  float x = left;
  for (std::size_t i = 0; i < specs.size(); ++i) {
    columns[i] = ui::TableColumn{x, x + specs[i].width, specs[i].label, specs[i].align};
    x += specs[i].width;
  }
  return columns;
}

}  // namespace

std::array<ui::TableColumn, 6> buy_table_columns(float left, float middle_width) {
  constexpr float k_fixed = 48.0f + 92.0f + 92.0f + 44.0f;
  // The 24 is the margin of 12 at both sides. A middle area of 700 leaves 400, split 2.0 to 1.2:
  // ITEM gets 250 and SELLER 150. Below 300 both shrink to 0 and the fixed columns keep their
  // width.
  const float w = std::max(0.0f, middle_width - 24.0f - k_fixed);
  using ui::ColumnAlign;
  return lay_out(left, {{{"ITEM", 2.0f * w / 3.2f, ColumnAlign::Left},
                         {"QTY.", 48.0f, ColumnAlign::Right},
                         {"PRICE EACH", 92.0f, ColumnAlign::Right},
                         {"TOTAL", 92.0f, ColumnAlign::Right},
                         {"SELLER", 1.2f * w / 3.2f, ColumnAlign::Left},
                         {"ENDS", 44.0f, ColumnAlign::Right}}});
}

std::array<ui::TableColumn, 6> my_offers_columns(float left, float window_width) {
  constexpr float k_fixed = 64.0f + 110.0f + 110.0f + 90.0f + 110.0f;
  // The fixed columns take 484 and the two margins 32, so a window of 900 leaves 384 for ITEM.
  const float w = std::max(0.0f, window_width - 32.0f - k_fixed);
  using ui::ColumnAlign;
  return lay_out(left, {{{"ITEM", w, ColumnAlign::Left},
                         {"QTY.", 64.0f, ColumnAlign::Right},
                         {"PRICE EACH", 110.0f, ColumnAlign::Right},
                         {"TOTAL", 110.0f, ColumnAlign::Right},
                         {"ENDS", 90.0f, ColumnAlign::Right},
                         {"", 110.0f, ColumnAlign::Right}}});
}

CellSpan market_cell(std::span<const ui::TableColumn> columns, std::size_t index) {
  const ui::TableColumn& column = columns[index];
  const float gap = index == 0 ? 0.0f : kMarketCellGap;
  // The min keeps x0 from passing x1 when a column is narrower than the gap, as SELLER is at width
  // 0.
  return CellSpan{std::min(column.x0 + gap, column.x1), column.x1};
}

}  // namespace kavra::app
