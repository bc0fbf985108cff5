// Key-binding table and keybindings.cfg.
//
// [SECTION] Key names
// [SECTION] SDL keys
// [SECTION] Actions and defaults
// [SECTION] Reading and writing keybindings.cfg
// [SECTION] Assigning and matching

#include "ui/keybindings.hpp"

#include <SDL.h>
#include <imgui.h>

#include "core/settings_file.hpp"
#include "core/text.hpp"
#include "ui/key_combo_text.hpp"

namespace kavra::ui {

namespace {

// Turns key names, SDL codes and lines of text into one table of key combos per action, and finds
// which held combo asks for a walk or a turn. The text path runs from parse_key_bindings through
// parse_side and parse_key_name, and back through key_combo_text. The live path runs from ImGui's
// key array through bindable_key_from_sdl into a KeyInputState, which match_range compares with
// the table. Both paths meet in BindableKey and KeyAction, whose numbers serve directly as array
// indexes, so the enums and the tables here must keep the same order. The functions keep no state
// between calls.
constexpr std::size_t index_of(BindableKey k) { return static_cast<std::size_t>(k); }
constexpr std::size_t index_of(KeyAction a) { return static_cast<std::size_t>(a); }

// Works only where the enum values follow each other without a gap. The caller keeps the offset
// inside the run, since nothing is checked here.
BindableKey key_at(std::size_t first, std::size_t offset) { return static_cast<BindableKey>(first + offset); }

}  // namespace

// -----------------------------------------------------------------------------
// [SECTION] Key names
// -----------------------------------------------------------------------------

namespace {

// Position is the enum value: key_name indexes this array and parse_key_name casts a position back
// to a key. A new key therefore goes into the enum and this list at the same place. Renaming an
// entry changes what is written to the file, so the old spelling then needs an alias for existing
// files to load.
constexpr std::array<std::string_view, kBindableKeyCount> kKeyNames = {
    "Down",
    "Left",
    "Right",
    "Up",
    "Escape",
    "Tab",
    "Backspace",
    "Enter",
    "Space",
    "Insert",
    "Delete",
    "Home",
    "End",
    "PageUp",
    "PageDown",
    "Copy",
    "Cut",
    "Paste",
    "Colon",
    "Comma",
    "Backslash",
    "Slash",
    "Pipe",
    "Questionmark",
    "Exclamationmark",
    "OpenBracket",
    "CloseBracket",
    "OpenCurlyBracket",
    "CloseCurlyBracket",
    "Backtick",
    "Minus",
    "Period",
    "Plus",
    "Equals",
    "Semicolon",
    "Quote",
    "0",
    "1",
    "2",
    "3",
    "4",
    "5",
    "6",
    "7",
    "8",
    "9",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "F1",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
    "F25",
    "F26",
    "F27",
    "F28",
    "F29",
    "F30",
    "F31",
    "F32",
    "F33",
    "F34",
    "F35",
    "BrowserBack",
    "BrowserForward",
    "BrowserRefresh",
    "BrowserSearch",
    "BrowserHome",
    "BrowserFavorites",
    "BrowserStop",
    "MediaPlayPause",
    "MediaTrackNext",
    "MediaTrackPrevious",
    "MediaStop",
    "AudioVolumeMute",
    "AudioVolumeDown",
    "AudioVolumeUp",
    "LaunchMail",
    "LaunchApp1",
    "LaunchApp2",
    "ShiftLeft",
    "ShiftRight",
    "ControlLeft",
    "ControlRight",
    "AltLeft",
    "AltRight",
    "SuperLeft",
    "SuperRight",
    "IntlBackslash",
    "CapsLock",
    "NumLock",
    "ScrollLock",
    "PrintScreen",
    "Pause",
    "Menu",
    "Fn",
    "Eject",
    "Help",
    "Power",
    "Sleep",
    "Clear",
};
static_assert(kKeyNames.size() == kBindableKeyCount);
static_assert(index_of(BindableKey::Clear) + 1 == kBindableKeyCount, "the key list and its count disagree");
// These pin the starts of the runs that key_at counts from. The digit 7, for example, is 36 + 7 =
// 43, which is Num7.
static_assert(index_of(BindableKey::Num0) == 36 && index_of(BindableKey::A) == 46 && index_of(BindableKey::F1) == 72 &&
              index_of(BindableKey::BrowserBack) == 107);

// Several spellings may lead to one key, and the spelling read is not remembered: "Return" and
// "NumpadEnter" both load as Enter and are saved as "Enter".
struct KeyAlias {
  std::string_view name;
  BindableKey key;
};

// Other spellings the reader accepts besides the written names.
constexpr KeyAlias kKeyAliases[] = {
    {" ", BindableKey::Space},
    {"!", BindableKey::Exclamationmark},
    {"'", BindableKey::Quote},
    {"+", BindableKey::Plus},
    {",", BindableKey::Comma},
    {"-", BindableKey::Minus},
    {".", BindableKey::Period},
    {"/", BindableKey::Slash},
    {":", BindableKey::Colon},
    {";", BindableKey::Semicolon},
    {"=", BindableKey::Equals},
    {"?", BindableKey::Questionmark},
    {"[", BindableKey::OpenBracket},
    {"\\", BindableKey::Backslash},
    {"]", BindableKey::CloseBracket},
    {"`", BindableKey::Backtick},
    {"{", BindableKey::OpenCurlyBracket},
    {"|", BindableKey::Pipe},
    {"}", BindableKey::CloseCurlyBracket},
    {"\u23F7", BindableKey::Down},
    {"\u23F4", BindableKey::Left},
    {"\u23F5", BindableKey::Right},
    {"\u23F6", BindableKey::Up},
    {"\u2212", BindableKey::Minus},
    {"ArrowDown", BindableKey::Down},
    {"ArrowLeft", BindableKey::Left},
    {"ArrowRight", BindableKey::Right},
    {"ArrowUp", BindableKey::Up},
    {"Esc", BindableKey::Escape},
    {"Return", BindableKey::Enter},
    {"NumpadAdd", BindableKey::Plus},
    {"NumpadSubtract", BindableKey::Minus},
    {"NumpadDivide", BindableKey::Slash},
    {"NumpadDecimal", BindableKey::Period},
    {"NumpadComma", BindableKey::Comma},
    {"NumpadEqual", BindableKey::Equals},
    {"NumpadEnter", BindableKey::Enter},
    {"Equal", BindableKey::Equals},
    {"Grave", BindableKey::Backtick},
    {"Backquote", BindableKey::Backtick},
    {"BracketLeft", BindableKey::OpenBracket},
    {"BracketRight", BindableKey::CloseBracket},
    {"OSLeft", BindableKey::SuperLeft},
    {"MetaLeft", BindableKey::SuperLeft},
    {"OSRight", BindableKey::SuperRight},
    {"MetaRight", BindableKey::SuperRight},
    {"Apps", BindableKey::Menu},
    {"ContextMenu", BindableKey::Menu},
    {"Globe", BindableKey::Fn},
    {"FnLock", BindableKey::Fn},
    {"Standby", BindableKey::Sleep},
};

// "<prefix><c>" with c one of [first, last]; gives the offset of c.
std::optional<std::size_t> prefixed_char(std::string_view name, std::string_view prefix, char first, char last) {
  // The exact length rejects longer names such as "KeyAB" and also ensures that back() has a
  // character to read, even with an empty prefix.
  if (name.size() != prefix.size() + 1 || !name.starts_with(prefix)) return std::nullopt;
  const char c = name.back();
  if (c < first || c > last) return std::nullopt;
  // "Digit7" with the range '0' to '9' gives '7' - '0' = 7.
  return static_cast<std::size_t>(c - first);
}

}  // namespace

// A value past the table gives an empty view instead of a read out of bounds. The views point at
// string literals, so they stay valid for the whole run.
std::string_view key_name(BindableKey key) {
  const auto i = index_of(key);
  return i < kKeyNames.size() ? kKeyNames[i] : std::string_view{};
}

// Written names are tried first, so whatever key_name returns for a listed key reads back as that
// same key. Aliases come next and the patterns last, which means capital letters and bare digits
// never reach the patterns.
std::optional<BindableKey> parse_key_name(std::string_view name) {
  for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
    if (kKeyNames[i] == name) return static_cast<BindableKey>(i);
  }
  for (const auto& alias : kKeyAliases) {
    if (alias.name == name) return alias.key;
  }
  const std::size_t letters = index_of(BindableKey::A);
  const std::size_t digits = index_of(BindableKey::Num0);
  // "q" has offset 16, and 46 + 16 = 62 is Q. Lower case is accepted only for single letters;
  // "keyq" matches nothing.
  if (auto i = prefixed_char(name, "", 'a', 'z')) return key_at(letters, *i);
  if (auto i = prefixed_char(name, "Key", 'A', 'Z')) return key_at(letters, *i);
  if (auto i = prefixed_char(name, "Digit", '0', '9')) return key_at(digits, *i);
  // A keypad digit becomes the same key as the digit in the main row, as it does in
  // bindable_key_from_sdl, so bindings cannot tell the two apart.
  if (auto i = prefixed_char(name, "Numpad", '0', '9')) return key_at(digits, *i);
  return std::nullopt;
}

