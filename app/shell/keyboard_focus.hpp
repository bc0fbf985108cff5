#pragma once
// Giving the main window the keyboard back when the window system has made it the active window
// but no window of ours holds the keyboard focus (which leaves every key press unanswered), and
// letting go of it for the crash box.

struct SDL_Window;

namespace kavra::app {

// What the focus rule asks of the window system; tests put a fake in its place.
class FocusPlatform {
 public:
  virtual ~FocusPlatform() = default;
  // The window system's active (foreground) window is `window`.
  virtual bool is_foreground(SDL_Window* window) = 0;
  // One of the program's windows holds the keyboard focus.
  virtual bool has_keyboard_focus() = 0;
  virtual void take_focus(SDL_Window* window) = 0;
};

// The window system behind SDL: the active window as the window manager announces it (X11), the
// keyboard focus as SDL tracks it. Elsewhere no window counts as active.
FocusPlatform& system_focus_platform();

// Called at the start of every frame. When `window` is the active window and no window holds the
// keyboard focus, logs "window active without keyboard focus; taking it" (info,
// kavra_app::keyboard_focus) and gives the window the focus; otherwise does nothing. A null window
// does nothing.
void take_keyboard_focus(SDL_Window* window, FocusPlatform& platform = system_focus_platform());

// Lets go of the keyboard focus that one of the program's windows holds, so that a window the
// toolkit opens on a connection of its own (the crash box) can have the keys: on X11 the focus then
// follows the pointer. Without a window manager nobody else would move it there: the window keeps
// it, having taken it when shown. Does nothing when none of the program's windows holds it.
void release_keyboard_focus();

}  // namespace kavra::app
