/*
 * Turns window.cfg into a WindowState and back, and reads the live SDL window into the state to
 * save. Reading goes through parse_window_state. Saving starts with window_placement, whose result
 * capture_window_state weighs against the previous state, and save_window_state then merges the
 * outcome into the old text with rewrite_window_state. The two ends share g_fitted_window_size,
 * which note_fitted_window_size must set before window_placement is called, or a fitted size is
 * taken for the player's own choice.
 */
#include "app/shell/window_state.hpp"

#include <SDL.h>

#include <fmt/format.h>

#include <algorithm>

#include "app/shell/dirs.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view kLogTarget = "kavra_app::window_state";
// Smaller saved sizes are not restored: they are more likely a glitch than a choice.
constexpr std::uint32_t kMinRestoredSide = 200;

// The size the start-up fitted the main window to, in pixels; there is one main window a process.
std::optional<WindowSize> g_fitted_window_size;

}  // namespace

WindowSize drawable_size(SDL_Window* window) {
  int width = 0;
  int height = 0;
  SDL_GetWindowSizeInPixels(window, &width, &height);
  // The clamp keeps a negative int from wrapping: -1 would become 4294967295 as an unsigned side.
  return WindowSize{static_cast<std::uint32_t>(std::max(width, 0)), static_cast<std::uint32_t>(std::max(height, 0))};
}

std::filesystem::path window_state_path() { return layout_dir() / "window.cfg"; }

// Later commas stay in the second half: "800,600,1" gives "800" and "600,1". Both halves are
// copied, so the result does not depend on the life of `text`.
std::optional<std::pair<std::string, std::string>> split_comma_pair(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  return std::pair{std::string(core::trim(text.substr(0, comma))), std::string(core::trim(text.substr(comma + 1)))};
}

namespace {

// The key of a window.cfg line as the reader sees it: the trimmed line up to its first "="; none for
// a line without "=".
std::optional<std::string_view> window_state_key(std::string_view line) {
  // Must cut the key exactly as parse_window_state does; otherwise a rewrite could keep an old
  // line that the next read still obeys.
  line = core::trim(line);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  return line.substr(0, equals);
}

// Must cover each key write_window_state writes. One left out here would survive every rewrite and
// gain another copy with each save.
bool is_window_state_key(std::string_view key) {
  return key == "size" || key == "position" || key == "maximized" || key == "fullscreen";
}

}  // namespace

WindowState parse_window_state(std::string_view text, UnusedLines* unused) {
  WindowState state;
  std::size_t number = 0;
  const auto note = [&](std::string_view reason) {
    if (unused != nullptr) unused->note(number, reason);
  };
  for (std::string_view line : split_lines(text)) {
    // Counted before blank lines are skipped, so a noted number is the line's place in the whole
    // text.
    ++number;
    line = core::trim(line);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      note("no \"=\"");
      continue;
    }
    // Neither the key nor the value is trimmed again: "size =..." is not a size line.
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    if (key == "size") {
      // The last size line decides, even a bad one: "size=800,600" followed by "size=10,10" leaves
      // no size.
      state.size.reset();
      if (auto pair = split_comma_pair(value)) {
        const auto width = core::parse_u32(pair->first);
        const auto height = core::parse_u32(pair->second);
        // Both sides must reach the minimum: 200,200 is accepted, 1024,199 is not.
        if (width && height && *width >= kMinRestoredSide && *height >= kMinRestoredSide) {
          state.size = WindowSize{*width, *height};
        }
      }
      if (!state.size) note("not a size of at least 200 by 200");
    } else if (key == "position") {
      state.position.reset();
      if (auto pair = split_comma_pair(value)) {
        const auto x = core::parse_i32(pair->first);
        const auto y = core::parse_i32(pair->second);
        if (x && y) state.position = WindowPosition{*x, *y};
      }
      if (!state.position) note("not a position");
    } else if (key == "maximized") {
      // Only the exact text "true" sets the flag. "True", or "maximized= true" with its space,
      // gives false and a note, also when an earlier line had set it.
      state.maximized = value == "true";
      if (value != "true" && value != "false") note("neither true nor false");
    } else if (key == "fullscreen") {
      state.fullscreen = value == "true";
      if (value != "true" && value != "false") note("neither true nor false");
    }
    // Other keys belong to a newer client or to the user; rewrite_window_state keeps them.
  }
  return state;
}