// -----------------------------------------------------------------------------
// [SECTION] SDL keys
// -----------------------------------------------------------------------------

std::optional<BindableKey> bindable_key_from_sdl(std::int32_t sdl_keycode, std::int32_t sdl_scancode) {
  using K = BindableKey;
  // The key between the left Shift and Z of international keyboards has no symbol of its own.
  if (sdl_scancode == SDL_SCANCODE_NONUSBACKSLASH) return K::IntlBackslash;

  const SDL_Keycode sym = sdl_keycode;
  // SDL's letter codes are the lower-case characters and run without gaps, so the distance from
  // SDLK_a is also the distance from K::A.
  if (sym >= SDLK_a && sym <= SDLK_z) return key_at(index_of(K::A), static_cast<std::size_t>(sym - SDLK_a));
  if (sym >= SDLK_0 && sym <= SDLK_9) return key_at(index_of(K::Num0), static_cast<std::size_t>(sym - SDLK_0));
  // The keypad run starts at 1, because SDL places keypad 0 after keypad 9. Counting therefore
  // starts from Num1, and keypad 0 has its own case in the switch.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) {
    return key_at(index_of(K::Num1), static_cast<std::size_t>(sym - SDLK_KP_1));
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return key_at(index_of(K::F1), static_cast<std::size_t>(sym - SDLK_F1));
  // SDL numbers F13 to F24 apart from F1 to F12, so one range over both would take in unrelated
  // keys. F25 to F35 have no code here and can enter the table only by name.
  if (sym >= SDLK_F13 && sym <= SDLK_F24) {
    return key_at(index_of(K::F13), static_cast<std::size_t>(sym - SDLK_F13));
  }
  // Symbols outside the runs above. Where several cases share a result, as Return and keypad Enter
  // do, one binding answers to each of those physical keys.
  switch (sym) {
    case SDLK_DOWN:
      return K::Down;
    case SDLK_LEFT:
      return K::Left;
    case SDLK_RIGHT:
      return K::Right;
    case SDLK_UP:
      return K::Up;
    case SDLK_ESCAPE:
      return K::Escape;
    case SDLK_TAB:
      return K::Tab;
    case SDLK_BACKSPACE:
      return K::Backspace;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
      return K::Enter;
    case SDLK_SPACE:
      return K::Space;
    case SDLK_INSERT:
      return K::Insert;
    case SDLK_DELETE:
      return K::Delete;
    case SDLK_HOME:
      return K::Home;
    case SDLK_END:
      return K::End;
    case SDLK_PAGEUP:
      return K::PageUp;
    case SDLK_PAGEDOWN:
      return K::PageDown;
    case SDLK_COPY:
      return K::Copy;
    case SDLK_CUT:
      return K::Cut;
    case SDLK_PASTE:
      return K::Paste;
    case SDLK_COLON:
      return K::Colon;
    case SDLK_COMMA:
    case SDLK_KP_COMMA:
      return K::Comma;
    case SDLK_BACKSLASH:
      return K::Backslash;
    case SDLK_SLASH:
    case SDLK_KP_DIVIDE:
      return K::Slash;
    // SDL uses the character itself as the code of a printable key, so a character literal can
    // stand as a case here and for the braces below.
    case '|':
      return K::Pipe;
    case SDLK_QUESTION:
      return K::Questionmark;
    case SDLK_EXCLAIM:
      return K::Exclamationmark;
    case SDLK_LEFTBRACKET:
      return K::OpenBracket;
    case SDLK_RIGHTBRACKET:
      return K::CloseBracket;
    case '{':
      return K::OpenCurlyBracket;
    case '}':
      return K::CloseCurlyBracket;
    case SDLK_BACKQUOTE:
      return K::Backtick;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return K::Minus;
    case SDLK_PERIOD:
    case SDLK_KP_PERIOD:
      return K::Period;
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return K::Plus;
    case SDLK_EQUALS:
    case SDLK_KP_EQUALS:
      return K::Equals;
    case SDLK_SEMICOLON:
      return K::Semicolon;
    case SDLK_QUOTE:
      return K::Quote;
    case SDLK_KP_0:
      return K::Num0;
    case SDLK_AC_BACK:
      return K::BrowserBack;
    case SDLK_AC_FORWARD:
      return K::BrowserForward;
    case SDLK_AC_REFRESH:
      return K::BrowserRefresh;
    case SDLK_AC_SEARCH:
      return K::BrowserSearch;
    case SDLK_AC_HOME:
      return K::BrowserHome;
    case SDLK_AC_BOOKMARKS:
      return K::BrowserFavorites;
    case SDLK_AC_STOP:
      return K::BrowserStop;
    case SDLK_AUDIOPLAY:
      return K::MediaPlayPause;
    case SDLK_AUDIONEXT:
      return K::MediaTrackNext;
    case SDLK_AUDIOPREV:
      return K::MediaTrackPrevious;
    case SDLK_AUDIOSTOP:
      return K::MediaStop;
    case SDLK_AUDIOMUTE:
    case SDLK_MUTE:
      return K::AudioVolumeMute;
    case SDLK_VOLUMEDOWN:
      return K::AudioVolumeDown;
    case SDLK_VOLUMEUP:
      return K::AudioVolumeUp;
    case SDLK_MAIL:
      return K::LaunchMail;
    case SDLK_COMPUTER:
      return K::LaunchApp1;
    case SDLK_CALCULATOR:
      return K::LaunchApp2;
    case SDLK_LSHIFT:
      return K::ShiftLeft;
    case SDLK_RSHIFT:
      return K::ShiftRight;
    case SDLK_LCTRL:
      return K::ControlLeft;
    case SDLK_RCTRL:
      return K::ControlRight;
    case SDLK_LALT:
      return K::AltLeft;
    case SDLK_RALT:
      return K::AltRight;
    case SDLK_LGUI:
      return K::SuperLeft;
    case SDLK_RGUI:
      return K::SuperRight;
    case SDLK_CAPSLOCK:
      return K::CapsLock;
    case SDLK_NUMLOCKCLEAR:
      return K::NumLock;
    case SDLK_SCROLLLOCK:
      return K::ScrollLock;
    case SDLK_PRINTSCREEN:
      return K::PrintScreen;
    case SDLK_PAUSE:
      return K::Pause;
    case SDLK_APPLICATION:
    case SDLK_MENU:
      return K::Menu;
    case SDLK_EJECT:
      return K::Eject;
    case SDLK_HELP:
      return K::Help;
    case SDLK_POWER:
      return K::Power;
    case SDLK_SLEEP:
      return K::Sleep;
    case SDLK_CLEAR:
      return K::Clear;
    // Keys without a counterpart give none, and key_input_from_imgui leaves them out of the held
    // set.
    default:
      return std::nullopt;
  }
}

