#include "app/shell/window_restore.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {
constexpr std::string_view k_restore_target = "kavra_app::boot";
}  // namespace

namespace {

bool monitor_accepts(const MonitorRect& m, const WindowPosition& position) {
  // 64-bit sums: a monitor at the far edge of the 32-bit range must not wrap around.
  const std::int64_t x = position.x;
  const std::int64_t y = position.y;
  const bool accepts_x = std::int64_t{m.x} - 100 <= x && x < std::int64_t{m.x} + m.width - 100;
  const bool accepts_y = std::int64_t{m.y} - 10 <= y && y < std::int64_t{m.y} + m.height - 100;
  return accepts_x && accepts_y;
}

// The coordinates that show `pixels` at that scale; a scale that is not a positive number counts as 1.
WindowSize coordinates_of(WindowSize pixels, float pixels_per_coordinate) {
  if (!(pixels_per_coordinate > 0.0f) || !std::isfinite(pixels_per_coordinate)) return pixels;
  const auto side = [&](std::uint32_t v) {
    const double shown = std::round(static_cast<double>(v) / pixels_per_coordinate);
    return static_cast<std::uint32_t>(std::clamp(shown, 1.0, static_cast<double>(UINT32_MAX)));
  };
  return WindowSize{side(pixels.width), side(pixels.height)};
}

}  // namespace

WindowAttributes apply_window_state(WindowAttributes attributes, const WindowState& state,
                                    std::span<const MonitorRect> monitors, float pixels_per_coordinate) {
  const MonitorRect* home = nullptr;
  if (state.position) {
    for (const MonitorRect& m : monitors) {
      if (monitor_accepts(m, *state.position)) {
        attributes.position = *state.position;
        home = &m;
        break;
      }
    }
  }
  if (state.size) {
    // A size the monitor cannot show (a hand edit, a monitor since removed) would keep the window from
    // opening at every start; the monitor the window opens on, else the first one with an area, bounds it.
    if (home == nullptr) {
      for (const MonitorRect& m : monitors) {
        if (m.width > 0 && m.height > 0) {
          home = &m;
          break;
        }
      }
    }
    std::uint32_t max_width = k_max_window_side;
    std::uint32_t max_height = k_max_window_side;
    if (home != nullptr && home->width > 0 && home->height > 0) {
      max_width = std::min(max_width, home->width);
      max_height = std::min(max_height, home->height);
    }
    const WindowSize shown = coordinates_of(*state.size, pixels_per_coordinate);
    attributes.inner_size = WindowSize{std::min(shown.width, max_width), std::min(shown.height, max_height)};
  }
  if (state.fullscreen) {
    attributes.fullscreen = true;
  } else if (state.maximized) {
    attributes.maximized = true;
  }
  return attributes;
}

std::optional<WindowPosition> monitor_override(const std::optional<std::string>& value,
                                               std::span<const MonitorRect> monitors) {
  if (!value) return std::nullopt;
  const std::optional<std::uint64_t> index = core::parse_u64(*value);
  if (!index) return std::nullopt;
  if (*index >= monitors.size()) {
    log::warn(k_restore_target, "PELMORA_WINDOW_MONITOR={} out of range, ignoring", *index);
    return std::nullopt;
  }
  const MonitorRect& monitor = monitors[static_cast<std::size_t>(*index)];
  return WindowPosition{monitor.x, monitor.y};
}

