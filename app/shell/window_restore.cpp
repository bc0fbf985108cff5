#include "app/shell/window_restore.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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
                              float pixels_per_coordinate) {
  if (!state.size || state.maximized || state.fullscreen || pixels_per_coordinate == 1.0f) return;
  const WindowAttributes scaled = apply_window_state({}, state, monitors, pixels_per_coordinate);
  const auto side = [](std::uint32_t v) {
    return static_cast<int>(std::min<std::uint32_t>(v, std::numeric_limits<int>::max()));
  };
  SDL_SetWindowSize(window, side(scaled.inner_size.width), side(scaled.inner_size.height));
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

}  // namespace kavra::app