KeyInputState key_input_from_imgui(const ImGuiIO& io) {
  KeyInputState state;
  // These flags do not tell left from right. The sided modifier keys can still appear in the held
  // set as keys of their own, through their scancodes.
  state.ctrl = io.KeyCtrl;
  state.alt = io.KeyAlt;
  state.shift = io.KeyShift;
  constexpr int kKeysDown = static_cast<int>(sizeof(io.KeysDown) / sizeof(io.KeysDown[0]));
  // The loop index is used both in ImGui's array and as an SDL scancode, so it stops at the
  // smaller of the two limits.
  const int count = kKeysDown < SDL_NUM_SCANCODES ? kKeysDown : SDL_NUM_SCANCODES;
  for (int scancode = 0; scancode < count; ++scancode) {
    if (!io.KeysDown[scancode]) continue;
    // The lookup goes through the current keyboard layout, so a binding on W follows the key that
    // types W, not a fixed position on the keyboard.
    const SDL_Keycode sym = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode));
    // Two held scancodes may name the same key, such as both Enter keys. Setting the bit twice
    // changes nothing, and the key stays held until both are released.
    if (auto key = bindable_key_from_sdl(sym, scancode)) state.set_held(*key);
  }
  return state;
}

// -----------------------------------------------------------------------------
// [SECTION] Actions and defaults
// -----------------------------------------------------------------------------