namespace {

bool has_area(const MonitorRect& m) { return m.width > 0 && m.height > 0; }

bool holds_point(const MonitorRect& m, const WindowPosition& p) {
  const std::int64_t x = p.x;
  const std::int64_t y = p.y;
  return m.x <= x && x < std::int64_t{m.x} + m.width && m.y <= y && y < std::int64_t{m.y} + m.height;
}

// The first coordinate, at or after `start`, from which a side of `length` lies inside the span; as
// little moved as needed, and a side longer than the span starts at the span's start.
std::int64_t move_in(std::int64_t start, std::int64_t length, std::int64_t span_start, std::int64_t span_length) {
  return std::max(std::min(start, span_start + span_length - length), span_start);
}

// A rectangle in desktop coordinates, from (left, top) to (right, bottom), the far edges outside it.
struct DesktopBox {
  std::int64_t left = 0;
  std::int64_t top = 0;
  std::int64_t right = 0;
  std::int64_t bottom = 0;
};

DesktopBox box_of(const MonitorRect& m) {
  return {m.x, m.y, std::int64_t{m.x} + m.width, std::int64_t{m.y} + m.height};
}

// Whether every point of `box` lies in the usable area of some display: a window may cross from one
// display to the next.
bool lies_on_displays(const DesktopBox& box, std::span<const DisplayArea> displays) {
  if (box.right <= box.left || box.bottom <= box.top) return false;
  // The box cut at every usable area's edges that cross it: each piece lies in one area or in none.
  std::vector<std::int64_t> xs{box.left, box.right};
  std::vector<std::int64_t> ys{box.top, box.bottom};
  for (const DisplayArea& d : displays) {
    if (!has_area(d.usable)) continue;
    const DesktopBox area = box_of(d.usable);
    for (const std::int64_t x : {area.left, area.right}) {
      if (box.left < x && x < box.right) xs.push_back(x);
    }
    for (const std::int64_t y : {area.top, area.bottom}) {
      if (box.top < y && y < box.bottom) ys.push_back(y);
    }
  }
  std::ranges::sort(xs);
  std::ranges::sort(ys);
  for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
    if (xs[i] == xs[i + 1]) continue;
    for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
      if (ys[j] == ys[j + 1]) continue;
      const bool held = std::ranges::any_of(displays, [&](const DisplayArea& d) {
        if (!has_area(d.usable)) return false;
        const DesktopBox area = box_of(d.usable);
        return area.left <= xs[i] && xs[i + 1] <= area.right && area.top <= ys[j] && ys[j + 1] <= area.bottom;
      });
      if (!held) return false;
    }
  }
  return true;
}

std::int32_t to_coordinate(std::int64_t v) {
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

WindowAttributes fit_window_to_display(WindowAttributes attributes, std::span<const DisplayArea> displays,
                                       const WindowFrame& frame) {
  // A window placed where the displays show it whole, title bar and all, is where the player left it,
  // also across two displays.
  if (attributes.position) {
    const std::int64_t left = std::int64_t{attributes.position->x} - frame.left;
    const std::int64_t top = std::int64_t{attributes.position->y} - frame.top;
    const DesktopBox framed{left, top, left + frame.left + attributes.inner_size.width + frame.right,
                            top + frame.top + attributes.inner_size.height + frame.bottom};
    if (lies_on_displays(framed, displays)) return attributes;
  }
  const DisplayArea* display = nullptr;
  if (attributes.position) {
    for (const DisplayArea& d : displays) {
      if (holds_point(d.whole, *attributes.position)) {
        display = &d;
        break;
      }
    }
  }
  if (display == nullptr && !displays.empty()) display = &displays.front();
  if (display == nullptr || !has_area(display->usable)) return attributes;
  const MonitorRect& usable = display->usable;

  // The frame's share of each side: what the client area cannot have of the usable area.
  const std::int64_t across = std::int64_t{frame.left} + frame.right;
  const std::int64_t down = std::int64_t{frame.top} + frame.bottom;
  const auto side = [](std::uint32_t wanted, std::int64_t room, std::uint32_t least) {
    const std::int64_t fits = std::min<std::int64_t>(wanted, std::max<std::int64_t>(room, 0));
    return static_cast<std::uint32_t>(std::max<std::int64_t>(fits, least));
  };
  const WindowSize size{
      side(attributes.inner_size.width, std::int64_t{usable.width} - across, attributes.min_inner_size.width),
      side(attributes.inner_size.height, std::int64_t{usable.height} - down, attributes.min_inner_size.height)};
  // The framed window: where it opens (its own position, or the middle of the display's whole area)
  // and how large it is.
  const std::int64_t w = std::int64_t{size.width} + across;
  const std::int64_t h = std::int64_t{size.height} + down;
  const MonitorRect& whole = has_area(display->whole) ? display->whole : usable;
  const std::int64_t x = attributes.position ? std::int64_t{attributes.position->x} - frame.left
                                             : whole.x + (std::int64_t{whole.width} - w) / 2;
  const std::int64_t y = attributes.position ? std::int64_t{attributes.position->y} - frame.top
                                             : whole.y + (std::int64_t{whole.height} - h) / 2;
  const bool inside = usable.x <= x && x + w <= std::int64_t{usable.x} + usable.width && usable.y <= y &&
                      y + h <= std::int64_t{usable.y} + usable.height;
  attributes.inner_size = size;
  if (inside) return attributes;
  std::int64_t placed_x = 0;
  std::int64_t placed_y = 0;
  if (attributes.position) {
    placed_x = move_in(x, w, usable.x, usable.width);
    placed_y = move_in(y, h, usable.y, usable.height);
  } else {
    placed_x = std::max<std::int64_t>(usable.x + (std::int64_t{usable.width} - w) / 2, usable.x);
    placed_y = std::max<std::int64_t>(usable.y + (std::int64_t{usable.height} - h) / 2, usable.y);
  }
  attributes.position = WindowPosition{to_coordinate(placed_x + frame.left), to_coordinate(placed_y + frame.top)};
  return attributes;
}

void fit_shown_window_to_display(SDL_Window* window) {
  if ((SDL_GetWindowFlags(window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN)) != 0) return;
  // The window system tells the frame and the place it gave the window by events that arrive with the
  // showing; SDL takes them in (and keeps them queued for the event loop) only when events are pumped.
  SDL_PumpEvents();
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
  const auto length = [](int v) { return static_cast<std::uint32_t>(std::max(v, 0)); };
  const WindowFrame frame{length(top), length(left), length(bottom), length(right)};
  if (frame == WindowFrame{}) return;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  SDL_GetWindowPosition(window, &x, &y);
  SDL_GetWindowSize(window, &width, &height);
  WindowAttributes shown;
  shown.position = WindowPosition{x, y};
  shown.inner_size = WindowSize{length(width), length(height)};
  const WindowAttributes fitted = fit_window_to_display(shown, list_displays(), frame);
  if (fitted == shown) return;
  const auto side = [](std::uint32_t v) {
    return static_cast<int>(std::min<std::uint32_t>(v, std::numeric_limits<int>::max()));
  };
  if (fitted.inner_size != shown.inner_size) {
    SDL_SetWindowSize(window, side(fitted.inner_size.width), side(fitted.inner_size.height));
    note_fitted_window_size(window);
  }
  if (fitted.position && fitted.position != shown.position) {
    SDL_SetWindowPosition(window, fitted.position->x, fitted.position->y);
  }
  log::info(k_restore_target, "window fitted to the display with its frame: {}x{} at ({}, {})", fitted.inner_size.width,
            fitted.inner_size.height, fitted.position ? fitted.position->x : x,
            fitted.position ? fitted.position->y : y);
}

float window_pixel_scale(SDL_Window* window) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  int pixel_width = 0;
  int pixel_height = 0;
  SDL_GetWindowSizeInPixels(window, &pixel_width, &pixel_height);
  if (width <= 0 || pixel_width <= 0) return 1.0f;
  return static_cast<float>(pixel_width) / static_cast<float>(width);
}

