#pragma once
// The pointer's presses that a pop-up of the toolkit holds. While a modal dialog, a pop-up menu or a
// drop-down list is open, a press is its own: inside it, it acts there; outside, it closes it (a
// click on a modal's dimmed backdrop, a click beside a menu). Either way nothing behind it acts on
// that press, nor on its release, although the pop-up may have closed by then (a dialog closes in
// the frame of the press, the toolkit closes a menu in that frame or the next). So a press is
// held when a pop-up was open as the frame that hands it to the toolkit began, and stays held up to
// and including the frame of its release; a press that comes once the pop-up has closed is the
// world's again.
//
// Plain state; the toolkit is asked only by popup_holds_input and modal_holds_input.

#include <array>

#include "ui/toolkit_pointer.hpp"

struct ImGuiIO;

namespace kavra::ui {

// Between frames, with the toolkit's context current: a pop-up, drop-down, menu or modal dialog is
// open and was drawn in the last frame (or was opened in it, to be drawn in the next).
bool popup_holds_input();
// The same for a modal dialog of the toolkit, which takes every input until it closes, the keyboard
// too: nothing behind it acts on a key.
bool modal_holds_input();

class PopupPresses {
 public:
  // After the pointer's input for the coming frame is in `io` and before the toolkit's NewFrame:
  // a button that goes down in this frame is held when `popup_open` (popup_holds_input, asked now);
  // a held button lets go after the frame of its release.
  void note(const ImGuiIO& io, bool popup_open);
  // The button's press, the button held down since, or its release in this frame belongs to a pop-up.
  bool holds(int button) const;

 private:
  std::array<bool, k_pointer_buttons> down_{};
  std::array<bool, k_pointer_buttons> held_{};
};

}  // namespace kavra::ui
