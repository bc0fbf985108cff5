#pragma once
// Hands what is left of a frame's keyboard input (ui/input_events.hpp) to the toolkit, once per
// frame, before the toolkit starts the frame.
//
// The toolkit samples key state once per frame, so a key that goes down and up between two
// frames would be lost; its release is held back to the next frame instead, so the toolkit sees
// the press exactly once. The toolkit's keyboard navigation between widgets is off and Escape has
// no meaning of its own in its widgets (windows read it from the frame's input where it acts), but
// for the one thing its navigation would do with it: close the topmost pop-up
// (close_topmost_popup_on_escape). Tab moves the focus between text fields unless a consumer took
// it (a bound Tab), and Enter ends a text field's editing.

#include <span>
#include <vector>

#include "ui/input_events.hpp"

struct ImGuiIO;

namespace kavra::ui {

// Maps the toolkit's named keys to scancodes as the window shell reports them, without Escape. Call once after the
// platform adapter has set up the context (the adapter maps them all).
void map_toolkit_keys(ImGuiIO& io);

// A text field holds the keyboard: the toolkit's active item is a text field that was drawn in its
// last frame. Read between frames (before the toolkit's next frame starts). The toolkit's own
// "wants text input" flag is not this: it tells of the frame before the last one, and it counts a
// field that took the focus and let go of it within one frame, so the keys of the frame after such
// a field went to a field that no longer holds them and were lost.
bool text_field_holds_keyboard();

// Escape closes the toolkit's topmost open pop-up, drop-down or menu and nothing else: the first
// plain (unrepeated, without Ctrl, Alt or Shift) Escape press in `events` is taken out of them and
// the pop-up closes, its window keeping the keyboard focus it had. Nothing is done while a text field
// holds the keyboard (the field keeps its keys) or when the topmost pop-up is a modal dialog (it
// answers Escape itself). Call between frames, before the keys are handed on. True when a pop-up
// was closed.
bool close_topmost_popup_on_escape(InputEvents& events);

class ToolkitKeyFeed {
 public:
  // Applies the events in order to the toolkit's key state, modifiers and typed text. Releases
  // held back by the previous call are applied first.
  void feed(ImGuiIO& io, std::span<const InputEvent> events);

 private:
  std::vector<KeyInput> held_back_;
  std::vector<KeyInput> held_back_next_;
};

}  // namespace kavra::ui
