// The minimap window in the real program: in the map preview, a screen dump shows the baked picture
// of the demo grid with the player's dot in its middle and the label "Floor 7" under it; after
// PageUp the label reads "Floor 6".

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "map_preview_run.hpp"
#include "screen_shots.hpp"

namespace kavra::e2e {
namespace {

constexpr Rgb k_player_dot = {255, 60, 60};
// The demo grid's ground has no minimap colour, so its tiles show the bake's clear colour, 0.05 of
// full in each channel.
constexpr Rgb k_demo_grid = {13, 13, 13};

// The picture around a dot: the group of the grid's colour that surrounds it.
std::optional<Box> picture_around(const Shot& shot, const Box& dot) {
  const auto grid = [](const Rgb& c) { return near(c, k_demo_grid, 2); };
  for (const Box& box : boxes_of(shot, grid, dot.x0 - 400, dot.y0 - 400, dot.x1 + 400, dot.y1 + 400)) {
    if (box.x0 < dot.x0 && box.x1 > dot.x1 && box.y0 < dot.y0 && box.y1 > dot.y1) return box;
  }
  return std::nullopt;
}

// The player's dot: a few pixels of its colour inside a picture of the grid.
std::optional<Box> player_dot(const Shot& shot) {
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return near(c, k_player_dot, 8); })) {
    if (box.width() <= 8 && box.height() <= 8 && picture_around(shot, box)) return box;
  }
  return std::nullopt;
}

// The light pixels of text, over the windows' dark fill.
bool ink(const Rgb& c) { return std::min({c[0], c[1], c[2]}) >= 128; }

// The floor label under the picture: its ink as rows of '#' and '.', from the first inked column
// right of the floor buttons to the last; empty when there is none.
std::vector<std::string> floor_label(const Shot& shot, const Box& picture) {
  const int top = picture.y1 + 3;
  const int bottom = picture.y1 + 32;
  int left = picture.x0;
  for (const Box& button : boxes_of(shot, button_fill, picture.x0, top, picture.x1 + 40, bottom)) {
    left = std::max(left, button.x1 + 1);
  }
  int first = -1;
  int last = -1;
  int y0 = bottom;
  int y1 = top;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < std::min(picture.x1 + 40, shot.width); ++x) {
      if (!ink(shot.at(x, y))) continue;
      first = first < 0 ? x : std::min(first, x);
      last = std::max(last, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  std::vector<std::string> rows;
  if (first < 0) return rows;
  for (int y = y0; y <= y1; ++y) {
    std::string row;
    for (int x = first; x <= last; ++x) row += ink(shot.at(x, y)) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// The label's last glyph (after its last empty column) and what comes before it.
struct LabelParts {
  std::vector<std::string> head;
  std::vector<std::string> digit;
};
LabelParts split_last_glyph(const std::vector<std::string>& rows) {
  LabelParts parts;
  if (rows.empty()) return parts;
  const std::size_t width = rows.front().size();
  std::size_t cut = 0;
  for (std::size_t x = width; x-- > 0;) {
    const bool empty = std::ranges::all_of(rows, [&](const std::string& row) { return row[x] == '.'; });
    if (empty) {
      cut = x;
      break;
    }
  }
  for (const std::string& row : rows) {
    parts.head.push_back(row.substr(0, cut));
    parts.digit.push_back(row.substr(cut + 1));
  }
  // The digit's own rows: without the empty ones above and below it.
  const auto blank = [](const std::string& row) { return row.find('#') == std::string::npos; };
  while (!parts.digit.empty() && blank(parts.digit.front())) parts.digit.erase(parts.digit.begin());
  while (!parts.digit.empty() && blank(parts.digit.back())) parts.digit.pop_back();
  return parts;
}

// Tells a 6 from a 7 by their strokes: a 7's top bar spans its width and no row crosses two
// strokes; a 6 closes a bowl in its lower half, whose rows cross two. 0 for anything else.
int six_or_seven(const std::vector<std::string>& digit) {
  if (digit.size() < 6) return 0;
  const auto runs = [](const std::string& row) {
    int n = 0;
    for (std::size_t x = 0; x < row.size(); ++x) n += row[x] == '#' && (x == 0 || row[x - 1] != '#') ? 1 : 0;
    return n;
  };
  const std::size_t width = digit.front().size();
  const bool top_bar = std::ranges::count(digit.front(), '#') * 5 >= static_cast<std::ptrdiff_t>(width) * 4;
  bool bowl = false;
  for (std::size_t y = digit.size() / 2; y < digit.size(); ++y) bowl = bowl || runs(digit[y]) >= 2;
  const bool single = std::ranges::all_of(digit, [&](const std::string& row) { return runs(row) <= 1; });
  if (top_bar && single) return 7;
  if (!top_bar && bowl) return 6;
  return 0;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

class MinimapRun : public MapPreviewRun {};

TEST_F(MinimapRun, shows_the_grid_and_the_player_dot_and_page_up_shows_floor_6) {
  std::optional<Shot> floor_7;
  std::optional<Shot> floor_6;
  const std::string err = run_preview([&] {
    ScreenDumps dumps = screen_dumps();
    // The first bake comes with the first frames of the preview.
    floor_7 = dumps.until([](const Shot& shot) { return player_dot(shot).has_value(); });
    if (!floor_7) return;
    const std::optional<Box> picture = picture_around(*floor_7, *player_dot(*floor_7));
    if (!picture) return;
    keyboard_->tap("Page_Up", 100ms);
    // The floor changes in the frame that takes the key; a later frame's dump shows it.
    floor_6 = dumps.until(
        [&](const Shot& shot) { return six_or_seven(split_last_glyph(floor_label(shot, *picture)).digit) != 7; });
  });

  ASSERT_TRUE(floor_7) << "no player dot in the dumps\n" << err;
  const Box dot = *player_dot(*floor_7);
  const std::optional<Box> picture = picture_around(*floor_7, dot);
  ASSERT_TRUE(picture) << err;
  // A square picture of the HUD's minimap size, the dot in its middle, filled with the grid's colour
  // but for the dot.
  EXPECT_NEAR(picture->width(), picture->height(), 2);
  EXPECT_GE(picture->width(), 96);
  EXPECT_LE(picture->width(), 360);
  EXPECT_NEAR(dot.middle_x(), picture->middle_x(), 3);
  EXPECT_NEAR(dot.middle_y(), picture->middle_y(), 3);
  const std::size_t area = static_cast<std::size_t>(picture->width()) * static_cast<std::size_t>(picture->height());
  EXPECT_GE(picture->pixels, area - 100);
  EXPECT_EQ(floor_7->at(dot.middle_x(), dot.middle_y()), k_player_dot);

  const LabelParts before = split_last_glyph(floor_label(*floor_7, *picture));
  ASSERT_FALSE(before.digit.empty()) << "no floor label under the picture";
  EXPECT_EQ(six_or_seven(before.digit), 7) << joined(before.digit);

  ASSERT_TRUE(floor_6) << "the label did not change after PageUp\n" << err;
  EXPECT_NE(err.find(" | floor 6"), std::string::npos) << err;
  const LabelParts after = split_last_glyph(floor_label(*floor_6, *picture));
  // "Floor " stays, the digit turns into a 6.
  EXPECT_EQ(after.head, before.head) << joined(after.head);
  EXPECT_EQ(six_or_seven(after.digit), 6) << joined(after.digit);
}

}  // namespace
}  // namespace kavra::e2e
