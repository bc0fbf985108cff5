/*
 * Reads and writes the player's key bindings, layout presets, VIP icons and hotkeys as text files,
 * and saves the window layout. The loaders share one path: fetch the text, parse it while
 * collecting the numbers of lines of no use, then warn about those together; without text they
 * return defaults. The savers build their content in memory before touching the file, and a
 * failure ends in a log line instead of reaching the caller. A layout save is pieced together from
 * the HUD, the application's panel record and the toolkit's remembered areas.
 */
#include "app/shell/character_files.hpp"

#include <fmt/format.h>

#include "app/frame/screen_follow.hpp"

#include "app/shell/dirs.hpp"
#include "app/shell/env.hpp"
#include "app/shell/settings_file.hpp"
#include "core/file_stem.hpp"
#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kLogTarget = "kavra_app";

// The stem alone tells characters apart, so two names that sanitize to the same stem share their
// files.
fs::path character_file(std::string_view character_name, std::string_view extension) {
  std::string file_name = core::sanitize_file_stem(character_name);
  // Appended as text because path::replace_extension would cut the stem at its last dot, if it
  // holds one.
  file_name += extension;
  return layout_dir() / file_name;
}

// The remembered area wins over the application's record as a pair: position and size come from
// the same source, never one from each. Opacity and the open flag are in the record only. With no
// area and nothing recorded, pos and size stay absent.
ui::WindowGeometry side_panel_geometry(const SidePanelWindow& window, std::string_view id_source,
                                       const ui::WindowAreas& areas) {
  ui::WindowGeometry geometry;
  if (const std::optional<ui::Rect> area = areas.area(ui::window_id(id_source))) {
    geometry.pos = ui::Vec2f{area->left, area->top};
    geometry.size = ui::Vec2f{area->width(), area->height()};
  } else {
    geometry.pos = window.pos;
    geometry.size = window.size;
  }
  geometry.opacity = window.opacity;
  geometry.open = window.open;
  return geometry;
}

// A tracker's height follows its rows until the player sets it: the save keeps the height 0 of its
// default place ("as high as the content") for such a tracker, so that it follows them again at the
// next start, and the width the player gave it.
ui::WindowGeometry tracker_geometry(const SidePanelWindow& window, std::string_view id_source,
                                    const ui::WindowAreas& areas) {
  ui::WindowGeometry geometry = side_panel_geometry(window, id_source, areas);
  // A tracker 180 wide and 240 high is saved as 180 by 0 until player_height is set; an absent
  // size stays absent.
  if (geometry.size && !window.player_height) geometry.size->y = 0.0f;
  return geometry;
}

}  // namespace

//-----------------------------------------------------------------------------
// Paths
//-----------------------------------------------------------------------------

fs::path layout_file_path(std::string_view character_name) { return character_file(character_name, ".layout"); }
fs::path hotkeys_file_path(std::string_view character_name) { return character_file(character_name, ".hotkeys"); }
fs::path markers_file_path(std::string_view character_name) { return character_file(character_name, ".markers"); }
fs::path keybindings_file_path() { return layout_dir() / "keybindings.cfg"; }
fs::path presets_file_path() { return layout_dir() / "presets.cfg"; }

// The loader and the saver both take their path from here, so an override moves reading and
// writing together.
fs::path vip_icons_file_path() {
  if (std::optional<fs::path> path = env_path("KAVRA_VIP_ICON_FILE")) return *path;
  return user_file_path("vip_icons.cfg");
}

//-----------------------------------------------------------------------------
// Key bindings and layout presets
//-----------------------------------------------------------------------------

ui::KeyBindings load_keybindings() {
  const fs::path path = keybindings_file_path();
  // The defaults stand in only for a file that gives no text. Once there is text the parser's
  // result is returned, even when some lines were noted as unused.
  if (std::optional<std::string> text = settings_text_or_warn(path, kLogTarget)) {
    UnusedLines unused;
    ui::KeyBindings bindings = ui::parse_key_bindings(*text, &unused);
    warn_unused_lines(path, unused, kLogTarget);
    return bindings;
  }
  return ui::default_key_bindings();
}

std::vector<ui::LayoutPreset> load_layout_presets() {
  const fs::path path = presets_file_path();
  std::optional<std::string> text = settings_text_or_warn(path, kLogTarget);
  if (!text) return {};
  UnusedLines unused;
  std::vector<ui::LayoutPreset> presets = ui::parse_layout_presets(*text, &unused);
  warn_unused_lines(path, unused, kLogTarget);
  return presets;
}

