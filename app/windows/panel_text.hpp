#pragma once
// Small text pieces the side-panel windows and the game view share: the word wrap of speech texts
// and the lines of the floor indicator.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::app::windows {

// Word wrap to lines of at most `max_chars` characters (Unicode scalar values), joined by "\n".
// Words are split at every single space (two spaces give an empty word, kept as one space when it
// fits); a word longer than a line is cut into full lines. `max_chars` of 0 counts as 1.
std::string wrap_to_chars(std::string_view text, std::size_t max_chars);

// One line of the floor indicator with its colour (ARGB).
struct IndicatorLine {
  std::string text;
  std::uint32_t colour = 0xFFFFFFFF;
  friend bool operator==(const IndicatorLine&, const IndicatorLine&) = default;
};

// "Floor {floor}  |  Pos ({x}, {y}, {z})" in white, then each present text in its own colour:
// light blue, yellow, light green, pale blue.
std::vector<IndicatorLine> floor_indicator_lines(std::uint8_t floor, std::int32_t x, std::int32_t y, std::uint8_t z,
                                                 const std::array<std::optional<std::string>, 4>& texts);

// Draws the lines in a column inside the current toolkit window, each on a dark background.
void draw_floor_indicator_lines(const std::vector<IndicatorLine>& lines);

}  // namespace kavra::app::windows
