#include "ui/toolkit_input.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "ui/box_input.hpp"

namespace kavra::ui {

namespace {

struct NamedKey {
  ImGuiKey name;
  SDL_Scancode code;
};

// The toolkit's named keys as the window shell reports them. Escape is left out: the toolkit would
// act on it itself.
constexpr std::array<NamedKey, 21> k_named_keys = {{
    {ImGuiKey_Tab, SDL_SCANCODE_TAB},
    {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
    {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT},
    {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
    {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},
    {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
    {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN},
    {ImGuiKey_Home, SDL_SCANCODE_HOME},
    {ImGuiKey_End, SDL_SCANCODE_END},
    {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
    {ImGuiKey_Delete, SDL_SCANCODE_DELETE},
    {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
    {ImGuiKey_Space, SDL_SCANCODE_SPACE},
    {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
    {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
    {ImGuiKey_A, SDL_SCANCODE_A},
    {ImGuiKey_C, SDL_SCANCODE_C},
    {ImGuiKey_V, SDL_SCANCODE_V},
    {ImGuiKey_X, SDL_SCANCODE_X},
    {ImGuiKey_Y, SDL_SCANCODE_Y},
    {ImGuiKey_Z, SDL_SCANCODE_Z},
}};

// Text typed with either set of modifiers acts alike in the toolkit's text fields: they ignore text
// typed with Ctrl (but for AltGr, which is Ctrl and Alt), and Shift does not matter to them.
bool types_alike(const KeyModifiers& a, const KeyModifiers& b) { return a.ctrl == b.ctrl && a.alt == b.alt; }

bool is_letter(std::int32_t scancode) { return scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z; }

// A function key: the HUD's hotkeys, which may put a text into the chat line after the windows of the
// frame are drawn.
bool is_function_key(std::int32_t scancode) {
  return (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) ||
         (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24);
}

const KeyInput& key_of(const InputEvent& event) {
  if (const auto* command = std::get_if<ClipboardInput>(&event)) return command->key;
  return std::get<KeyInput>(event);
}

}  // namespace

bool is_modifier(std::int32_t scancode) {
  return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) || scancode == SDL_SCANCODE_MODE;
}

bool is_editing_press(const KeyInput& key) {
  if (key.scancode == SDL_SCANCODE_SPACE) return false;
  if (is_letter(key.scancode) && !key.modifiers.ctrl) return false;
  return std::ranges::any_of(k_named_keys, [&](const NamedKey& named) { return named.code == key.scancode; });
}

void map_toolkit_keys(ImGuiIO& io) {
  for (const NamedKey& named : k_named_keys) io.KeyMap[named.name] = named.code;
  io.KeyMap[ImGuiKey_Escape] = -1;
  // A repeat that reaches a frame is a press of its own (ToolkitKeyFeed); the toolkit's clock would
  // add presses of its own to a held key.
  io.KeyRepeatDelay = std::numeric_limits<float>::max();
}

bool text_field_holds_keyboard() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return false;
  const ImGuiContext& g = *context;
  return g.ActiveId != 0 && g.ActiveIdIsAlive == g.ActiveId && g.InputTextState.ID == g.ActiveId;
}

bool close_topmost_popup_on_escape(InputEvents& events) {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr || context->OpenPopupStack.empty() || text_field_holds_keyboard()) return false;
  const ImGuiWindow* topmost = context->OpenPopupStack.back().Window;
  // A pop-up asked for in the last frame but never drawn has no window yet; the toolkit drops it.
  if (topmost == nullptr || (topmost->Flags & ImGuiWindowFlags_Modal) != 0) return false;
  bool taken = false;
  events.take_if([&](const InputEvent& event) {
    const KeyInput* key = key_press_of(event);
    if (taken || key == nullptr || key->scancode != SDL_SCANCODE_ESCAPE || key->repeat) return false;
    if (key->modifiers.ctrl || key->modifiers.alt || key->modifiers.shift) return false;
    taken = true;
    return true;
  });
  if (!taken) return false;
  ImGui::ClosePopupToLevel(context->OpenPopupStack.Size - 1, true);
  return true;
}

bool ToolkitKeyShare::admit(const InputEvent& event) {
  if (const auto* text = std::get_if<TextInput>(&event)) {
    if (editing_press_ || (typed_ && !types_alike(text->modifiers, typed_with_))) return false;
    typed_ = true;
    typed_with_ = text->modifiers;
    return true;
  }
  const KeyInput& key = key_of(event);
  // The toolkit reads the modifiers once a frame: the text and the key before a change of them act
  // with those they were typed with, and what follows the change waits for the next frame.
  const bool modifier_changes = is_modifier(key.scancode) && !key.repeat && (editing_press_ || typed_);
  if (!key.pressed) return !modifier_changes;
  if (modifier_changes) return false;
  // Nor does a key typed after the text with Ctrl or Alt other than the text's: text kept for a field
  // comes without the modifier keys pressed since it was typed.
  if (typed_ && !types_alike(key.modifiers, typed_with_)) return false;
  if (key.repeat && (!text_field_holds_keyboard() || !is_editing_press(key))) return true;
  if (editing_press_) return false;
  if (key.scancode >= 0 && static_cast<std::size_t>(key.scancode) < k_keys) {
    const auto index = static_cast<std::size_t>(key.scancode);
    if (pressed_.test(index)) return false;
    pressed_.set(index);
  }
  // What is typed after a hotkey acts on the text it put into the chat line, so it waits for the next
  // frame, as after an editing key.
  editing_press_ = is_editing_press(key) || is_function_key(key.scancode);
  return true;
}

void ToolkitKeyShare::clear() {
  pressed_.reset();
  editing_press_ = false;
  typed_ = false;
}

void ToolkitKeyFeed::feed(ImGuiIO& io, std::span<const InputEvent> events) {
  constexpr std::size_t k_keys = sizeof(io.KeysDown) / sizeof(io.KeysDown[0]);
  std::bitset<k_keys> went_down;
  const bool repeats_edit = text_field_holds_keyboard();
  const auto set_modifiers = [&](const KeyModifiers& modifiers) {
    io.KeyCtrl = modifiers.ctrl;
    io.KeyAlt = modifiers.alt;
    io.KeyShift = modifiers.shift;
  };

  // Last frame's held-back releases first: nothing went down in this frame yet, so none is held
  // back again.
  for (const KeyInput& release : held_back_) {
    if (release.scancode >= 0 && static_cast<std::size_t>(release.scancode) < k_keys) {
      io.KeysDown[static_cast<std::size_t>(release.scancode)] = false;
    }
  }
  held_back_.clear();
  // The modifiers as the keys handed over so far hold them: text handed over in the last frame
  // acted with its own in that frame only, and a release held back was read before the keys
  // handed over after it.
  set_modifiers(held_);

  // The frame's typed text goes to the toolkit as one, in the form a box holds: a mark typed in one
  // piece of it joins the letter of another.
  std::string typed;
  for (const InputEvent& event : events) {
    if (const auto* text = std::get_if<TextInput>(&event)) {
      // Text kept for a field and handed over after a modifier that went to the toolkit at once acts
      // with the modifiers it was typed with: a field ignores text typed with Ctrl.
      set_modifiers(text->modifiers);
      typed += text->text;
      continue;
    }
    const KeyInput& key = key_of(event);
    set_modifiers(key.modifiers);
    held_ = key.modifiers;
    if (key.scancode < 0 || static_cast<std::size_t>(key.scancode) >= k_keys) continue;
    const auto index = static_cast<std::size_t>(key.scancode);
    if (!key.pressed) {
      if (went_down.test(index)) {
        held_back_next_.push_back(key);
      } else {
        io.KeysDown[index] = false;
      }
      continue;
    }
    // A key pressed again without a release in between (one the window never reported) stays down,
    // and so does a held key the system repeats while no text field edits with its repeats.
    if (io.KeysDown[index] && (!key.repeat || !repeats_edit)) continue;
    io.KeysDown[index] = true;
    // The toolkit tells a press from the key having been up in its last frame. A repeat of a held
    // key, or a press whose release was held back to this frame, finds it down there: its time held
    // starts anew, so the toolkit counts this press too.
    io.KeysDownDuration[index] = -1.0f;
    went_down.set(index);
  }
  // The toolkit opens its own list of windows on a Tab that goes down while Ctrl is held, and on
  // Ctrl's release brings the window chosen there in front with the keyboard; it does so whatever its
  // navigation flags say. Keys do what the key bindings say and nothing else: such a Tab never goes
  // down in the toolkit. Its modifiers are those of the frame, as the toolkit reads them, so Shift
  // changes nothing, and a Tab that is not held down stays up for the toolkit until its next press.
  if (went_down.test(SDL_SCANCODE_TAB) && io.KeyCtrl) {
    io.KeysDown[SDL_SCANCODE_TAB] = false;
    went_down.reset(SDL_SCANCODE_TAB);
    std::erase_if(held_back_next_, [](const KeyInput& release) { return release.scancode == SDL_SCANCODE_TAB; });
  }
  // The text of a frame is typed with one state of Ctrl and Alt (ToolkitKeyShare), which the keys after
  // it keep: the toolkit reads the text with the modifiers as they stand now.
  if (!typed.empty()) io.AddInputCharactersUTF8(typed_into_box(io, typed).c_str());
  std::swap(held_back_, held_back_next_);
}

}  // namespace kavra::ui
