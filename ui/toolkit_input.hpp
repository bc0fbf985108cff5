#pragma once
// Hands what is left of a frame's keyboard input (ui/input_events.hpp) to the toolkit, once per
// frame, before the toolkit starts the frame.
//
// The toolkit samples key state once per frame, and its text fields act on one editing key a frame
// (Backspace, an arrow, Enter, a shortcut), after the frame's typed text. So one frame takes, in the
// order read, at most one press of each key, and after an editing key no further press and no typed
// text: what does not fit waits for the following frames, in order (ToolkitKeyShare decides; the
// toolkit's input queue, ui/toolkit_pointer.hpp, holds what waits, so consumers see it in the frame
// it is handed over). A key that goes down and up within one frame has its release held back to the
// next frame, so the toolkit sees the press. While a text field holds the keyboard, a repeat of a
// held key that reaches a frame is a press like any other. The queue lets at most one repeat of a
// held editing key wait, and the key's release drops it, also from the frame it was handed to
// (ui/toolkit_pointer.hpp): so a held Backspace deletes at most once a frame and stops in the frame
// of its release, at any frame rate. The toolkit's own repeat clock is off, so that it cannot count
// one holding twice. Elsewhere a repeat only tells that the key is still held (a walking key): it
// waits for nothing, and the toolkit keeps the key down.
//
// The toolkit's keyboard navigation between widgets is off and Escape has no meaning of its own in
// its widgets (windows read it from the frame's input where it acts), but for the one thing its
// navigation would do with it: close the topmost pop-up (close_topmost_popup_on_escape). Tab moves
// the focus between text fields unless a consumer took it (a bound Tab), and Enter ends a text
// field's editing. No key opens the toolkit's own tools: a Tab with Ctrl (Shift or not), which would
// open its list of windows and move the keyboard to another window, never reaches it.

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ui/input_events.hpp"

struct ImGuiIO;

namespace kavra::ui {

// Maps the toolkit's named keys to scancodes as the window shell reports them, without Escape, and
// turns the toolkit's own key repeat off (its buttons that repeat while held would share that clock;
// the program has none). Call once after the platform adapter has set up the context (the adapter
// maps them all).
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

// A modifier key (Ctrl, Alt, Shift, the system key, AltGr), by its scancode.
bool is_modifier(std::int32_t scancode);

// A press a text field acts on: one of the toolkit's named keys but Space (which only types), the
// letters only with Ctrl (as shortcuts). Other presses only type their text.
bool is_editing_press(const KeyInput& key);

// Which keyboard input, read in order, fits into one frame of the toolkit: at most one press of
// each key, and after a press a text field acts on (Backspace, Delete, an arrow, Home, End, Enter,
// Tab, a Ctrl shortcut) or a function key (a hotkey) no further press and no typed text. Nor, after typed text or
// such a press, a press or release of Ctrl, Alt or Shift: the toolkit takes the state of the modifiers once a frame,
// so the text and the editing key keep those they were typed with (a letter before Ctrl+Z is typed, not dropped as a
// shortcut's). Nor, after typed text, text or a press typed with another state of Ctrl or Alt than it
// (TextInput::modifiers; kept text comes without the modifier keys pressed since it was typed).
// Releases of other keys always fit, and so do repeats while no text field holds the keyboard, and
// repeats of keys that only type (their text is what counts).
class ToolkitKeyShare {
 public:
  // Whether `event`, read right after everything admitted since clear(), fits into the frame; it
  // counts as admitted when it does. Once an event is refused, what was read after it waits too:
  // asking again about the same event gives the same answer.
  bool admit(const InputEvent& event);
  // A new frame: nothing admitted yet.
  void clear();

 private:
  static constexpr std::size_t k_keys = 512;
  std::bitset<k_keys> pressed_;
  bool editing_press_ = false;
  // Text was admitted, typed with these modifiers.
  bool typed_ = false;
  KeyModifiers typed_with_;
};

class ToolkitKeyFeed {
 public:
  // Applies the events in order to the toolkit's key state, modifiers and typed text. Releases
  // held back by the previous call are applied first. The events hold at most one press of each
  // key (ToolkitKeyShare). Typed text acts with the modifiers it was typed with (kept text may be
  // handed over after a modifier went down or up): they are the toolkit's for the rest of that
  // frame only; every frame starts from the modifiers as the keys handed over hold them. A Tab
  // that would go down while the frame's Ctrl is held stays up.
  void feed(ImGuiIO& io, std::span<const InputEvent> events);

 private:
  std::vector<KeyInput> held_back_;
  std::vector<KeyInput> held_back_next_;
  // The modifiers held as the key handed over last was read: those the toolkit reads from the
  // frame after typed text that carried others.
  KeyModifiers held_;
};

}  // namespace kavra::ui