std::string write_window_state(const WindowState& state) {
  std::string text = fmt::format("maximized={}\nfullscreen={}\n", state.maximized, state.fullscreen);
  if (state.size) text += fmt::format("size={},{}\n", state.size->width, state.size->height);
  if (state.position) text += fmt::format("position={},{}\n", state.position->x, state.position->y);
  return text;
}

// Own lines are dropped wherever they stand, duplicates included, and written once at the end, so
// repeated saves do not grow the file. With old text "size=800,600" and "note=1", the result
// starts with "note=1" and the new state follows.
std::string rewrite_window_state(std::string_view old_text, const WindowState& state) {
  std::string text;
  for (std::string_view line : split_lines(old_text)) {
    const std::optional<std::string_view> key = window_state_key(line);
    if (key && is_window_state_key(*key)) continue;
    text += line;
    text += '\n';
  }
  text += write_window_state(state);
  return text;
}

std::expected<WindowState, std::string> read_window_state() {
  std::expected<std::optional<std::string>, std::string> text = read_settings_text(window_state_path());
  if (!text) return std::unexpected(std::move(text.error()));
  // The outer level carries a read error, the inner one a missing file, which is no error.
  if (!*text) return WindowState{};
  return parse_window_state(**text);
}

WindowState load_window_state() { return read_window_state().value_or(WindowState{}); }

WindowState load_window_state_or_warn() {
  const std::filesystem::path path = window_state_path();
  const std::optional<std::string> text = settings_text_or_warn(path, kLogTarget);
  if (!text) return WindowState{};
  UnusedLines unused;
  WindowState state = parse_window_state(*text, &unused);
  warn_unused_lines(path, unused, kLogTarget);
  return state;
}

void save_window_state(const WindowState& state) {
  const std::filesystem::path dir = layout_dir();
  if (!create_layout_dir(dir, kLogTarget)) return;
  const std::filesystem::path path = dir / "window.cfg";
  std::expected<std::optional<std::string>, std::string> old = read_settings_text(path);
  // Going on with empty text here would replace the file and lose the other lines it holds.
  if (!old) {
    log::warn(kLogTarget, "couldn't save the window state: kept {} unchanged because it cannot be read ({})",
              path.string(), old.error());
    return;
  }
  // A missing file counts as empty old text, so the first save writes just the state's own lines.
  if (auto written = replace_settings_file(path, rewrite_window_state(old->value_or(std::string{}), state)); !written) {
    log::warn(kLogTarget, "couldn't save the window state: {}", written.error());
  }
}

WindowState capture_window_state(const WindowPlacement& window, const WindowState& previous) {
  WindowState state;
  state.maximized = window.maximized;
  state.fullscreen = window.fullscreen;
  if (!window.maximized && !window.fullscreen) {
    // With 2560x1440 saved and a window fitted to 1920x1040, a window still at 1920x1040 saves
    // 2560x1440 again; one resized to 1600x900 saves 1600x900. If `previous` has no size, a fitted
    // window saves none either. The position is the live one in both cases.
    const bool fitted = window.fitted_size && *window.fitted_size == window.inner_size;
    state.size = fitted ? previous.size : window.inner_size;
    state.position = window.outer_position;
  } else {
    state.size = previous.size;
    state.position = previous.position;
  }
  return state;
}

void note_fitted_window_size(SDL_Window* window) { g_fitted_window_size = drawable_size(window); }

WindowPlacement window_placement(SDL_Window* window) {
  WindowPlacement placement;
  const Uint32 flags = SDL_GetWindowFlags(window);
  placement.maximized = (flags & SDL_WINDOW_MAXIMIZED) != 0;
  // In SDL2 the desktop flag contains the plain full-screen bit, so the test is for any bit set,
  // not for equality with one flag.
  placement.fullscreen = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  placement.inner_size = drawable_size(window);
  placement.fitted_size = g_fitted_window_size;
  int x = 0;
  int y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  int top = 0;
  int left = 0;
  // Without border sizes the offsets are zero, and the client-area corner stands in for the
  // frame's.
  if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) {
    top = 0;
    left = 0;
  }
  // A client area at 108,131 with a left border of 8 and a top border of 31 gives 100,100.
  placement.outer_position = WindowPosition{x - left, y - top};
  return placement;
}

}  // namespace kavra::app
