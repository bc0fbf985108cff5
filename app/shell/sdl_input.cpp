/*
 * Turns SDL key and text events into the frame's input events. A key event is first built as a
 * KeyInput and then offered to clipboard_command; if that names a command, the result is a
 * ClipboardInput that still carries the key, otherwise the plain key.
 */
#include "app/shell/sdl_input.hpp"

#include <SDL.h>

namespace kavra::app {

std::optional<ui::ClipboardCommand> clipboard_command(const ui::KeyInput& key) {
  // A release never asks for a command, so letting go of Ctrl+C goes out as ordinary key input.
  if (!key.pressed) return std::nullopt;
  const ui::KeyModifiers& mods = key.modifiers;
  const bool ctrl_only = mods.ctrl && !mods.alt && !mods.shift;
  const bool shift_only = mods.shift && !mods.ctrl && !mods.alt;
  // Scancodes name physical positions, so under another layout a command follows the key's place,
  // not its letter.
  switch (key.scancode) {
    case SDL_SCANCODE_C:
      return ctrl_only ? std::optional(ui::ClipboardCommand::Copy) : std::nullopt;
    case SDL_SCANCODE_X:
      return ctrl_only ? std::optional(ui::ClipboardCommand::Cut) : std::nullopt;
    case SDL_SCANCODE_V:
      return ctrl_only ? std::optional(ui::ClipboardCommand::Paste) : std::nullopt;
    case SDL_SCANCODE_DELETE:
      return shift_only ? std::optional(ui::ClipboardCommand::Cut) : std::nullopt;
    case SDL_SCANCODE_INSERT:
      if (ctrl_only) return ui::ClipboardCommand::Copy;
      if (shift_only) return ui::ClipboardCommand::Paste;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<ui::InputEvent> input_event_from_sdl(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const SDL_Keysym& sym = event.key.keysym;
      ui::KeyInput key;
      key.scancode = sym.scancode;
      key.key = ui::bindable_key_from_sdl(sym.sym, sym.scancode);
      key.pressed = event.type == SDL_KEYDOWN;
      key.repeat = key.pressed && event.key.repeat != 0;
      key.modifiers = {(sym.mod & KMOD_CTRL) != 0, (sym.mod & KMOD_ALT) != 0, (sym.mod & KMOD_SHIFT) != 0};
      // Repeats are not filtered out: holding Ctrl+V gives a paste for each repeated press.
      if (const auto command = clipboard_command(key)) return ui::ClipboardInput{*command, key};
      return key;
    }
    case SDL_TEXTINPUT:
      return ui::TextInput{event.text.text};
    default:
      return std::nullopt;
  }
}

}  // namespace kavra::app
