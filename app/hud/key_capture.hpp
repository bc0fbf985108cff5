#pragma once
// The key-binding editor's capture: while a cell of the Keyboard Shortcuts grid is armed, the
// frame's keys go to it and to nothing else. The first fresh key press of the frame that the game
// does not keep for itself is bound to the cell, with the Ctrl, Alt and Shift held with it (a press
// of one of those alone binds nothing); plain Escape gives up. A press the game keeps says
// why it was refused and leaves the capture to the presses after it, also in the same frame.

#include <optional>
#include <string>
#include <vector>

#include "ui/hud_state.hpp"
#include "ui/input_events.hpp"
#include "ui/keybindings.hpp"

namespace kavra::app::hud {

struct CapturedPress {
  ui::KeyInput key;
  // The key was let go later in the same frame (and not pressed again).
  bool released = false;
};

struct CapturedKeys {
  // A copy, cut or paste command came in this frame.
  bool clipboard = false;
  // The frame's fresh key presses, in order.
  std::vector<CapturedPress> presses;
};

// Takes every key event, typed text and clipboard command out of `events`.
CapturedKeys capture_key_event(ui::InputEvents& events);

// Why the combo can't be bound from the editor ("F10 is reserved"); none when it can.
std::optional<std::string> capture_refusal(const ui::KeyCombo& combo);

// The capture step of the frame: nothing happens while no cell is armed.
void run_key_capture(ui::GameHud& hud, ui::InputEvents& events);

// Arms the cell, or stops a capture; stopping leaves the bindings as they are.
void arm_key_capture(ui::GameHud& hud, ui::KeyAction action, std::size_t slot);
void cancel_key_capture(ui::GameHud& hud);
// The right-click on a cell: unbinds it and ends any capture.
void unbind_key_cell(ui::GameHud& hud, ui::KeyAction action, std::size_t slot);
// "Reset to defaults".
void reset_key_bindings(ui::GameHud& hud);

}  // namespace kavra::app::hud