namespace {

// The name identifies the action in keybindings.cfg, so changing one makes existing lines for it
// unknown. The label is only for display and can change freely.
struct ActionInfo {
  std::string_view name;
  std::string_view label;
};

// The order is that of KeyAction. The writer pairs entry i with slot row i, and action_by_name
// casts the position back to the action, so entries can move only together with the enum.
constexpr std::array<ActionInfo, kKeyActionCount> kActions = {{
    {"walk_north", "Walk north"},
    {"walk_south", "Walk south"},
    {"walk_west", "Walk west"},
    {"walk_east", "Walk east"},
    {"walk_north_west", "Walk north-west"},
    {"walk_north_east", "Walk north-east"},
    {"walk_south_west", "Walk south-west"},
    {"walk_south_east", "Walk south-east"},
    {"turn_north", "Turn north"},
    {"turn_south", "Turn south"},
    {"turn_west", "Turn west"},
    {"turn_east", "Turn east"},
    {"hotkeys", "Hotkeys"},
    {"battle_list", "Battle list"},
    {"vip_list", "VIP list"},
    {"ignore_list", "Ignore list"},
    {"skills", "Skills"},
    {"inventory", "Inventory"},
    {"minimap", "Minimap"},
    {"stats", "HP and mana"},
    {"chat", "Chat"},
    {"options", "Options"},
    {"open_channels", "Open a channel"},
    {"close_channel", "Close this channel"},
    {"help_channel", "Help channel"},
    {"next_channel", "Next channel"},
    {"previous_channel", "Previous channel"},
    {"default_channel", "Default channel"},
    {"report_violation", "Report a rule violation"},
    {"creature_info", "Names and health bars"},
    {"dismiss_speech", "Dismiss oldest speech"},
    {"logout", "Logout"},
    {"quit", "Quit the game"},
}};
static_assert(index_of(KeyAction::Quit) + 1 == kKeyActionCount, "the action list and its count disagree");

// The aggregate order is ctrl, alt, shift, key; both helpers and the Shift+Tab default below rely
// on it.
constexpr KeyCombo plain(BindableKey k) { return KeyCombo{false, false, false, k}; }
constexpr KeyCombo ctrl(BindableKey k) { return KeyCombo{true, false, false, k}; }

// The comparison is exact, including case, so "Walk_North" names no action.
std::optional<KeyAction> action_by_name(std::string_view name) {
  for (std::size_t i = 0; i < kActions.size(); ++i) {
    if (kActions[i].name == name) return static_cast<KeyAction>(i);
  }
  return std::nullopt;
}

}  // namespace

