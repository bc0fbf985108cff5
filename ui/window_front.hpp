#pragma once
// Keeping a dialog in front: a window that holds a question the player must answer (a name to
// type, a marker to edit) stays over every other window, whichever was clicked last, without taking
// the keyboard focus from them; the pop-ups, drop-downs and context menus open at the time stay over
// it, so that they can still be read and used.
//
// On the UI thread, between the window's Begin and End.

namespace kavra::ui {

// Puts the current window in front of every other window but the open pop-ups.
void keep_window_in_front();

}  // namespace kavra::ui
