#pragma once
// The key-binding table of the in-game HUD: 33 actions with a primary and a secondary binding each,
// its defaults, the text of keybindings.cfg, the combos that can never be bound, the operation that
// gives a combo to one action and takes it from every other, and the held-key matcher of the walk
// and turn actions.
//
// Plain value types only; SDL and ImGui are needed only by the .cpp.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/types.hpp"

struct ImGuiIO;

namespace kavra::core {
class UnusedLines;
}  // namespace kavra::core

namespace kavra::ui {

// A key of the keyboard. The numbers are the client's own; the file holds the names (key_name).
enum class BindableKey : std::uint8_t {
  // Arrows.
  Down,
  Left,
  Right,
  Up,
  Escape,
  Tab,
  Backspace,
  Enter,
  Space,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Copy,
  Cut,
  Paste,
  // Punctuation.
  Colon,
  Comma,
  Backslash,
  Slash,
  Pipe,
  Questionmark,
  Exclamationmark,
  OpenBracket,
  CloseBracket,
  OpenCurlyBracket,
  CloseCurlyBracket,
  Backtick,
  Minus,
  Period,
  Plus,
  Equals,
  Semicolon,
  Quote,
  // Digits.
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  // Letters.
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  // Function keys.
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  F13,
  F14,
  F15,
  F16,
  F17,
  F18,
  F19,
  F20,
  F21,
  F22,
  F23,
  F24,
  F25,
  F26,
  F27,
  F28,
  F29,
  F30,
  F31,
  F32,
  F33,
  F34,
  F35,
  BrowserBack,
  BrowserForward,
  BrowserRefresh,
  BrowserSearch,
  BrowserHome,
  BrowserFavorites,
  BrowserStop,
  MediaPlayPause,
  MediaTrackNext,
  MediaTrackPrevious,
  MediaStop,
  AudioVolumeMute,
  AudioVolumeDown,
  AudioVolumeUp,
  LaunchMail,
  LaunchApp1,
  LaunchApp2,
  ShiftLeft,
  ShiftRight,
  ControlLeft,
  ControlRight,
  AltLeft,
  AltRight,
  SuperLeft,
  SuperRight,
  IntlBackslash,
  CapsLock,
  NumLock,
  ScrollLock,
  PrintScreen,
  Pause,
  Menu,
  Fn,
  Eject,
  Help,
  Power,
  Sleep,
  Clear,
};
inline constexpr std::size_t kBindableKeyCount = 145;

// The name by which keybindings.cfg writes the key ("W", "Up", "Plus", "F5").
std::string_view key_name(BindableKey key);
// Reads a key name as keybindings.cfg holds it: every name of key_name and the other accepted
// spellings ("q", "Esc", "KeyA", "Numpad5", "+", the arrow symbols ...). Case-sensitive.
std::optional<BindableKey> parse_key_name(std::string_view name);

// The key of an SDL key event: the key's symbol decides, except for the extra key beside the left
// Shift of international keyboards, which only its scancode names. Keys without a name give none.
// Takes SDL_Keycode and SDL_Scancode values as plain integers so that this header stays free of SDL.
std::optional<BindableKey> bindable_key_from_sdl(std::int32_t sdl_keycode, std::int32_t sdl_scancode);

// One binding: a key together with the exact state of Ctrl, Alt and Shift.
struct KeyCombo {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  BindableKey key = BindableKey::Down;

