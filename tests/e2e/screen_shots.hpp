#pragma once
// Reading the program's screen dumps: a dump as RGB pixels, the boxes of touching pixels of one
// kind (a button's fill, a marker's colour), and taking dumps while the program runs: one dump to
// mark that a frame has passed, or dumps frame after frame until one shows what a step looks for.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/render/builtin_test_codec.hpp"

namespace kavra::e2e {

using Rgb = std::array<int, 3>;

// One screen dump.
struct Shot {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  Rgb at(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
};

// None while the file is missing or not yet written whole.
inline std::optional<Shot> read_shot(const std::filesystem::path& png_file) {
  const std::string bytes = read_all(png_file);
  auto png = test::decode_png(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (!png) return std::nullopt;
  return Shot{static_cast<int>(png->width), static_cast<int>(png->height), std::move(png->rgba)};
}

// Each channel within `tolerance` of `want`.
inline bool near(const Rgb& got, const Rgb& want, int tolerance) {
  for (std::size_t c = 0; c < 3; ++c) {
    if (std::abs(got[c] - want[c]) > tolerance) return false;
  }
  return true;
}

// A rectangle of the shot, corners included, and how many of its pixels were of the kind.
struct Box {
  int x0 = 0;
  int y0 = 0;
  int x1 = -1;
  int y1 = -1;
  std::size_t pixels = 0;

  int width() const { return x1 - x0 + 1; }
  int height() const { return y1 - y0 + 1; }
  int middle_x() const { return (x0 + x1) / 2; }
  int middle_y() const { return (y0 + y1) / 2; }
};

// The bounding boxes of the groups of side-by-side pixels that `kind` accepts, inside the
// rectangle [x0, x1) × [y0, y1), in the order of their first pixel (rows top to bottom).
template <class Kind>
std::vector<Box> boxes_of(const Shot& shot, Kind kind, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, shot.width);
  y1 = std::min(y1, shot.height);
  std::vector<Box> boxes;
  if (x0 >= x1 || y0 >= y1) return boxes;
  const int w = x1 - x0;
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(w) * static_cast<std::size_t>(y1 - y0), 0);
  const auto index = [&](int x, int y) {
    return static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x - x0);
  };
  std::vector<std::array<int, 2>> stack;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      if (seen[index(x, y)] != 0 || !kind(shot.at(x, y))) continue;
      Box box{x, y, x, y, 0};
      seen[index(x, y)] = 1;
      stack.push_back({x, y});
      while (!stack.empty()) {
        const auto [px, py] = stack.back();
        stack.pop_back();
        ++box.pixels;
        box.x0 = std::min(box.x0, px);
        box.x1 = std::max(box.x1, px);
        box.y0 = std::min(box.y0, py);
        box.y1 = std::max(box.y1, py);
        for (const auto& [dx, dy] : {std::array<int, 2>{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
          const int nx = px + dx;
          const int ny = py + dy;
          if (nx < x0 || ny < y0 || nx >= x1 || ny >= y1 || seen[index(nx, ny)] != 0) continue;
          if (!kind(shot.at(nx, ny))) continue;
          seen[index(nx, ny)] = 1;
          stack.push_back({nx, ny});
        }
      }
      boxes.push_back(box);
    }
  }
  return boxes;
}

template <class Kind>
std::vector<Box> boxes_of(const Shot& shot, Kind kind) {
  return boxes_of(shot, kind, 0, 0, shot.width, shot.height);
}

// The fill of the toolkit's buttons (not hovered, not pressed) over the HUD's windows and bar.
inline bool button_fill(const Rgb& c) { return near(c, {35, 68, 108}, 6); }

// The buttons of the HUD's menu bar along the window's bottom edge, left to right ("HP/MP", "Skills",
// "Battle", "VIP", "Chat", "Minimap", "Inventory", "Hotkeys", "Options", ...).
inline std::vector<Box> menu_bar_buttons(const Shot& shot) {
  std::vector<Box> buttons;
  for (const Box& box : boxes_of(shot, button_fill, 0, shot.height - 40, shot.width, shot.height)) {
    // Narrow groups are bits of a label's surroundings, not a button with a word on it.
    if (box.width() >= 20 && box.height() >= 12) buttons.push_back(box);
  }
  std::ranges::sort(buttons, {}, &Box::x0);
  return buttons;
}

// The dialogs' buttons are blue over their dark grey, in another shade than the HUD's.
inline bool dialog_blue(const Rgb& c) { return c[2] >= c[0] + 40 && c[2] >= c[1] + 20; }

// The box around the dialog-blue pixels inside [x0, x1) × [y0, y1) of the shot; none without any.
inline std::optional<Box> button_in(const Shot& shot, int x0, int y0, int x1, int y1) {
  const std::vector<Box> boxes = boxes_of(shot, dialog_blue, x0, y0, x1, y1);
  if (boxes.empty()) return std::nullopt;
  Box all = boxes.front();
  for (const Box& box : boxes) {
    all.x0 = std::min(all.x0, box.x0);
    all.y0 = std::min(all.y0, box.y0);
    all.x1 = std::max(all.x1, box.x1);
    all.y1 = std::max(all.y1, box.y1);
  }
  return all;
}

// A toolkit button held down, and any face of one: at rest (button_fill), under the pointer, or held.
inline bool button_held(const Rgb& c) { return near(c, {15, 135, 250}, 6); }
inline bool button_face(const Rgb& c) { return button_fill(c) || near(c, {66, 150, 250}, 6) || button_held(c); }

