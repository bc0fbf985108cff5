#pragma once
// The crash box: how a fatal error reaches the user.

#include <functional>
#include <string>
#include <string_view>

#include "core/fatal.hpp"

namespace kavra::app {

inline constexpr std::string_view k_crash_caption = "Pelmora Zoruvi";
inline constexpr std::string_view k_crash_intro = "The game closed because of an error:\n\n";

// Shows a message box and returns once the user has closed it.
using CrashBox = std::function<void(const std::string& caption, const std::string& text)>;

// Installs `box` as the crash box and returns the one it replaces; a null box brings back
// the default (an SDL message box with the error icon and one OK button, owned by no window;
// a box that cannot be shown is ignored).
CrashBox set_crash_box(CrashBox box);
void show_sdl_crash_box(const std::string& caption, const std::string& text);

// The fatal-error hook: logs "crashed: " + the fatal text (target kavra_app::boot) when error
// records are enabled, runs `previous`, then shows the crash box with the caption
// "Pelmora Zoruvi" and the text "The game closed because of an error:\n\n" + the fatal text.
// Runs on the thread that failed, which waits for the box to close. Once the crash boxes are
// handed to the main thread (below), another thread hands its box over and then waits for the
// process to end: it never goes on.
void crash_hook(const core::FatalHook& previous, const std::string& text);

// Puts crash_hook in front of the fatal hook installed now.
void install_crash_hook();

// [SECTION] Crash boxes of other threads
//
// The toolkit paints its message box only when the main thread shows it: shown from another
// thread while the main thread runs the window, the box stays blank and never answers. So the
// program hands every other thread's crash box to the main thread, which shows it between two
// turns of its event loop and ends the process once it is closed.

// The exit code of a process ended by a failed thread other than the main one, once its crash box
// has been closed.
inline constexpr int k_failed_thread_exit_code = 1;

// From now on, crash_hook on any thread but the main one hands its caption and text to the main
// thread instead of showing the box, wakes the main thread (see set_crash_box_wake) and waits for
// the process to end. Only the first box handed over is shown; a later failing thread only waits.
// Called on the main thread before it starts other threads; the main thread must then call
// show_handed_over_crash_box often, as its event loop does.
void hand_crash_boxes_to_main_thread();

// `wake` is called on a failing thread once it has handed its box over, to rouse the main thread
// from its wait for events; none (the default) wakes nothing.
void set_crash_box_wake(std::function<void()> wake);

// On the main thread: when another thread has handed its crash box over, shows it (through the
// installed crash box) and, once it is closed (or the program is asked to stop meanwhile: SIGTERM,
// SIGINT, SIGHUP), ends the process with k_failed_thread_exit_code;
// otherwise returns at once.
void show_handed_over_crash_box();

}  // namespace kavra::app