// at() throws std::out_of_range for a value outside the enum, whereas key_name answers such a
// value with an empty text.
std::string_view key_action_label(KeyAction action) { return kActions.at(index_of(action)).label; }

// Must give a direction for each of actions 0 to 11, because match_range dereferences the result
// without a check.
std::optional<core::Direction> key_action_direction(KeyAction action) {
  using D = core::Direction;
  // Listed in the order of the walk actions. The turn actions reuse the first four entries, so the
  // straight directions must stay in front and in this order.
  constexpr std::array<D, 8> kWalk = {D::North,     D::South,     D::West,      D::East,
                                      D::NorthWest, D::NorthEast, D::SouthWest, D::SouthEast};
  const auto i = index_of(action);
  if (i < 8) return kWalk[i];
  // TurnWest is action 10, and 10 - 8 = 2 picks West.
  if (i < 12) return kWalk[i - 8];
  return std::nullopt;
}

// Slots not set here stay unbound, so actions such as Skills, Minimap and Chat start without a
// key. The combos are stored directly, not through assign_key_binding, so a new default has to be
// checked by hand against the others.
KeyBindings default_key_bindings() {
  using A = KeyAction;
  using K = BindableKey;
  KeyBindings b;
  b[A::WalkNorth][0] = plain(K::W);
  b[A::WalkSouth][0] = plain(K::S);
  b[A::WalkWest][0] = plain(K::A);
  b[A::WalkEast][0] = plain(K::D);
  b[A::WalkNorthWest][0] = plain(K::Q);
  b[A::WalkNorthEast][0] = plain(K::E);
  b[A::WalkSouthWest][0] = plain(K::Z);
  b[A::WalkSouthEast][0] = plain(K::C);
  // Turning uses the letters of the straight walk actions with Ctrl added. The exact modifier test
  // in match_range keeps W and Ctrl+W apart.
  b[A::TurnNorth] = {ctrl(K::W), ctrl(K::Up)};
  b[A::TurnSouth] = {ctrl(K::S), ctrl(K::Down)};
  b[A::TurnWest] = {ctrl(K::A), ctrl(K::Left)};
  b[A::TurnEast] = {ctrl(K::D), ctrl(K::Right)};
  b[A::Hotkeys][0] = ctrl(K::K);
  b[A::BattleList][0] = ctrl(K::B);
  b[A::VipList][0] = ctrl(K::P);
  b[A::IgnoreList][0] = ctrl(K::I);
  b[A::OpenChannels][0] = ctrl(K::O);
  b[A::CloseChannel][0] = ctrl(K::E);
  b[A::HelpChannel][0] = ctrl(K::T);
  b[A::NextChannel][0] = plain(K::Tab);
  b[A::PreviousChannel][0] = KeyCombo{false, false, true, K::Tab};
  b[A::ReportViolation][0] = ctrl(K::R);
  b[A::CreatureInfo][0] = ctrl(K::N);
  b[A::Logout][0] = ctrl(K::L);
  b[A::Quit][0] = ctrl(K::Q);
  return b;
}