  friend bool operator==(const KeyCombo&, const KeyCombo&) = default;
};

// The 33 bindable actions; the number is the action's slot and its line in keybindings.cfg.
enum class KeyAction : std::uint8_t {
  WalkNorth,
  WalkSouth,
  WalkWest,
  WalkEast,
  WalkNorthWest,
  WalkNorthEast,
  WalkSouthWest,
  WalkSouthEast,
  TurnNorth,
  TurnSouth,
  TurnWest,
  TurnEast,
  Hotkeys,
  BattleList,
  VipList,
  IgnoreList,
  Skills,
  Inventory,
  Minimap,
  Stats,
  Chat,
  Options,
  OpenChannels,
  CloseChannel,
  HelpChannel,
  NextChannel,
  PreviousChannel,
  DefaultChannel,
  ReportViolation,
  CreatureInfo,
  DismissSpeech,
  Logout,
  Quit,
};
inline constexpr std::size_t kKeyActionCount = 33;

// The text by which the key-binding editor shows the action ("Walk north").
std::string_view key_action_label(KeyAction action);
// The direction of a walk or turn action; none for the others.
std::optional<core::Direction> key_action_direction(KeyAction action);

using KeySlot = std::optional<KeyCombo>;

// Per action, slot 0 is the primary and slot 1 the secondary binding; an empty slot is unbound.
// A plain value: copy freely.
struct KeyBindings {
  std::array<std::array<KeySlot, 2>, kKeyActionCount> slots{};

  std::array<KeySlot, 2>& operator[](KeyAction a) { return slots[static_cast<std::size_t>(a)]; }
  const std::array<KeySlot, 2>& operator[](KeyAction a) const { return slots[static_cast<std::size_t>(a)]; }

  friend bool operator==(const KeyBindings&, const KeyBindings&) = default;
};

KeyBindings default_key_bindings();

// The defaults changed by the lines of a keybindings.cfg text; malformed lines, unknown names and
// reserved combos are skipped, and noted in `unused` when given. Never fails.
KeyBindings parse_key_bindings(std::string_view text, core::UnusedLines* unused = nullptr);
// The 33 lines of keybindings.cfg, "name=primary,secondary\n" each.
std::string serialize_key_bindings(const KeyBindings& bindings);

// "Ctrl+", "Alt+", "Shift+" for the modifiers that are set, in that order.
std::string_view modifier_prefix(const KeyCombo& combo);
// The empty text for an unbound slot, else the modifier prefix and the key's name.
std::string format_key_combo(const KeySlot& slot);

// Escape, Enter and F10 with any modifiers; Alt+F4 with anything else; F1..F12 unless Alt or both
// Ctrl and Shift are held. These are never stored by the reader, and the editor refuses them.
bool is_reserved_combo(const KeyCombo& combo);

// Stores the combo in slot 0 or 1 of the action after taking it away from every other slot of the
// table. Returns the other action that lost it (the last in slot order when several did), or none.
std::optional<KeyAction> assign_key_binding(KeyBindings& bindings, KeyAction action, std::size_t slot,
                                            const KeyCombo& combo);

// What the matchers see of the keyboard in the current frame.
struct KeyInputState {
  std::bitset<kBindableKeyCount> held;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;

  void set_held(BindableKey key, bool down = true) { held.set(static_cast<std::size_t>(key), down); }
  bool is_held(BindableKey key) const { return held.test(static_cast<std::size_t>(key)); }
};

// The held keys and modifiers of the current ImGui frame (keys are indexed by SDL scancode, as the
// SDL platform back end stores them).
KeyInputState key_input_from_imgui(const ImGuiIO& io);

using BindingMatch = std::pair<KeyCombo, core::Direction>;

// The first walk (actions 0..7) or turn (actions 8..11) binding, primary before secondary, whose key
// is held with exactly its modifiers and is not the excluded key.
std::optional<BindingMatch> match_walk_binding(const KeyBindings& bindings, const KeyInputState& input,
                                               std::optional<BindableKey> excluded);
std::optional<BindingMatch> match_turn_binding(const KeyBindings& bindings, const KeyInputState& input,
                                               std::optional<BindableKey> excluded);

// The keyboard-play state that lasts from frame to frame: the key the binding editor has just
// bound (walking and turning ignore it until it is released), the walking binding being held and
// the direction of the last keyboard turn while a turn binding stays held (255: none).
struct KeyboardPlay {
  std::optional<BindableKey> suppressed_key;
  KeySlot held_walk_combo;
  std::uint8_t last_turn_direction = 255;
};

// Writes keybindings.cfg through the settings guard (core/settings_file.hpp); the error text names
// the file.
std::expected<void, std::string> save_key_bindings_file(const std::filesystem::path& path, const KeyBindings& bindings);

}  // namespace kavra::ui
