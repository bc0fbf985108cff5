#pragma once
// The in-game HUD's state: everything of the in-game interface that is not the game world. The
// program makes one GameHud at start-up (new_game_hud) and keeps it for the whole run: in reserve
// while no character is in the world, as the game screen's state while one is. Fields are added
// here by the parts of the HUD that own them.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "ui/chat_types.hpp"
#include "ui/exp_rate.hpp"
#include "ui/hotkey_bar.hpp"
#include "ui/icon_texture.hpp"
#include "ui/item_patterns.hpp"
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

// One on-screen message slot's content; the slot clears once `duration` has passed since `shown_at`.
struct ScreenMessage {
  std::string text;
  std::chrono::steady_clock::time_point shown_at;
  std::chrono::nanoseconds duration{0};
  std::uint32_t color = 0;  // red in the lowest byte
  friend bool operator==(const ScreenMessage&, const ScreenMessage&) = default;
};

// Slots 0 to 2 stack in the game view's centre; slot 3 is the status line.
inline constexpr std::size_t kScreenMessageSlots = 4;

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

// A toolkit window's place in the drawing order: its order (255 before it was first shown) and id.
struct HudLayer {
  std::uint8_t order = 255;
  std::uint32_t id = 0;
  friend bool operator==(const HudLayer&, const HudLayer&) = default;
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
  // The game view's size as the player chose it: the stored size (raised to the minimum), then the
  // size the player drags the corner to. The view is shown at it fitted into the room above the menu
  // bar (`game_view_shown_size`); the layout save keeps this one.
  std::optional<Vec2f> game_view_size;
  // Set when a stored size is to be applied to the window the next time it is drawn.
  bool apply_stats_size = false;
  bool apply_skills_size = false;
  bool apply_chat_size = false;
  bool apply_hotkeys_size = false;
  bool apply_game_view_size = false;
  // The HUD frame's records of the game view: its last shown size, its toolkit layer and the
  // world's rectangle (the window without its title strip), in points.
  std::optional<Vec2f> game_view_shown_size;
  // The room the view was last fitted into; another one (the window resized, another interface
  // size) fits it again from the player's size.
  std::optional<Rect> game_view_room;
  HudLayer viewport_layer;
  std::optional<Rect> viewport_rect;
  // The Keyboard Shortcuts window: open flag, shown in the previous frame, its own opacity.
  bool open_key_bindings = false;
  bool key_bindings_shown = false;
  std::optional<float> key_bindings_opacity;
  // The editor's key capture: the armed cell (action, 0 primary / 1 secondary; none when idle),
  // the message under the grid, and the flag that has the frame write keybindings.cfg.
  std::optional<KeyAction> capture_action;
  std::size_t capture_slot = 0;
  std::optional<std::string> binding_message;
  bool bindings_dirty = false;
  // Set by the frame before the UI pass while the walking keys belong to something else.
  bool walk_keys_blocked = false;
  // The chat's input line was the toolkit's active text field when the last HUD pass ended; the
  // frame's walking-key gate reads it.
  bool chat_line_active = false;
  // Set by the frame before the UI pass: inventory slot -> the number of the container opened
  // from it and open in its own window.
  std::map<std::uint8_t, std::uint32_t> inventory_container_links;
  // The options window picked another release-notes language; the frame saves and clears it.
  bool language_changed = false;
  // A look chord was used and its buttons have not both been released since.
  bool look_chord_used = false;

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

  // --- The text of the server's free HUD text message, as last received in the game.
  std::string hud_text;

  // --- Fight settings: kept across sessions and sent on every entry into the world.
  bool chase = false;
  bool attack_unmarked = false;  // sent inverted, as the secure flag
  std::uint8_t attack_mode = 0;  // 0..2, sent plus one

  // --- Hotkey bar, replaced from the character's .hotkeys file on entry.
  HotkeyBar hotkey_bar{};

  // --- The chat's tabs, lines, input and ignore list; renewed when a session ends.
  ChatState chat_state;

  // --- On-screen messages; emptied on every entry into the world.
  std::array<std::optional<ScreenMessage>, kScreenMessageSlots> screen_messages{};

  // --- The experience-per-hour sampler of the skills window; it outlives game sessions.
  ExpHistory exp_history;

  // --- The HP/MP window's skill choice; no layout file carries it.
  std::array<bool, kSkillCount> hp_mp_skills{};

  // --- The walking direction held during this frame's UI pass; 255 for none.
  std::uint8_t held_walk_direction = 255;
  // --- The held walk, the last keyboard turn and the key just bound, kept between frames.
  KeyboardPlay keyboard_play;
  // A hotkey text field had the keyboard focus in this frame's Hotkeys window.
  bool hotkey_field_focused = false;
  // The HUD actions of bound key presses taken from this frame's input before the toolkit saw it;
  // the HUD frame carries them out and empties the list.
  std::vector<KeyAction> pending_key_actions;

  // --- Icons and look-ups stored by the application start-up.
  ImTextureID minimap_texture = nullptr;
  // Inventory slot 0..9 -> its placeholder picture.
  std::unordered_map<std::uint8_t, IconTexture> slot_placeholders;
  // Poisoned, burning, energy, drunk, mana shield, paralysed, haste, in combat.
  std::array<IconTexture, 8> condition_icons{};
  std::vector<IconTexture> skull_icons;   // 4
  std::vector<IconTexture> shield_icons;  // 11
  CombatControlIcons combat_controls;
  // The item pictures the slots draw from; given when the HUD is made and never changed.
  ItemSpriteIndex item_first_sprites;
  ItemPatternSprites item_patterns;
};

// The HUD as the program makes it once at start-up: windows as they first open, every opacity
// 1.0, empty hotkeys and message slots, "Show message times" on, the default key bindings, no
// walking direction held; it owns the two item look-ups.
inline GameHud new_game_hud(ItemSpriteIndex item_first_sprites, ItemPatternSprites item_patterns) {
  GameHud hud;
  hud.item_first_sprites = std::move(item_first_sprites);
  hud.item_patterns = std::move(item_patterns);
  return hud;
}

// What entering the world does to the HUD itself: the character's hotkeys replace the bar and
// the message slots empty, so a status line from before a disconnection does not come back.
inline void enter_world_hud(GameHud& hud, const HotkeyBar& hotkeys) {
  hud.hotkey_bar = hotkeys;
  hud.screen_messages = {};
}

}  // namespace kavra::ui
