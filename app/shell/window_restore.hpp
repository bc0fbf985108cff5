#pragma once
// Where and how large the main window opens: the attributes it is made with, the placement restored
// from window.cfg (kept to what the monitors can show) and the monitor switch. Free of the GPU, so
// that the fuzz build can take it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/window_state.hpp"

struct SDL_Window;

namespace kavra::app {

inline constexpr std::string_view k_window_title = "Pelmora Zoruvi";

// A monitor's whole area (not only its work area) in desktop pixels.
struct MonitorRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

// Sizes and positions are the window system's screen coordinates, which on a scaled desktop are
// larger than pixels: a window made high-DPI has that many pixels per coordinate.
struct WindowAttributes {
  std::string title{k_window_title};
  WindowSize inner_size{1280, 720};
  WindowSize min_inner_size{800, 600};
  bool visible = false;
  // Top-left corner of the window's frame; none lets the window system place it.
  std::optional<WindowPosition> position;
  bool maximized = false;
  bool fullscreen = false;  // borderless, on the monitor where the window opens
  friend bool operator==(const WindowAttributes&, const WindowAttributes&) = default;
};

// The largest side a window may have; the window system refuses anything larger.
inline constexpr std::uint32_t k_max_window_side = 16384;

// The saved size replaces the default; the saved position is kept when a monitor accepts it
// (mx − 100 ≤ x < mx + mw − 100 and my − 10 ≤ y < my + mh − 100); full screen wins over maximised.
// window.cfg keeps the client area in pixels: the size becomes coordinates at
// `pixels_per_coordinate` (each side rounded, at least 1), so that the window shows the saved pixels.
// The restored size is clamped to the monitor that accepted the position, else to the first monitor
// with an area, and never exceeds k_max_window_side.
WindowAttributes apply_window_state(WindowAttributes attributes, const WindowState& state,
                                    std::span<const MonitorRect> monitors, float pixels_per_coordinate = 1.0f);

// A display: its whole area and the part of it that windows may use (without the desktop's panels
// and docks), in desktop coordinates.
struct DisplayArea {
  MonitorRect whole;
  MonitorRect usable;
  friend bool operator==(const DisplayArea&, const DisplayArea&) = default;
};

// The frame the window system draws around the client area (title bar and borders), in screen
// coordinates; all zero while the window system does not tell it.
struct WindowFrame {
  std::uint32_t top = 0;
  std::uint32_t left = 0;
  std::uint32_t bottom = 0;
  std::uint32_t right = 0;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};

// The attributes made to fit the displays' usable areas. The window is its client area with `frame`
// around it, which is zero before the window is shown: the frame is not known until then. A window
// with a position whose framed area lies wholly in the displays' usable areas (on one display or
// across several) keeps its attributes. Any other window is fitted to the display it opens on: the
// display whose whole area holds the window's position, else the first one (where the window system
// centres a window without a position). A side of the framed window longer than that usable area is
// made as long as fits there, the client area never below the minimum inner size. A framed window
// that then does not lie inside the usable area is placed inside it: one without a position is
// centred on the usable area, one with a position is moved in by as little as needed, and one larger
// than the area keeps its frame's top-left corner in it. Sizes and positions are the client area's.
WindowAttributes fit_window_to_display(WindowAttributes attributes, std::span<const DisplayArea> displays,
                                       const WindowFrame& frame = {});

// Once the window is shown the window system knows its frame: the window is fitted to the displays
// again with the frame counted, so that its title bar too lies in the usable area, and is resized
// and moved only where that changes its size or place. A frame that cannot be read or reads zero,
// and a maximised or full-screen window, change nothing. Called once, when the window is first shown.
void fit_shown_window_to_display(SDL_Window* window);

// The window's pixels per screen coordinate: its client area's width in pixels over its width in
// coordinates; 1 when either is unknown.
float window_pixel_scale(SDL_Window* window);

// A window made before its pixel scale was known took the saved pixel size as coordinates; on a
// scaled desktop it is resized to the coordinates that show the saved pixels (apply_window_state at
// `pixels_per_coordinate`, fitted to `displays` as at start). A maximised or full-screen window, or
// one without a saved size, is left to the window system.
void restore_saved_pixel_size(SDL_Window* window, const WindowState& state, std::span<const MonitorRect> monitors,
                              float pixels_per_coordinate, std::span<const DisplayArea> displays = {});

// After the window is made and sized: when its client area is not the size it was asked to open
// with (the saved size, else the default), a fit to the displays chose it, and it is noted as such
// (note_fitted_window_size) so that the exit's save keeps the player's size.
void note_start_up_size(SDL_Window* window, const WindowState& saved);

// PELMORA_WINDOW_MONITOR as read (none when unset or not UTF-8): an optional "+" then digits, not
// trimmed; a value that does not parse is ignored silently. An index past the monitors logs
// "PELMORA_WINDOW_MONITOR=<n> out of range, ignoring" and gives none; otherwise the top-left corner
// of that monitor, which replaces a restored position.
std::optional<WindowPosition> monitor_override(const std::optional<std::string>& value,
                                               std::span<const MonitorRect> monitors);

// The monitors in the window system's order; one whose area cannot be read is all zero.
std::vector<MonitorRect> list_monitors();

// The displays in the window system's order, with their usable areas; a usable area that cannot be
// read is the whole area.
std::vector<DisplayArea> list_displays();

}  // namespace kavra::app
