#pragma once
// Runs that find the program's buttons in its screen dumps and click them through the X test
// extension: a dump as a picture, the menu bar's buttons, the middle of a button's colour in an
// area, a click at a point of the window, and waiting for the first dump that shows something.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {

// The toolkit's buttons are blue over the windows' dark grey; the world around the player is green.
inline bool button_blue(int r, int g, int b) { return b >= r + 40 && b >= g + 20; }

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  std::array<int, 3> rgb(int x, int y) const {
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[at], rgba[at + 1], rgba[at + 2]};
  }
  bool blue(int x, int y) const {
    const std::array<int, 3> p = rgb(x, y);
    return button_blue(p[0], p[1], p[2]);
  }
};

struct Point {
  int x = 0;
  int y = 0;
};

// A button of the menu bar: its columns [left, right] and the middle row of the bar.
struct BarButton {
  int left = 0;
  int right = 0;
  int y = 0;
  Point middle() const { return Point{(left + right) / 2, y}; }
};

// The middle of the button-blue pixels inside [x0, x1) × [y0, y1) of the shot; none without any.
inline std::optional<Point> blue_middle(const Shot& shot, int x0, int y0, int x1, int y1) {
  int min_x = x1, min_y = y1, max_x = -1, max_y = -1;
  for (int y = std::max(y0, 0); y < std::min(y1, shot.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min(x1, shot.width); ++x) {
      if (!shot.blue(x, y)) continue;
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (max_x < 0) return std::nullopt;
  return Point{(min_x + max_x) / 2, (min_y + max_y) / 2};
}

// The menu bar runs along the window's bottom edge with its buttons in a row ("HP/MP", "Skills",
// "Battle", "VIP", "Chat", ... and at the right end "Store" and "Logout"). The middles of its
// buttons from left to right: the runs of columns whose top and bottom rows in the bar's band are
// button blue.
inline std::vector<BarButton> menu_bar_buttons(const Shot& shot) {
  // The band: where the first buttons, in the window's bottom-left corner, are blue.
  int top = shot.height, bottom = -1;
  for (int y = shot.height - 60; y < shot.height; ++y) {
    for (int x = 0; x < shot.width / 4; ++x) {
      if (shot.blue(x, y)) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
  }
  std::vector<BarButton> buttons;
  if (bottom < 0) return buttons;
  int start = -1;
  for (int x = 0; x <= shot.width; ++x) {
    // A button's colour fills its top and bottom rows, clear of its label.
    const bool blue = x < shot.width && shot.blue(x, top + 1) && shot.blue(x, bottom - 1);
    if (blue && start < 0) start = x;
    if (!blue && start >= 0) {
      // Narrow runs are window borders and the like, not buttons with a word on them.
      if (x - start >= 20) buttons.push_back(BarButton{start, x - 1, (top + bottom) / 2});
      start = -1;
    }
  }
  return buttons;
}

class ScreenShotRun : public ClientRunTest {
 protected:
  // A click at a point of the window whose top-left corner is at (left, top) on the screen. The
  // pointer enters the window anew for each click (from the screen's corner, outside the centred
  // window), so that the window has the pointer when the button goes down.
  static void click_at(FakeKeyboard& pointer, int left, int top, const Point& at) {
    pointer.point_at_centre();
    pointer.point_at(left + at.x, top + at.y);
    pointer.click(100ms);
  }

  // The first new screen dump, written whole, that shows what `shows` looks for: F10 is held while
  // the program dumps frame after frame (it takes the key only in frames without a pointer press,
  // and a click's effect shows a frame or two later); none when no such dump came.
  template <class Shows>
  std::optional<Shot> wait_for_shot(FakeKeyboard& keyboard, Shows shows) {
    const std::size_t before = dumps("screen").size();
    keyboard.key("F10", true);
    std::optional<Shot> found;
    std::size_t looked_at = before;
    const auto give_up = std::chrono::steady_clock::now() + 30s;
    while (!found && std::chrono::steady_clock::now() < give_up) {
      const std::vector<std::filesystem::path> screen = dumps("screen");
      // The newest dump may still be being written: it is read again on the next round.
      for (std::size_t n = looked_at; n < screen.size() && !found; ++n) {
        const std::string bytes = read_all(screen[n]);
        const auto png = test::decode_png(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        if (!png) break;
        looked_at = n + 1;
        Shot shot{static_cast<int>(png->width), static_cast<int>(png->height), png->rgba};
        if (shows(shot)) found = std::move(shot);
      }
      std::this_thread::sleep_for(20ms);
    }
    keyboard.key("F10", false);
    return found;
  }
};

}  // namespace kavra::e2e
