#pragma once
// A request to stop the program while the toolkit's crash box shows, and the copy of the program the
// toolkit shows its box from. On X11 the toolkit forks the program and shows the box from the copy
// while the program waits for the copy to end: a stop signal would otherwise wait for the box to be
// closed, and a program killed meanwhile would leave the copy and its box behind.

#include <mutex>

namespace kavra::app {

// While one lives (on the thread about to show the toolkit's box; the main thread in the program):
// - SIGTERM, SIGINT and SIGHUP close the box as OK does: the copy is ended at once, so the box call
//   returns, and the signal is kept for stop_signal();
// - a copy of the program made by this thread (the toolkit's) dies with the program, also when the
//   program is killed outright, and ends at once when a stop came before it was made;
// - a stop signal that reaches the copy itself ends the copy.
// Afterwards the signals are handled as before. One guard lives at a time: a second waits.
class CrashBoxStopGuard {
 public:
  CrashBoxStopGuard();
  ~CrashBoxStopGuard();
  CrashBoxStopGuard(const CrashBoxStopGuard&) = delete;
  CrashBoxStopGuard& operator=(const CrashBoxStopGuard&) = delete;

  // The stop signal that has come since the guard was made; 0 when none has.
  int stop_signal() const;

 private:
  std::unique_lock<std::mutex> turn_;
};

}  // namespace kavra::app
