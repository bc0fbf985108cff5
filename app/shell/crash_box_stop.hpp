#pragma once
// A request to stop the program after a fatal error, and the copy of the program the toolkit shows
// its crash box from. On X11 the toolkit forks the program and shows the box from the copy while the
// program waits for the copy to end: a stop signal would otherwise wait for the box to be closed, and
// a program killed meanwhile would leave the copy and its box behind. A stop that comes between the
// failure and the box would otherwise reach the window's own handling, which no longer runs, and the
// box would show after it.

#include <mutex>

namespace kavra::app {

// The stop watch of fatal errors: from begin_crash_stop_watch, called as a fatal error begins, until
// the matching end_crash_stop_watch, called once its box has been closed (on whichever thread shows
// it), SIGTERM, SIGINT and SIGHUP are kept for crash_stop_signal() instead of handled as before.
// Watches nest: the signals are handled as before again once the last one has ended. The kept signal
// is cleared only when a first watch begins.
void begin_crash_stop_watch();
void end_crash_stop_watch();

// The stop signal that has come since the outermost watch began; 0 when none has.
int crash_stop_signal();

// While one lives (on the thread about to show the toolkit's box; the main thread in the program):
// - a stop watch is on, and a stop signal also closes the box as OK does: the copy is ended at once,
//   so the box call returns;
// - a copy of the program made by this thread (the toolkit's) dies with the program, also when the
//   program is killed outright, and ends at once when a stop came before it was made;
// - a stop signal that reaches the copy itself ends the copy.
// One guard lives at a time: a second waits.
class CrashBoxStopGuard {
 public:
  CrashBoxStopGuard();
  ~CrashBoxStopGuard();
  CrashBoxStopGuard(const CrashBoxStopGuard&) = delete;
  CrashBoxStopGuard& operator=(const CrashBoxStopGuard&) = delete;

  // The stop signal that has come since the outermost watch began (crash_stop_signal); 0 when none
  // has. A box is not shown after one.
  int stop_signal() const;

 private:
  std::unique_lock<std::mutex> turn_;
};

}  // namespace kavra::app
