#pragma once
// The in-game HUD's state. The HUD owns this record; it holds here, so far, the fields that the
// layout operations, the key bindings and the layouts menu read and write. The HUD adds its other
// fields (hotkey bar, ignored names, icons and look-ups, ...) to this same record.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "ui/keybindings.hpp"
#include "ui/window_layout.hpp"

namespace kavra::ui {

// One HUD window as the HUD keeps it: open flag, opacity and the stored top-left corner.
struct HudWindow {
  bool open = false;
  float opacity = 1.0f;
  std::optional<Vec2f> pos;

  friend bool operator==(const HudWindow&, const HudWindow&) = default;
};

inline HudWindow default_hud_window(bool open) {
  HudWindow window;
  window.open = open;
  return window;
}

struct GameHud {
  // --- Windows: open flag, opacity and stored position; sizes where the window has one.
  HudWindow stats = default_hud_window(true);
  HudWindow inventory = default_hud_window(true);
  HudWindow skills = default_hud_window(false);
  HudWindow chat = default_hud_window(true);
  HudWindow minimap = default_hud_window(true);
  HudWindow hotkeys = default_hud_window(true);
  HudWindow options = default_hud_window(false);
  std::optional<Vec2f> stats_size;
  std::optional<Vec2f> skills_size;
  std::optional<Vec2f> chat_size;
  std::optional<Vec2f> hotkeys_size;
  // The side of the square minimap, in points; a loaded layout keeps it within 96 to 360.
  float minimap_size = 180.0f;
  std::optional<Vec2f> game_view_pos;
  std::optional<Vec2f> game_view_size;
  // Set when a stored size is to be applied to the window the next time it is drawn.
  bool apply_stats_size = false;
  bool apply_skills_size = false;
  bool apply_chat_size = false;
  bool apply_hotkeys_size = false;
  bool apply_game_view_size = false;

  // --- Skills hidden from the skills window: magic, fist, club, sword, axe, distance, shielding, fishing.
  std::array<bool, kSkillCount> skills_hidden{};

  // --- The HUD options. windows_locked (layout_ops.hpp) mirrors ui.lock_windows every frame.
  UiOptions ui;

  // --- The client's one key-binding table, filled at start-up from keybindings.cfg.
  KeyBindings key_bindings = default_key_bindings();

  // --- Layouts menu: preset names in presets.cfg order, the name being typed (kept across frames),
  // and the flag set while the name box holds or has just lost the keyboard focus; while it is set
  // the HUD matches no key bindings. The menu bar clears it just before it draws the menu.
  std::vector<std::string> layout_preset_names;
  std::string layout_preset_name_input;
  bool text_focus = false;
};

}  // namespace kavra::ui