bool is_reserved_combo(const KeyCombo& combo) {
  using K = BindableKey;
  const K key = combo.key;
  // Tested before the function-key rule, since that rule would let Alt+F10 and Ctrl+Shift+F10
  // through.
  if (key == K::Escape || key == K::Enter || key == K::F10) return true;
  // Needed on its own because Alt releases the other function keys below. Without Alt, F4 follows
  // the general rule: Ctrl+Shift+F4 is free and Ctrl+F4 is not.
  if (key == K::F4 && combo.alt) return true;
  // Depends on F1 to F12 being consecutive in the enum.
  const bool low_function_key = index_of(key) >= index_of(K::F1) && index_of(key) <= index_of(K::F12);
  // F5, Shift+F5 and Ctrl+F5 are reserved, while Alt+F5 and Ctrl+Shift+F5 can be bound.
  return low_function_key && !combo.alt && !(combo.ctrl && combo.shift);
}

// -----------------------------------------------------------------------------
// [SECTION] Reading and writing keybindings.cfg
// -----------------------------------------------------------------------------

namespace {

// Reads one side of a line ("Ctrl+Shift+Q"). None leaves the slot as it was; an empty side unbinds.
std::optional<KeySlot> parse_side(std::string_view side) {
  // The result has two layers: here the outer optional is filled and the inner one is empty, which
  // means "unbind". Returning std::nullopt instead would mean "not readable" and keep the old
  // binding.
  if (side.empty()) return KeySlot{};
  // The key name is what follows the last '+', so the plus key is spelled out: "Ctrl+Plus" splits
  // into "Ctrl" and "Plus".
  const auto last_plus = side.rfind('+');
  const std::string_view name = last_plus == std::string_view::npos ? side : side.substr(last_plus + 1);
  const auto key = parse_key_name(name);
  if (!key) return std::nullopt;

  KeyCombo combo;
  combo.key = *key;
  if (last_plus != std::string_view::npos) {
    std::string_view modifiers = side.substr(0, last_plus);
    // For "Ctrl+Shift+Q" the text left is "Ctrl+Shift". The first pass takes "Ctrl" and drops five
    // characters; the second finds no '+', takes "Shift" and ends. Modifiers may come in any
    // order, and a repeated one has no further effect.
    while (true) {
      const auto plus = modifiers.find('+');
      const std::string_view piece = modifiers.substr(0, plus);
      if (piece == "Ctrl") {
        combo.ctrl = true;
      } else if (piece == "Alt") {
        combo.alt = true;
      } else if (piece == "Shift") {
        combo.shift = true;
      } else {
        // One unknown piece rejects the whole side, so a misspelled modifier never yields a
        // binding with fewer modifiers than were written. An empty piece, as in "+Q", is rejected
        // too.
        return std::nullopt;
      }
      if (plus == std::string_view::npos) break;
      modifiers.remove_prefix(plus + 1);
    }
  }
  // Has to wait until the modifiers are known, because they decide the answer: "F5" is refused and
  // "Alt+F5" is kept.
  if (is_reserved_combo(combo)) return std::nullopt;
  return KeySlot{combo};
}

}  // namespace

