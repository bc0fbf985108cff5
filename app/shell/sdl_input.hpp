#pragma once
// The window shell's keyboard events as the frame's input list holds them (ui/input_events.hpp).

#include <optional>

#include "ui/input_events.hpp"

union SDL_Event;

namespace kavra::app {

// A key press or release (a clipboard command for a press that asks for one) or typed text; none
// for every other event.
std::optional<ui::InputEvent> input_event_from_sdl(const SDL_Event& event);

// The clipboard command a key press asks for, by the toolkit's own rules: Ctrl+C and Ctrl+Insert
// copy, Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert paste (Ctrl or Shift alone, no Alt).
std::optional<ui::ClipboardCommand> clipboard_command(const ui::KeyInput& key);

}  // namespace kavra::app