// Whether a button of the shot is still held: the program has not yet taken the release of a click
// on it, and a click elsewhere now would be lost. Read beside the button's left edge, clear of its label.
inline bool any_held(const Shot& shot, const std::vector<Box>& buttons) {
  return std::ranges::any_of(buttons, [&](const Box& b) { return button_held(shot.at(b.x0 + 2, b.middle_y())); });
}

// The menu bar's buttons alone, left to right, whether at rest, under the pointer or held: the
// groups of button faces on the row of the bar's first button. When the chat window lies over the
// bar's right part, its own buttons and its corner reach into the bar's band a little higher.
inline std::vector<Box> menu_bar_row(const Shot& shot) {
  std::vector<Box> faces;
  for (const Box& box : boxes_of(shot, button_face, 0, shot.height - 40, shot.width, shot.height)) {
    if (box.width() >= 20 && box.height() >= 12) faces.push_back(box);
  }
  std::ranges::sort(faces, {}, &Box::x0);
  std::vector<Box> row;
  for (const Box& box : faces) {
    if (std::abs(box.middle_y() - faces.front().middle_y()) <= 3) row.push_back(box);
  }
  return row;
}

// The demo ground's grass green.
inline bool grass_green(const Rgb& c) { return c[1] > c[0] + 40 && c[1] > c[2] + 40; }

// Whether a picture of the game view alone (the "world" dumps, 32 pixels a tile, the player's tile
// in the middle) shows the ground two tiles left and right of the player, clear of the player's own
// sprite: the world the player entered is drawn.
inline bool ground_beside_player(const Shot& world) {
  const int x = world.width / 2;
  const int y = world.height / 2;
  return world.contains(x - 64, y) && world.contains(x + 64, y) && grass_green(world.at(x - 64, y)) &&
         grass_green(world.at(x + 64, y));
}

// The close buttons of the windows over the game view: squares of their grey (60, 60, 60) around a
// lighter cross, in the order of their first pixel.
inline std::vector<Box> close_buttons(const Shot& shot) {
  std::vector<Box> found;
  for (const Box& box : boxes_of(shot, [](const Rgb& c) { return c == Rgb{60, 60, 60}; })) {
    const bool square = box.width() >= 10 && box.width() <= 40 && std::abs(box.width() - box.height()) <= 2;
    if (square && box.pixels * 2 >= static_cast<std::size_t>(box.width() * box.height())) found.push_back(box);
  }
  return found;
}

// What a step in the world waits for before it acts on the HUD or takes a dump to compare later ones
// with: a dump that shows the menu bar, with the windows' close buttons where the dump before had
// them. The frame that enters the world comes before the HUD, and a window that sizes itself to its
// contents shows from its second frame on, so the first dumps after the entry may lack either. Each
// call gives a check of its own, which remembers the dumps it was shown.
inline std::function<bool(const Shot&)> hud_settled() {
  return [last = std::optional<std::vector<Box>>()](const Shot& shot) mutable {
    const std::vector<Box> bar = menu_bar_row(shot);
    // "HP/MP" at the bar's left end: a window in front may shade the buttons under it.
    if (bar.empty() || bar.front().x0 > 12) {
      last.reset();
      return false;
    }
    std::vector<Box> now = close_buttons(shot);
    const bool same = last && std::ranges::equal(*last, now, [](const Box& a, const Box& b) {
                        return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
                      });
    last = std::move(now);
    return same;
  };
}

// Asks the running program for frame dumps through F10 and reads them: the screen's, or with
// "world" the game view's own picture.
class ScreenDumps {
 public:
  ScreenDumps(FakeKeyboard& keyboard, std::filesystem::path dump_folder, std::string prefix = "screen")
      : keyboard_(keyboard), folder_(std::move(dump_folder)), prefix_(std::move(prefix)) {}

  std::vector<std::filesystem::path> screens() const { return frame_dumps(folder_, prefix_); }

  // One more dump, written whole: a frame has run since the call. F10 is held until the dump comes:
  // a frame in which a pointer button went down, or a window holds the keyboard, does not take it.
  // None on time-out. It marks that a frame has passed; what a step looks for, `until` finds.
  std::optional<Shot> next() {
    const std::size_t before = screens().size();
    keyboard_.key("F10", true);
    std::optional<Shot> shot;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!shot && std::chrono::steady_clock::now() < give_up) {
      const std::vector<std::filesystem::path> now = screens();
      if (now.size() > before) shot = read_shot(now[before]);
      if (!shot) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    keyboard_.key("F10", false);
    return shot;
  }

  // F10 held: the program dumps frame after frame; the first new dump that `shows` accepts. A step's
  // effect can come a frame or two after the input, however slowly frames come.
  std::optional<Shot> until(const std::function<bool(const Shot&)>& shows) {
    std::size_t looked_at = screens().size();
    keyboard_.key("F10", true);
    std::optional<Shot> found;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!found && std::chrono::steady_clock::now() < give_up) {
      const std::vector<std::filesystem::path> now = screens();
      for (std::size_t n = looked_at; n < now.size() && !found; ++n) {
        // The newest dump may still be being written: it is read again on the next round.
        std::optional<Shot> shot = read_shot(now[n]);
        if (!shot) break;
        looked_at = n + 1;
        if (shows(*shot)) found = std::move(shot);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    keyboard_.key("F10", false);
    return found;
  }

 private:
  FakeKeyboard& keyboard_;
  std::filesystem::path folder_;
  std::string prefix_;
};

}  // namespace kavra::e2e
