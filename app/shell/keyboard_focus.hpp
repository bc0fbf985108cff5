#pragma once
// Giving the main window the keyboard back when the window system has made it the active window
// but no window of ours holds the keyboard focus (which leaves every key press unanswered).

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

}  // namespace kavra::app
