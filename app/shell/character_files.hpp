#pragma once
// The files the client keeps for each character and for the user:
//
//   layout_dir()/<stem>.layout     the character's window layout (ui/window_layout.hpp)
//   layout_dir()/<stem>.hotkeys    the character's hotkey bar: 36 lines "<0|1>|<text>"
//   layout_dir()/<stem>.markers    the character's minimap markers (written by the minimap code)
//   layout_dir()/keybindings.cfg   the key bindings (ui/keybindings.hpp)
//   layout_dir()/presets.cfg       named layout presets (ui/layouts_menu.hpp)
//   user_file_path("vip_icons.cfg") or $KAVRA_VIP_ICON_FILE: "<name>=<icon 1..10>" lines
//
// <stem> is the character's name through core::sanitize_file_stem. Loaders fall back to the defaults
// and warn once per file that cannot be used or that holds lines of no use (naming the file and the
// first such line); writers go through the settings guard (core/settings_file.hpp) and log failures.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/shell/settings_file.hpp"
#include "app/shell/window_state.hpp"
#include "ui/hotkey_bar.hpp"
#include "ui/hud_state.hpp"
#include "ui/keybindings.hpp"
#include "ui/layout_ops.hpp"
#include "ui/layouts_menu.hpp"
#include "ui/window_layout.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

//-----------------------------------------------------------------------------
// Paths
//-----------------------------------------------------------------------------

std::filesystem::path layout_file_path(std::string_view character_name);
std::filesystem::path hotkeys_file_path(std::string_view character_name);
std::filesystem::path markers_file_path(std::string_view character_name);
std::filesystem::path keybindings_file_path();
std::filesystem::path presets_file_path();
// KAVRA_VIP_ICON_FILE when set (any value), else user_file_path("vip_icons.cfg").
std::filesystem::path vip_icons_file_path();

//-----------------------------------------------------------------------------
// Key bindings and layout presets
//-----------------------------------------------------------------------------

// keybindings.cfg when it reads as UTF-8 text, else the default bindings.
ui::KeyBindings load_keybindings();

// presets.cfg, or no presets when it cannot be read.
std::vector<ui::LayoutPreset> load_layout_presets();
// Writes presets.cfg (creating the layout folder first); failures are logged.
void save_layout_presets(std::span<const ui::LayoutPreset> presets);

//-----------------------------------------------------------------------------
// VIP icons
//-----------------------------------------------------------------------------

// VIP entry name -> icon 1..10. Icon 0 (no icon) is never stored.
using VipIconTable = std::unordered_map<std::string, std::uint8_t>;
inline constexpr std::uint8_t kMaxVipIcon = 10;

// Sets the icon of an entry; 0 (or a number beyond the icons) removes it.
void set_vip_icon(VipIconTable& table, std::string_view name, std::uint8_t icon);

// Each line is trimmed and split at its last "=": the name before it (kept as it stands, "=" and
// inner blanks included), the icon after it (trimmed, 1 to 10; other lines are passed over).
VipIconTable parse_vip_icons(std::string_view text, UnusedLines* unused = nullptr);
// "<name>=<icon>\n" per entry, in the table's order; line breaks inside names become blanks.
std::string write_vip_icons(const VipIconTable& table);

// The VIP icon file, or an empty table when it cannot be read.
VipIconTable load_vip_icons();
// Writes the VIP icon file; its folder must exist. Failures are logged.
void save_vip_icons(const VipIconTable& table);

//-----------------------------------------------------------------------------
// Hotkeys
//-----------------------------------------------------------------------------

// The bar's record is the HUD's (ui/hotkey_bar.hpp).
using ui::HotkeyBar;
using ui::HotkeySlot;
using ui::kHotkeySlotCount;

// Exactly 36 lines "<1|0>|<text>\n" in slot order; line breaks inside a text become blanks.
std::string write_hotkeys(const HotkeyBar& bar);
// Each line split at its first "|": flag set exactly when the part before is "1"; the text is the rest,
// cut between characters to what one say carries (ui::hotkey_text_limit).
// A line without "|" is an empty slot; lines past the 36th are ignored; missing lines stay empty.
HotkeyBar parse_hotkeys(std::string_view text, UnusedLines* unused = nullptr);
// The character's hotkeys, or an empty bar when the file cannot be read.
HotkeyBar load_hotkeys(std::string_view character_name);

//-----------------------------------------------------------------------------
// Saving a character's layout and hotkeys
//-----------------------------------------------------------------------------

// A side-panel window as the application keeps it, for when the toolkit has no area for it.
struct SidePanelWindow {
  std::optional<ui::Vec2f> pos;
  std::optional<ui::Vec2f> size;  // a tracker's height 0: as high as its rows
  float opacity = 1.0f;
  bool open = false;
  // A tracker's: the player has set its height (dragged it, or a layout gave it one). Until then
  // the height follows the rows, and the layout save writes height 0 for it.
  bool player_height = false;
};

// What the application keeps outside the HUD that a saved layout carries.
struct PanelWindows {
  std::optional<ui::BattleSortKey> battle_sort;
  bool battle_sort_ascending = true;
  bool battle_show_players = true;
  bool battle_show_monsters = true;
  ui::SkullFilter battle_skull = ui::SkullFilter::Any;
  std::array<bool, ui::kVocationCount> battle_vocations{true, true, true, true, true};
  SidePanelWindow battle_list;
  SidePanelWindow kill_tracker;
  SidePanelWindow quest_tracker;
  std::vector<std::string> kill_tracker_creatures;
  bool kill_tracker_task = false;
  std::vector<std::string> tracked_quests;
  // One entry per open container window, in the application's order.
  std::vector<ui::ContainerLayout> open_containers;
};

using ui::kBattleListWindow;
using ui::kKillTrackerWindow;
using ui::kQuestTrackerWindow;

// Completes a layout captured from the HUD with the battle list's sort and filters, the three side-panel
// windows (position and size from the toolkit's remembered area, else the application's record; a
// tracker's height only when the player has set it, else 0), the tracker lists and the open
// container windows.
void collect_open_panel_windows(const PanelWindows& panels, const ui::WindowAreas& areas, ui::WindowLayout& layout);

// Everything a save of the character's files reads.
struct HudSave {
  std::string_view character_name;   // empty at the character list
  const ui::GameHud* hud = nullptr;  // set only while the game screen is shown; it holds the hotkey bar
  const PanelWindows& panels;
  const ui::WindowAreas& areas;
  // The places the player chose while the screen squeezes the windows; the save writes those.
  const ui::WindowPlaces* places = nullptr;
};

// Writes the character's .layout and .hotkeys files; does nothing without a character name or outside
// the game screen. A failure with the layout does not prevent the hotkeys. Failures are logged.
void save_hud_layout(const HudSave& save);
// save_hud_layout, then window.cfg from the live window and the state the file held.
void save_on_exit(const HudSave& save, const WindowPlacement& window);

}  // namespace kavra::app
