#pragma once
// How bright a control is drawn, in frames read back from the program's renderer (ui_read_back.hpp),
// for tests that compare a control that cannot act with the same control enabled: the mean
// brightness of its whole area, and of its label's pixels.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kavra::app::testing {

// A frame read back: RGBA pixels, row after row.
struct DrawnFrame {
  std::vector<std::uint8_t> rgba;
  int width = 0;

  // The brightness of the pixel at `index` (row-major), between 0 and 1: the mean of its colour
  // channels.
  double brightness(std::size_t index) const {
    const std::size_t at = index * 4;
    return (rgba.at(at) + rgba.at(at + 1) + rgba.at(at + 2)) / (3.0 * 255.0);
  }
};

// The pixels of a control's rectangle (in window pixels), less one at each edge, row-major indices.
inline std::vector<std::size_t> pixels_inside(const DrawnFrame& frame, ImVec2 min, ImVec2 max) {
  std::vector<std::size_t> inside;
  for (int y = static_cast<int>(min.y) + 1; y < static_cast<int>(max.y) - 1; ++y) {
    for (int x = static_cast<int>(min.x) + 1; x < static_cast<int>(max.x) - 1; ++x) {
      inside.push_back(static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width) +
                       static_cast<std::size_t>(x));
    }
  }
  return inside;
}

// The label's pixels among `area`: those that `frame` draws clearly brighter than the control's fill,
// over half the way from the area's median brightness to its brightest.
inline std::vector<std::size_t> label_pixels(const DrawnFrame& frame, const std::vector<std::size_t>& area) {
  std::vector<double> levels;
  for (const std::size_t i : area) levels.push_back(frame.brightness(i));
  if (levels.empty()) return {};
  std::vector<double> sorted = levels;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const double fill = sorted[sorted.size() / 2];
  const double brightest = *std::max_element(levels.begin(), levels.end());
  std::vector<std::size_t> label;
  for (std::size_t k = 0; k < area.size(); ++k) {
    if (brightest - fill > 0.1 && levels[k] > (fill + brightest) / 2.0) label.push_back(area[k]);
  }
  return label;
}

inline double mean_brightness(const DrawnFrame& frame, const std::vector<std::size_t>& pixels) {
  double sum = 0.0;
  for (const std::size_t i : pixels) sum += frame.brightness(i);
  return pixels.empty() ? 0.0 : sum / static_cast<double>(pixels.size());
}

// A control's brightness in one frame: its area's and its label's.
struct ControlBrightness {
  double area = 0.0;
  double label = 0.0;
};

// The control at `min`–`max` (window pixels) in two frames, where it cannot act and where it can;
// its label's pixels are found in the frame where it can act, and measured at the same places in
// both. Fails the test when the rectangle holds no label.
struct DisabledAndEnabled {
  ControlBrightness disabled;
  ControlBrightness enabled;
};
inline DisabledAndEnabled measure_control(const DrawnFrame& disabled, const DrawnFrame& enabled, ImVec2 min,
                                          ImVec2 max) {
  const std::vector<std::size_t> area = pixels_inside(enabled, min, max);
  const std::vector<std::size_t> label = label_pixels(enabled, area);
  EXPECT_GE(label.size(), 10u) << "no label found in the control's rectangle";
  return {{mean_brightness(disabled, area), mean_brightness(disabled, label)},
          {mean_brightness(enabled, area), mean_brightness(enabled, label)}};
}

// A disabled control looks disabled: faded towards what lies behind it, its area and its label
// clearly darker than when it can act (at most 90 % of their brightness then). The brightnesses are
// kept as the test's properties under `control`.
inline void expect_drawn_disabled(const std::string& control, const DisabledAndEnabled& seen) {
  const auto keep = [&](const char* what, double value) {
    ::testing::Test::RecordProperty(control + " " + what, std::to_string(value));
  };
  keep("area disabled", seen.disabled.area);
  keep("area enabled", seen.enabled.area);
  keep("label disabled", seen.disabled.label);
  keep("label enabled", seen.enabled.label);
  EXPECT_LT(seen.disabled.area, 0.9 * seen.enabled.area)
      << "area: " << seen.disabled.area << " disabled, " << seen.enabled.area << " enabled";
  EXPECT_LT(seen.disabled.label, 0.9 * seen.enabled.label)
      << "label: " << seen.disabled.label << " disabled, " << seen.enabled.label << " enabled";
}

}  // namespace kavra::app::testing