void restore_saved_pixel_size(SDL_Window* window, const WindowState& state, std::span<const MonitorRect> monitors,
                              float pixels_per_coordinate, std::span<const DisplayArea> displays) {
  if (!state.size || state.maximized || state.fullscreen || pixels_per_coordinate == 1.0f) return;
  const WindowAttributes scaled =
      fit_window_to_display(apply_window_state({}, state, monitors, pixels_per_coordinate), displays);
  const auto side = [](std::uint32_t v) {
    return static_cast<int>(std::min<std::uint32_t>(v, std::numeric_limits<int>::max()));
  };
  SDL_SetWindowSize(window, side(scaled.inner_size.width), side(scaled.inner_size.height));
}

void note_start_up_size(SDL_Window* window, const WindowState& saved) {
  const float scale = window_pixel_scale(window);
  const WindowSize by_default = WindowAttributes{}.inner_size;
  const auto pixels = [&](std::uint32_t v) { return static_cast<std::uint32_t>(std::lround(v * scale)); };
  const WindowSize asked = saved.size.value_or(WindowSize{pixels(by_default.width), pixels(by_default.height)});
  if (drawable_size(window) != asked) note_fitted_window_size(window);
}

std::vector<MonitorRect> list_monitors() {
  std::vector<MonitorRect> monitors;
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(i, &bounds) != 0) {
      monitors.push_back({});
      continue;
    }
    monitors.push_back({bounds.x, bounds.y, static_cast<std::uint32_t>(std::max(bounds.w, 0)),
                        static_cast<std::uint32_t>(std::max(bounds.h, 0))});
  }
  return monitors;
}

std::vector<DisplayArea> list_displays() {
  const std::vector<MonitorRect> monitors = list_monitors();
  std::vector<DisplayArea> displays;
  for (int i = 0; i < static_cast<int>(monitors.size()); ++i) {
    DisplayArea display{monitors[static_cast<std::size_t>(i)], monitors[static_cast<std::size_t>(i)]};
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      display.usable =
          MonitorRect{usable.x, usable.y, static_cast<std::uint32_t>(usable.w), static_cast<std::uint32_t>(usable.h)};
    }
    displays.push_back(display);
  }
  return displays;
}

}  // namespace kavra::app