// Starting from the defaults means that an action without a line keeps its default keys. Each line
// changes only the slots of its own action, and a later line for the same action overrides an
// earlier one.
KeyBindings parse_key_bindings(std::string_view text, core::UnusedLines* unused) {
  KeyBindings bindings = default_key_bindings();
  std::size_t number = 0;
  // Captures the line counter by reference, so each note carries the number of the line being read
  // at that moment.
  const auto note = [&](std::string_view reason) {
    if (unused != nullptr) unused->note(number, reason);
  };
  while (!text.empty()) {
    const auto newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    // The rest is cut off before the line is examined, so each continue below still moves on and
    // the loop ends. A last line without a newline is read like the others.
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    // Counted before blank lines are skipped, so the numbers match the lines of the text, starting
    // at 1.
    ++number;

    line = core::trim(line);
    if (line.empty()) continue;
    // Only the first '=' separates, so the value may hold another: "walk_north==," binds the
    // Equals key through its alias.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) {
      note("no \"=\"");
      continue;
    }
    // The name is not trimmed again: "walk_north =W," names no action.
    const auto action = action_by_name(line.substr(0, eq));
    if (!action) {
      note("unknown action");
      continue;
    }
    const std::string_view value = line.substr(eq + 1);
    // The comma is required even when one side is empty: "walk_north=W," sets W as primary and
    // unbinds the secondary.
    const auto comma = value.find(',');
    if (comma == std::string_view::npos) {
      note("no \",\" between the two keys");
      continue;
    }

    auto& slots = bindings[*action];
    const auto primary = parse_side(core::trim(value.substr(0, comma)));
    const auto secondary = parse_side(core::trim(value.substr(comma + 1)));
    // The sides stand alone. With "walk_north=Foo,Up" the primary keeps its default W, the
    // secondary becomes Up, and the line is noted once.
    if (primary) slots[0] = *primary;
    if (secondary) slots[1] = *secondary;
    if (!primary || !secondary) note("a key that cannot be bound");
  }
  return bindings;
}

std::string_view modifier_prefix(const KeyCombo& combo) {
  // Indexed by ctrl, alt and shift as bits 2, 1 and 0: the key texts are made every frame, so
  // the prefix is one of these eight rather than built.
  static constexpr std::array<std::string_view, 8> k_prefixes = {
      "", "Shift+", "Alt+", "Alt+Shift+", "Ctrl+", "Ctrl+Shift+", "Ctrl+Alt+", "Ctrl+Alt+Shift+"};
  // Ctrl with Shift gives 4 + 1 = 5, which is "Ctrl+Shift+". The words must stay those that
  // parse_side accepts, or saved combos would not load again.
  return k_prefixes[(combo.ctrl ? 4u : 0u) | (combo.alt ? 2u : 0u) | (combo.shift ? 1u : 0u)];
}

// Built from key_combo_text, so the file and the editor cannot drift apart in spelling.
std::string format_key_combo(const KeySlot& slot) { return std::string(key_combo_text(slot).view()); }

