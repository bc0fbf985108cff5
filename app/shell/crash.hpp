#pragma once
// The crash box: how a fatal error reaches the user.

#include <filesystem>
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
// the default (show_sdl_crash_box).
CrashBox set_crash_box(CrashBox box);

// The toolkit's message box with the error icon and one OK button, owned by no window; a box that
// cannot be shown is ignored. It shows crash_box_text: the log's text of the error, fitted to the
// first display (the smallest screen the client runs on when the display is not known) and cut where
// it is longer than the room, with a line naming the log file (log_file), so that
// the whole box lies inside the screen. While it shows, a request to stop the program closes it as OK
// does, and the copy of the program the toolkit shows it from never outlives the program
// (CrashBoxStopGuard); after a stop request that came since the failure it does not show at all. It
// lets go of the keyboard focus first, so that the box answers Return.
void show_sdl_crash_box(const std::string& caption, const std::string& text);

// The fatal-error hook: logs "crashed: " + the fatal text (target kavra_app::boot) when error
// records are enabled, runs `previous`, then shows the crash box with the caption
// "Pelmora Zoruvi" and the text "The game closed because of an error:\n\n" + the fatal text.
// Runs on the thread that failed, which waits for the box to close. Once the crash boxes are
// handed to the main thread (below), another thread hands its box over and returns at once: the
// failed thread then ends, and the main thread shows the box. From its start until the box has been
// closed, a request to stop the program is kept (begin_crash_stop_watch): the box does not show
// after it, and the program ends as when the request closes a box.
void crash_hook(const core::FatalHook& previous, const std::string& text);

// Puts crash_hook in front of the fatal hook installed now.
void install_crash_hook();

// For the program's test variant, which is told to hold its crash boxes to show how the program
// takes a stop request between a failure and its box: from now on the toolkit's box waits, before it
// shows, until a file exists at `path` or a stop request has come.
void hold_crash_boxes_until(std::filesystem::path path);

// [SECTION] Crash boxes of other threads
//
// The toolkit paints its message box only when the main thread shows it: shown from another
// thread while the main thread runs the window, the box stays blank and never answers. So the
// program hands every other thread's crash box to the main thread, which shows it between two
// turns of its event loop. A failure of the asset thread ends the program once its box is closed;
// after any other thread's failure only that thread has ended, and the window goes on.

// The exit code of a process ended by a failed thread other than the main one, once its crash box
// has been closed.
inline constexpr int k_failed_thread_exit_code = 1;

// From now on, crash_hook on any thread but the main one hands its caption and text to the main
// thread instead of showing the box, wakes the main thread (see set_crash_box_wake) and returns.
// Called on the main thread before it starts other threads; the main thread must then call
// show_handed_over_crash_box often, as its event loop does, and end the program through
// end_process_after_crash_boxes.
void hand_crash_boxes_to_main_thread();

// Called on a thread whose failure the program cannot go on from (the asset thread): once the crash
// box of its fatal error has been closed, the process ends with k_failed_thread_exit_code.
void failure_of_this_thread_ends_the_program();

// `wake` is called on a failing thread once it has handed its box over, to rouse the main thread
// from its wait for events; none (the default) wakes nothing.
void set_crash_box_wake(std::function<void()> wake);

// On the main thread: shows the crash boxes other threads have handed over, oldest first, each
// once, through the installed crash box, and returns. Once the box of a thread whose failure ends
// the program has been closed, or when a request to stop the program (SIGTERM, SIGINT, SIGHUP) came
// since that thread failed, it ends the process with k_failed_thread_exit_code instead.
void show_handed_over_crash_box();

// True when a crash box has been handed over and not shown yet.
bool crash_box_handed_over();

// On the main thread, to end the process with `code`: shows the crash boxes handed over and not
// shown yet first, and ends with k_failed_thread_exit_code when there were any.
[[noreturn]] void end_process_after_crash_boxes(int code);

}  // namespace kavra::app
