#include "ui/toolkit_input.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <bitset>
#include <cstddef>

namespace kavra::ui {

void map_toolkit_keys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = SDL_SCANCODE_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = SDL_SCANCODE_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = SDL_SCANCODE_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = SDL_SCANCODE_UP;
  io.KeyMap[ImGuiKey_DownArrow] = SDL_SCANCODE_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = SDL_SCANCODE_PAGEUP;
  io.KeyMap[ImGuiKey_PageDown] = SDL_SCANCODE_PAGEDOWN;
  io.KeyMap[ImGuiKey_Home] = SDL_SCANCODE_HOME;
  io.KeyMap[ImGuiKey_End] = SDL_SCANCODE_END;
  io.KeyMap[ImGuiKey_Insert] = SDL_SCANCODE_INSERT;
  io.KeyMap[ImGuiKey_Delete] = SDL_SCANCODE_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = SDL_SCANCODE_SPACE;
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  io.KeyMap[ImGuiKey_Escape] = -1;
  io.KeyMap[ImGuiKey_KeyPadEnter] = SDL_SCANCODE_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = SDL_SCANCODE_A;
  io.KeyMap[ImGuiKey_C] = SDL_SCANCODE_C;
  io.KeyMap[ImGuiKey_V] = SDL_SCANCODE_V;
  io.KeyMap[ImGuiKey_X] = SDL_SCANCODE_X;
  io.KeyMap[ImGuiKey_Y] = SDL_SCANCODE_Y;
  io.KeyMap[ImGuiKey_Z] = SDL_SCANCODE_Z;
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

void ToolkitKeyFeed::feed(ImGuiIO& io, std::span<const InputEvent> events) {
  constexpr std::size_t k_keys = sizeof(io.KeysDown) / sizeof(io.KeysDown[0]);
  std::bitset<k_keys> went_down;
  const auto apply = [&](const KeyInput& key) {
    if (key.scancode < 0 || static_cast<std::size_t>(key.scancode) >= k_keys) return;
    const auto index = static_cast<std::size_t>(key.scancode);
    if (key.pressed && !io.KeysDown[index]) went_down.set(index);
    io.KeysDown[index] = key.pressed;
    io.KeyCtrl = key.modifiers.ctrl;
    io.KeyAlt = key.modifiers.alt;
    io.KeyShift = key.modifiers.shift;
  };

  // Last frame's held-back releases first: nothing went down in this frame yet, so none is held
  // back again.
  for (const KeyInput& release : held_back_) apply(release);
  held_back_.clear();

  for (const InputEvent& event : events) {
    if (const auto* text = std::get_if<TextInput>(&event)) {
      io.AddInputCharactersUTF8(text->text.c_str());
      continue;
    }
    const KeyInput& key =
        std::holds_alternative<KeyInput>(event) ? std::get<KeyInput>(event) : std::get<ClipboardInput>(event).key;
    const bool in_range = key.scancode >= 0 && static_cast<std::size_t>(key.scancode) < k_keys;
    if (in_range && key.pressed) {
      // Pressed again before its held-back release: the key simply stays down.
      std::erase_if(held_back_next_, [&](const KeyInput& held) { return held.scancode == key.scancode; });
    }
    if (in_range && !key.pressed && went_down.test(static_cast<std::size_t>(key.scancode))) {
      held_back_next_.push_back(key);
      continue;
    }
    apply(key);
  }
  std::swap(held_back_, held_back_next_);
}

}  // namespace kavra::ui