// Needs the complete list: the file is rewritten from this span alone, so a preset left out of it
// is gone from the file.
void save_layout_presets(std::span<const ui::LayoutPreset> presets) {
  if (!create_layout_dir(layout_dir(), kLogTarget)) return;
  if (auto written = replace_settings_file(presets_file_path(), ui::write_layout_presets(presets)); !written) {
    log::warn(kLogTarget, "couldn't save the layout presets: {}", written.error());
  }
}

//-----------------------------------------------------------------------------
// VIP icons
//-----------------------------------------------------------------------------

void set_vip_icon(VipIconTable& table, std::string_view name, std::uint8_t icon) {
  // Icon 0 and, say, 11 both take the entry out, which keeps every stored icon within 1 to 10;
  // erasing a name that has no entry does nothing.
  if (icon == 0 || icon > kMaxVipIcon) {
    table.erase(std::string(name));
  } else {
    table.insert_or_assign(std::string(name), icon);
  }
}

// Bad lines are skipped one by one, so they do not cost the good entries. The line counter runs
// before the blank-line check, so noted numbers match what an editor shows.
VipIconTable parse_vip_icons(std::string_view text, UnusedLines* unused) {
  VipIconTable table;
  std::size_t number = 0;
  for (std::string_view line : split_lines(text)) {
    ++number;
    line = core::trim(line);
    if (line.empty()) continue;
    // The last "=" splits, so a name holding "=" survives.
    const std::size_t equals = line.rfind('=');
    if (equals == std::string_view::npos) {
      if (unused != nullptr) unused->note(number, "no \"=\"");
      continue;
    }
    // For "Ana=B=3" the icon is 3 and the name "Ana=B". Only the icon's side is trimmed here, so
    // "Ana =3" is stored under "Ana " with its blank.
    const std::optional<std::uint8_t> icon = core::parse_u8(core::trim(line.substr(equals + 1)));
    if (!icon || *icon < 1 || *icon > kMaxVipIcon) {
      if (unused != nullptr) unused->note(number, "not an icon from 1 to 10");
      continue;
    }
    // A name listed twice keeps the icon of its later line.
    table.insert_or_assign(std::string(line.substr(0, equals)), *icon);
  }
  return table;
}

std::string write_vip_icons(const VipIconTable& table) {
  std::string text;
  for (const auto& [name, icon] : table) {
    // A line break left in a name would split the entry in two when read back. An "=" may stay,
    // because the one added after the name is always the last on the line.
    text += one_line(name);
    text += fmt::format("={}\n", icon);
  }
  return text;
}

VipIconTable load_vip_icons() {
  const fs::path path = vip_icons_file_path();
  std::optional<std::string> text = settings_text_or_warn(path, kLogTarget);
  if (!text) return {};
  UnusedLines unused;
  VipIconTable table = parse_vip_icons(*text, &unused);
  warn_unused_lines(path, unused, kLogTarget);
  return table;
}

void save_vip_icons(const VipIconTable& table) {
  // The per-user folder is made by the log set-up; a folder named by KAVRA_VIP_ICON_FILE must exist.
  const fs::path path = vip_icons_file_path();
  if (auto written = replace_settings_file(path, write_vip_icons(table)); !written) {
    log::warn(kLogTarget, "couldn't save VIP icons to {}: {}", path.string(), written.error());
  }
}

//-----------------------------------------------------------------------------
// Hotkeys
//-----------------------------------------------------------------------------

std::string write_hotkeys(const HotkeyBar& bar) {
  std::string text;
  // A slot has no number in the file, its line's position is its number. Empty slots are therefore
  // written too, as "0|", and a text must stay on one line or the slots after it would shift.
  for (const HotkeySlot& slot : bar) {
    text += slot.flag ? "1|" : "0|";
    text += one_line(slot.text);
    text += '\n';
  }
  return text;
}

