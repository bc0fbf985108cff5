#pragma once
// The arrangement of a character's in-game windows and HUD options, and its line-oriented text form:
// the character's ".layout" file and the text of every named layout preset.
//
// Plain value types; no toolkit headers.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::ui {

// A pair of floats in the toolkit's logical points: a position (x, y) or a size (width, height).
struct Vec2f {
  float x = 0.0f;
  float y = 0.0f;

  friend bool operator==(const Vec2f&, const Vec2f&) = default;
};

// A rectangle in toolkit points.
struct Rect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  float width() const { return right - left; }
  float height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// One window: top-left corner, size, opacity and open flag.
struct WindowGeometry {
  std::optional<Vec2f> pos;
  std::optional<Vec2f> size;
  float opacity = 1.0f;
  bool open = false;

  friend bool operator==(const WindowGeometry&, const WindowGeometry&) = default;
};

// A window geometry at its defaults, open or closed.
inline WindowGeometry default_geometry(bool open) {
  WindowGeometry geometry;
  geometry.open = open;
  return geometry;
}

// One pair of a container's path.
struct ContainerPathStep {
  std::uint8_t first = 0;
  std::uint16_t second = 0;

  friend bool operator==(const ContainerPathStep&, const ContainerPathStep&) = default;
};

// One open container window. The path is the location by which the game windows reopen it.
struct ContainerLayout {
  std::uint8_t index = 0;
  ContainerPathStep root;
  std::vector<ContainerPathStep> steps;
  std::optional<Vec2f> pos;
  std::optional<float> height;

  friend bool operator==(const ContainerLayout&, const ContainerLayout&) = default;
};

// The HUD options. The HUD state holds the same group.
struct UiOptions {
  std::uint16_t scale = 100;       // percent: 100, 125, 150, 175 or 200
  std::uint16_t fps_limit = 0;     // 0 (none), 30 or 60
  std::uint8_t creature_info = 2;  // 0 nothing, 1 health bars, 2 names and health bars
  bool textured_background = true;
  bool minimal = false;
  bool light_effects = true;
  bool performance = false;
  bool auto_chase_off = true;
  bool chat_timestamps = true;
  bool snap_windows = true;
  bool lock_windows = false;

  friend bool operator==(const UiOptions&, const UiOptions&) = default;
};

enum class BattleSortKey : std::uint8_t { Health = 0, Distance = 1, Name = 2 };
enum class SkullFilter : std::uint8_t { Any = 0, With = 1, Without = 2 };

// Battle-list vocation filter order: none, sorcerer, druid, paladin, knight.
inline constexpr std::size_t kVocationCount = 5;
// Hidden-skill order: magic, fist, club, sword, axe, distance, shielding, fishing.
inline constexpr std::size_t kSkillCount = 8;

struct WindowLayout {
  std::vector<ContainerLayout> containers;
  std::vector<std::string> tracker_creatures;
  std::vector<std::string> quest_tracker_quests;
  WindowGeometry stats = default_geometry(true);
  WindowGeometry inventory = default_geometry(true);
  WindowGeometry skills = default_geometry(false);
  WindowGeometry chat = default_geometry(true);
  WindowGeometry minimap = default_geometry(true);
  WindowGeometry hotkeys = default_geometry(true);
  WindowGeometry options = default_geometry(false);
  WindowGeometry game = default_geometry(true);
  WindowGeometry battle = default_geometry(false);
  WindowGeometry tracker = default_geometry(false);
  WindowGeometry quest_tracker = default_geometry(false);
  bool battle_show_players = true;
  bool battle_show_monsters = true;
  std::array<bool, kVocationCount> battle_vocations{true, true, true, true, true};
  SkullFilter battle_skull = SkullFilter::Any;
  std::array<bool, kSkillCount> skills_hidden{};
  std::optional<Vec2f> screen_size;
  std::optional<BattleSortKey> battle_sort;
  bool battle_sort_ascending = true;
  UiOptions ui;
  bool tracker_task = false;

  friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The defaults changed by the lines of a layout text. Never fails; lines without "=" or with an unknown
// key are passed over and noted in `unused` when given.
WindowLayout parse_window_layout(std::string_view text, core::UnusedLines* unused = nullptr);
// The layout's text, one "key=value\n" line per field.
std::string write_window_layout(const WindowLayout& layout);
// Appends the lines of one window block: w.open, w.opacity, then w.pos and w.size when present.
void write_window_geometry(const WindowGeometry& geometry, std::string_view block, std::string& out);
// Two floats split at the first ",", both trimmed and both greater than 0.
std::optional<Vec2f> parse_size_pair(std::string_view value);

// Writes the layout file through the settings guard (core/settings_file.hpp); the error text names
// the file.
std::expected<void, std::string> save_window_layout_file(const std::filesystem::path& path, const WindowLayout& layout);
// Reads a layout file under the settings-file rules; the error text names the file. The caller decides
// what a missing file means. Lines of no use are noted in `unused` when given.
std::expected<WindowLayout, std::string> load_window_layout_file(const std::filesystem::path& path,
                                                                 core::UnusedLines* unused = nullptr);

}  // namespace kavra::ui