// The longest text is "Ctrl+Alt+Shift+MediaTrackPrevious", 15 + 18 = 33 characters. Check this sum
// against the 40 when adding a longer key name.
ShortText<40> key_combo_text(const KeySlot& slot) {
  if (!slot) return {};
  return ShortText<40>("{}{}", modifier_prefix(*slot), key_name(slot->key));
}

// Writes a line for unbound actions as well. The reader starts from the defaults, so leaving out
// "hotkeys=," would bring Ctrl+K back at the next load.
std::string serialize_key_bindings(const KeyBindings& bindings) {
  std::string text;
  for (std::size_t i = 0; i < kKeyActionCount; ++i) {
    text += kActions[i].name;
    text += '=';
    text += format_key_combo(bindings.slots[i][0]);
    text += ',';
    text += format_key_combo(bindings.slots[i][1]);
    text += '\n';
  }
  return text;
}

std::expected<void, std::string> save_key_bindings_file(const std::filesystem::path& path,
                                                        const KeyBindings& bindings) {
  // The full text is built before the file is touched, and the outcome is passed on unchanged, so
  // the caller has to look at it to learn of a failure.
  return core::replace_settings_file(path, serialize_key_bindings(bindings));
}

// -----------------------------------------------------------------------------
// [SECTION] Assigning and matching
// -----------------------------------------------------------------------------

std::optional<KeyAction> assign_key_binding(KeyBindings& bindings, KeyAction action, std::size_t slot,
                                            const KeyCombo& combo) {
  // Stays empty when nobody else held the combo. Reserved combos are not filtered in this
  // function, so callers test them with is_reserved_combo first.
  std::optional<KeyAction> loser;
  // The sweep must finish before the combo is stored, or it would clear the new binding as well.
  // It also covers the action's own slots: moving a combo from primary to secondary leaves the
  // primary empty and reports no loser.
  for (std::size_t i = 0; i < kKeyActionCount; ++i) {
    for (auto& held : bindings.slots[i]) {
      // An unbound slot never equals a combo, so it is passed over here.
      if (held != combo) continue;
      held.reset();
      if (i != index_of(action)) loser = static_cast<KeyAction>(i);
    }
  }
  // Only 0 and 1 name a slot; anything else would be the caller's mistake, kept to the secondary.
  bindings[action][slot == 0 ? 0 : 1] = combo;
  return loser;
}

namespace {

// Both ends are included, and the range must stay within the walk and turn actions. The table
// order sets the priority, not the order of pressing: with W and D both held under the defaults,
// WalkNorth (0) wins over WalkEast (3).
std::optional<BindingMatch> match_range(const KeyBindings& bindings, const KeyInputState& input,
                                        std::optional<BindableKey> excluded, std::size_t first, std::size_t last) {
  for (std::size_t i = first; i <= last; ++i) {
    for (const auto& slot : bindings.slots[i]) {
      if (!slot || !input.is_held(slot->key)) continue;
      // Extra modifiers count as a mismatch. Pressing Ctrl while W is held ends the match for
      // walking north and starts the one for turning north.
      if (slot->ctrl != input.ctrl || slot->alt != input.alt || slot->shift != input.shift) continue;
      // Compares the key alone, whatever its modifiers. The search goes on, so another held
      // binding can still match.
      if (excluded && *excluded == slot->key) continue;
      return BindingMatch{*slot, *key_action_direction(static_cast<KeyAction>(i))};
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<BindingMatch> match_walk_binding(const KeyBindings& bindings, const KeyInputState& input,
                                               std::optional<BindableKey> excluded) {
  // The bounds are the first and last walk actions, 0 and 7, so the eight must stay together in
  // KeyAction.
  return match_range(bindings, input, excluded, index_of(KeyAction::WalkNorth), index_of(KeyAction::WalkSouthEast));
}

std::optional<BindingMatch> match_turn_binding(const KeyBindings& bindings, const KeyInputState& input,
                                               std::optional<BindableKey> excluded) {
  // Covers actions 8 to 11. Walk and turn are searched separately, so a held walk key never hides
  // a turn.
  return match_range(bindings, input, excluded, index_of(KeyAction::TurnNorth), index_of(KeyAction::TurnEast));
}

}  // namespace kavra::ui
