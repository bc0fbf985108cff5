/*
 * Two paths touch the focus. take_keyboard_focus puts its questions to a FocusPlatform and has it
 * hand over the keyboard; release_keyboard_focus bypasses that interface and, on X11, calls Xlib
 * directly. Both X11 helpers share one table of Xlib functions, resolved on first use, and give up
 * unless the whole table resolved. With the system platform on a video backend other than X11,
 * neither path changes the focus.
 */
#include "app/shell/keyboard_focus.hpp"

#include <SDL.h>
#include <SDL_syswm.h>

#include "core/log.hpp"

namespace kavra::app {

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

// The few Xlib calls the active-window test needs, taken from the Xlib that SDL has loaded, so
// that the program does not link Xlib itself.
struct Xlib {
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using DefaultRootWindow = Window (*)(Display*);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using SetInputFocus = int (*)(Display*, Window, int, Time);
  using Flush = int (*)(Display*);

  InternAtom intern_atom = nullptr;
  DefaultRootWindow default_root_window = nullptr;
  GetWindowProperty get_window_property = nullptr;
  Free free = nullptr;
  SetInputFocus set_input_focus = nullptr;
  Flush flush = nullptr;

  // All or nothing: a single missing symbol turns both helpers off, so they need no test before
  // each call.
  bool loaded() const {
    return intern_atom && default_root_window && get_window_property && free && set_input_focus && flush;
  }

  static const Xlib& get() {
    // Runs once, on the first call, and a failed load is not tried again. The library is not
    // unloaded, because the pointers must stay valid for the rest of the run.
    static const Xlib xlib = [] {
      Xlib x;
      void* library = SDL_LoadObject("libX11.so.6");
      if (library == nullptr) return x;
      x.intern_atom = reinterpret_cast<InternAtom>(SDL_LoadFunction(library, "XInternAtom"));
      x.default_root_window = reinterpret_cast<DefaultRootWindow>(SDL_LoadFunction(library, "XDefaultRootWindow"));
      x.get_window_property = reinterpret_cast<GetWindowProperty>(SDL_LoadFunction(library, "XGetWindowProperty"));
      x.free = reinterpret_cast<Free>(SDL_LoadFunction(library, "XFree"));
      x.set_input_focus = reinterpret_cast<SetInputFocus>(SDL_LoadFunction(library, "XSetInputFocus"));
      x.flush = reinterpret_cast<Flush>(SDL_LoadFunction(library, "XFlush"));
      return x;
    }();
    return xlib;
  }
};

// The window manager's _NET_ACTIVE_WINDOW is this window.
bool x11_is_active(Display* display, Window window) {
  const Xlib& x = Xlib::get();
  if (!x.loaded() || display == nullptr) return false;
  // Asked once per display: each lookup is a round trip to the server, and this runs every frame.
  static Display* atom_display = nullptr;
  static Atom active = None;
  if (display != atom_display) {
    // True means look up without creating: None says that no client of this X server has named the
    // atom yet. Atoms belong to a server, so another display needs a lookup of its own.
    active = x.intern_atom(display, "_NET_ACTIVE_WINDOW", True);
    atom_display = display;
  }
  if (active == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  constexpr Atom k_window_type = 33;  // XA_WINDOW
  // Offset 0 and length 1 ask for one 32-bit item, and False leaves the property in place. If its
  // type is not a window, Xlib still reports success but returns no items, which the count test
  // below catches.
  const int status = x.get_window_property(display, x.default_root_window(display), active, 0, 1, False, k_window_type,
                                           &type, &format, &count, &remaining, &data);
  bool is_active = false;
  if (status == Success && data != nullptr && format == 32 && count == 1) {
    // Xlib returns format 32 items as C longs, 8 bytes each on 64-bit Linux, so the data must not
    // be read through a 32-bit type.
    is_active = *reinterpret_cast<const unsigned long*>(data) == window;
  }
  // Xlib may allocate a buffer even when it returns no items, so this depends on the pointer and
  // not on the tests above.
  if (data != nullptr) x.free(data);
  return is_active;
}

void x11_focus_follows_pointer(Display* display) {
  const Xlib& x = Xlib::get();
  if (!x.loaded() || display == nullptr) return;
  x.set_input_focus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  // Without the flush the request could sit in Xlib's output buffer until some later call sends
  // it.
  x.flush(display);
}

#endif

class SdlFocusPlatform final : public FocusPlatform {
 public:
  bool is_foreground(SDL_Window* window) override {
    SDL_SysWMinfo info;
    // SDL fails the query unless the version is filled in first.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE) return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    // info.info is a union: its x11 member may be read only once the subsystem is known to be X11.
    if (info.subsystem == SDL_SYSWM_X11) return x11_is_active(info.info.x11.display, info.info.x11.window);
#endif
    return false;
  }
  bool has_keyboard_focus() override { return SDL_GetKeyboardFocus() != nullptr; }
  void take_focus(SDL_Window* window) override { SDL_SetWindowInputFocus(window); }
};

}  // namespace

FocusPlatform& system_focus_platform() {
  static SdlFocusPlatform platform;
  return platform;
}

void take_keyboard_focus(SDL_Window* window, FocusPlatform& platform) {
  if (window == nullptr) return;
  // Once a window holds the focus this returns early, so the message is logged when focus is taken
  // and not on every frame.
  if (!platform.is_foreground(window) || platform.has_keyboard_focus()) return;
  log::info("kavra_app::keyboard_focus", "window active without keyboard focus; taking it");
  platform.take_focus(window);
}

void release_keyboard_focus() {
  // SDL reports only this program's windows here, so focus held by another program is left alone.
  SDL_Window* focused = SDL_GetKeyboardFocus();
  if (focused == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(focused, &info) != SDL_TRUE) return;
#if defined(SDL_VIDEO_DRIVER_X11)
  if (info.subsystem == SDL_SYSWM_X11) x11_focus_follows_pointer(info.info.x11.display);
#endif
}

}  // namespace kavra::app