HotkeyBar parse_hotkeys(std::string_view text, UnusedLines* unused) {
  HotkeyBar bar;
  const std::vector<std::string_view> lines = split_lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Lines past the bar are looked at only to note them, and blank ones pass quietly, so extra
    // empty lines at the end give no warning.
    if (i >= bar.size()) {
      if (unused != nullptr && !core::trim(lines[i]).empty()) unused->note(i + 1, "beyond the 36 slots");
      continue;
    }
    const std::size_t bar_sign = lines[i].find('|');
    if (bar_sign == std::string_view::npos) {
      if (unused != nullptr && !lines[i].empty()) unused->note(i + 1, "no \"|\"");
      // The slot keeps its default and the next line still goes to the next slot, as the index
      // counts lines and not filled slots.
      continue;
    }
    // Anything but exactly "1" clears the flag. The first "|" splits, so "0|a|b" gives the text
    // "a|b".
    bar[i].flag = lines[i].substr(0, bar_sign) == "1";
    // A text longer than its say carries could never be sent: the start that fits is kept.
    bar[i].text = std::string(core::cut_to_bytes(lines[i].substr(bar_sign + 1), ui::hotkey_text_limit()));
  }
  return bar;
}

HotkeyBar load_hotkeys(std::string_view character_name) {
  const fs::path path = hotkeys_file_path(character_name);
  std::optional<std::string> text = settings_text_or_warn(path, kLogTarget);
  if (!text) return {};
  UnusedLines unused;
  HotkeyBar bar = parse_hotkeys(*text, &unused);
  warn_unused_lines(path, unused, kLogTarget);
  return bar;
}

//-----------------------------------------------------------------------------
// Saving a character's layout and hotkeys
//-----------------------------------------------------------------------------

void collect_open_panel_windows(const PanelWindows& panels, const ui::WindowAreas& areas, ui::WindowLayout& layout) {
  layout.battle_sort = panels.battle_sort;
  layout.battle_sort_ascending = panels.battle_sort_ascending;
  layout.battle_show_players = panels.battle_show_players;
  layout.battle_show_monsters = panels.battle_show_monsters;
  layout.battle_skull = panels.battle_skull;
  layout.battle_vocations = panels.battle_vocations;
  // The battle list keeps its height as it is, while the two trackers go through tracker_geometry,
  // which may write 0 for theirs.
  layout.battle = side_panel_geometry(panels.battle_list, kBattleListWindow, areas);
  layout.tracker = tracker_geometry(panels.kill_tracker, kKillTrackerWindow, areas);
  layout.quest_tracker = tracker_geometry(panels.quest_tracker, kQuestTrackerWindow, areas);
  layout.tracker_creatures = panels.kill_tracker_creatures;
  layout.tracker_task = panels.kill_tracker_task;
  layout.quest_tracker_quests = panels.tracked_quests;
  // Replaces whatever list the layout held, so containers closed since then do not linger in the
  // save.
  layout.containers = panels.open_containers;
}

void save_hud_layout(const HudSave& save) {
  if (save.character_name.empty() || save.hud == nullptr) return;

  // The order matters: the capture creates the layout, collect_open_panel_windows overwrites the
  // three side panels' places in it, and keep_chosen_places comes last so that its changes are not
  // overwritten by that step.
  ui::WindowLayout layout = ui::capture_window_layout(*save.hud, save.areas);
  collect_open_panel_windows(save.panels, save.areas, layout);
  if (save.places != nullptr) keep_chosen_places(*save.places, layout);

  const fs::path dir = layout_dir();
  if (create_layout_dir(dir, kLogTarget)) {
    const fs::path path = layout_file_path(save.character_name);
    if (auto written = ui::save_window_layout_file(path, layout); !written) {
      log::warn(kLogTarget, "couldn't save window layout to {}: {}", path.string(), written.error());
    }
  }
  // Asked again instead of returning early above, so the hotkeys get their own try whatever became
  // of the layout.
  if (!create_layout_dir(dir, kLogTarget)) return;
  const fs::path path = hotkeys_file_path(save.character_name);
  if (auto written = replace_settings_file(path, write_hotkeys(save.hud->hotkey_bar)); !written) {
    log::warn(kLogTarget, "couldn't save hotkeys to {}: {}", path.string(), written.error());
  }
}

// The window state is saved even when save_hud_layout returns at once, as it does at the character
// list.
void save_on_exit(const HudSave& save, const WindowPlacement& window) {
  save_hud_layout(save);
  // An unreadable window.cfg gives the default here; save_window_state then keeps that file as it is.
  save_window_state(capture_window_state(window, load_window_state()));
}

}  // namespace kavra::app
