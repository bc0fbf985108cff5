#pragma once
// window.cfg: the main window's placement, kept between runs.
//
//   maximized=true|false
//   fullscreen=true|false
//   size=<width>,<height>        (only when known)
//   position=<x>,<y>             (only when known)
//
// Other lines (a newer client's keys, the user's notes) are kept as they stand when the file is
// rewritten.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct SDL_Window;

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::app {

struct WindowSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

struct WindowPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

struct WindowState {
  std::optional<WindowSize> size;          // inner (client-area) size in physical pixels
  std::optional<WindowPosition> position;  // outer top-left corner in desktop coordinates
  bool maximized = false;
  bool fullscreen = false;
  friend bool operator==(const WindowState&, const WindowState&) = default;
};

// What the live window reports at the moment it is saved.
struct WindowPlacement {
  bool maximized = false;
  bool fullscreen = false;
  WindowSize inner_size;
  WindowPosition outer_position;
  // The client area the start-up gave the window in place of the size it was asked for (the saved
  // size or the default), fitting it to a smaller display; none when it gave that size.
  std::optional<WindowSize> fitted_size;
};

// layout_dir()/window.cfg.
std::filesystem::path window_state_path();

// Splits at the first ","; both sides trimmed. None without a ",".
std::optional<std::pair<std::string, std::string>> split_comma_pair(std::string_view text);

// The state a window.cfg text describes, starting from the default; unreadable lines are passed over
// and noted in `unused` when given (lines with other keys are not: they are kept, not unread).
WindowState parse_window_state(std::string_view text, core::UnusedLines* unused = nullptr);
// The text of window.cfg for a state.
std::string write_window_state(const WindowState& state);
// The old text's lines other than size, position, maximized and fullscreen, in order and as they
// stand, each ending in "\n"; then the text of window.cfg for the state.
std::string rewrite_window_state(std::string_view old_text, const WindowState& state);

// The state in window.cfg: the default when the file is missing; an error when it exists but cannot be
// read as UTF-8 text.
std::expected<WindowState, std::string> read_window_state();
// The state in window.cfg, or the default when it cannot be read. Never logs.
WindowState load_window_state();
// The same for the start-up: a file that cannot be used, or lines of no use in it, give one warning
// (target kavra_app::window_state).
WindowState load_window_state_or_warn();
// Rewrites window.cfg (creating the layout folder first), keeping its other lines; failures are logged,
// target kavra_app::window_state. A file that exists but cannot be read is left as it is.
void save_window_state(const WindowState& state);

// The state to save on exit. A window that is neither maximised nor in full screen gives its own size
// and position; otherwise those of `previous` are kept, so that the placement to restore to survives.
// A window still of the size the start-up fitted it to was not resized by the player: the size of
// `previous`, the player's, is kept, so that a later start on a larger display opens at it.
WindowState capture_window_state(const WindowPlacement& window, const WindowState& previous);

// The window's client area in pixels, as it is now.
WindowSize drawable_size(SDL_Window* window);

// Notes the main window's client area, as it is now, as the size the start-up fitted it to (called
// when a fit to the displays changed the size the window was asked for). Main thread only.
void note_fitted_window_size(SDL_Window* window);

// The live placement of an SDL window: flags, drawable size in pixels, the top-left corner of its
// frame (the client-area position less the frame's left and top borders, when the shell reports them)
// and the size the start-up fitted it to.
WindowPlacement window_placement(SDL_Window* window);

}  // namespace kavra::app
