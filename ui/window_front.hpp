#pragma once
// Keeping a dialog in front: a window that holds a question the player must answer (a name to
// type, a marker to edit) stays over every other window, whichever was clicked last, without taking
// the keyboard focus from them; the pop-ups, drop-downs and context menus open at the time stay over
// it, so that they can still be read and used.
//
// Taking the keyboard in place: a field that asks for the keyboard by itself gets it where its
// window stands, so that a window the player opened or clicked stays in front of it.
//
// On the UI thread, between the window's Begin and End.

struct ImGuiWindow;

namespace kavra::ui {

// Puts the current window in front of every other window but the open pop-ups.
void keep_window_in_front();

// After an item: a primary click on it while it already held the keyboard (a text field typed in)
// brings its window in front. The toolkit raises a window only as an item in it becomes active or as
// its empty space is clicked, so a click on a field that kept the keyboard would leave the window
// behind the others.
void raise_window_of_clicked_active_item();

// While it lives, the current window taking the keyboard focus (an item in it becoming active)
// leaves the window where it stands among the others instead of bringing it to the front.
class FocusInPlace {
 public:
  FocusInPlace();
  ~FocusInPlace();
  FocusInPlace(const FocusInPlace&) = delete;
  FocusInPlace& operator=(const FocusInPlace&) = delete;

 private:
  ImGuiWindow* root_ = nullptr;
  // The window stayed where it stood anyway.
  bool stays_anyway_ = false;
};

}  // namespace kavra::ui
