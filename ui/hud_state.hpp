#pragma once
// The in-game HUD's state. The HUD owns this record; it holds here, so far, the fields that the
// layout operations, the key bindings and the layouts menu read and write. The HUD adds its other
// fields (hotkey bar, ignored names, icons and look-ups, ...) to this same record.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/icon_texture.hpp"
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

// Item id -> the picture of the item type's first sprite.
using ItemSpriteIndex = std::unordered_map<std::uint16_t, IconTexture>;

// The pattern look-ups of stackable items and fluid containers.
struct HudMaps {
  // item id | pattern x << 16 | pattern y << 24 -> the first sprite of that pattern cell.
  std::unordered_map<std::uint32_t, IconTexture> pattern_sprites;
  // Fluid containers only: item id -> (pattern-x count, pattern-y count).
  std::unordered_map<std::uint16_t, std::array<std::uint8_t, 2>> pattern_sizes;
};

// The key of a pattern sprite.
constexpr std::uint32_t hud_pattern_key(std::uint16_t item_id, std::uint8_t x, std::uint8_t y) {
  return std::uint32_t{item_id} | (std::uint32_t{x} << 16) | (std::uint32_t{y} << 24);
}

// Two empty tables.
inline HudMaps new_hud_maps() { return {}; }

// Enters the sprite of pattern cell (x, y) of an item.
inline void hud_key_set(HudMaps& maps, std::uint16_t item_id, std::uint8_t x, std::uint8_t y, IconTexture sprite) {
  maps.pattern_sprites.insert_or_assign(hud_pattern_key(item_id, x, y), sprite);
}

// Enters the item's pattern counts and the sprite of pattern cell (x, y).
inline void hud_key_set_pair(HudMaps& maps, std::uint16_t item_id, std::uint8_t x_count, std::uint8_t y_count,
                             std::uint8_t x, std::uint8_t y, IconTexture sprite) {
  maps.pattern_sizes.insert_or_assign(item_id, std::array<std::uint8_t, 2>{x_count, y_count});
  hud_key_set(maps, item_id, x, y, sprite);
}

// The twelve combat-control icons, (normal, selected) per control.
struct CombatControlIcons {
  IconTexture full_attack;
  IconTexture full_attack_selected;
  IconTexture balanced;
  IconTexture balanced_selected;
  IconTexture full_defence;
  IconTexture full_defence_selected;
  IconTexture stand_ground;
  IconTexture stand_ground_selected;
  IconTexture chase;
  IconTexture chase_selected;
  IconTexture attack_unmarked;
  IconTexture attack_unmarked_selected;
};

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

  // --- Fight settings of the combat buttons: the attack mode 0 to 2 (sent plus one), chase, and
  // attacking unmarked players (sent inverted as the secure flag).
  std::uint8_t attack_mode = 0;
  bool chase = false;
  bool attack_unmarked = false;

  // --- The client's one key-binding table, filled at start-up from keybindings.cfg.
  KeyBindings key_bindings = default_key_bindings();

  // --- Layouts menu: preset names in presets.cfg order, the name being typed (kept across frames),
  // and the flag set while the name box holds or has just lost the keyboard focus; while it is set
  // the HUD matches no key bindings. The menu bar clears it just before it draws the menu.
  std::vector<std::string> layout_preset_names;
  std::string layout_preset_name_input;
  bool text_focus = false;

  // --- Icons and look-ups stored by the application start-up.
  ImTextureID minimap_texture = nullptr;
  // Inventory slot 0..9 -> its placeholder picture.
  std::unordered_map<std::uint8_t, IconTexture> slot_placeholders;
  // Poisoned, burning, energy, drunk, mana shield, paralysed, haste, in combat.
  std::array<IconTexture, 8> condition_icons{};
  std::vector<IconTexture> skull_icons;   // 4
  std::vector<IconTexture> shield_icons;  // 11
  CombatControlIcons combat_controls;
  ItemSpriteIndex item_sprites;
  HudMaps pattern_maps;
};

// The HUD in its initial state, drawing items through the given look-ups.
inline GameHud build_hotbar_state(ItemSpriteIndex item_sprites, HudMaps maps) {
  GameHud hud;
  hud.item_sprites = std::move(item_sprites);
  hud.pattern_maps = std::move(maps);
  return hud;
}

}  // namespace kavra::ui
