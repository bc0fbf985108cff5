#include "app/shell/crash_box_stop.hpp"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>

namespace kavra::app {

namespace {

constexpr std::array<int, 3> k_stop_signals{SIGTERM, SIGINT, SIGHUP};

// What the program and the toolkit's copy of it both see: memory shared across the fork.
struct SharedState {
  std::atomic<pid_t> program{0};
  std::atomic<pid_t> copy{0};
  std::atomic<int> stop{0};
};

SharedState& shared_state() {
  // Mapped once and never unmapped: a signal may come at any time.
  static SharedState* state = [] {
    void* page = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without shared memory the program still ends a copy made before the stop came.
    if (page == MAP_FAILED) return new SharedState;
    return new (page) SharedState;
  }();
  return *state;
}

// Set on the thread that shows the box while the guard lives; a fork copies it into the copy, and no
// other thread's fork sees it.
thread_local bool t_showing_box = false;

// In a copy made by fork(), before the toolkit's code goes on in it.
void in_the_copy() {
  if (!t_showing_box) return;
  SharedState& state = shared_state();
  // Sent when the thread that made the copy ends, which the process's end does.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != state.program.load()) ::_exit(1);
  state.copy.store(::getpid());
  // Read after the copy's id is written, while the program writes the stop before it reads the id:
  // either the copy sees the stop, or the program sees the copy.
  if (state.stop.load() != 0) ::_exit(1);
}

// Only calls that are safe in a signal handler.
void on_stop_signal(int signal) {
  SharedState& state = shared_state();
  if (::getpid() != state.program.load()) ::_exit(1);
  state.stop.store(signal);
  const pid_t copy = state.copy.load();
  if (copy > 0) ::kill(copy, SIGKILL);
}

// The watches begun and not ended, and the handling of the stop signals before the first began.
struct Watches {
  std::mutex mutex;
  int open = 0;
  std::array<struct sigaction, k_stop_signals.size()> previous{};
};

Watches& watches() {
  // Never destroyed: a thread may fail while the process exits.
  static Watches* w = new Watches;
  return *w;
}

std::mutex& guard_turn() {
  static std::mutex* turn = new std::mutex;
  return *turn;
}

}  // namespace

void begin_crash_stop_watch() {
  static std::once_flag registered;
  std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, in_the_copy); });
  Watches& w = watches();
  std::lock_guard lock(w.mutex);
  if (w.open++ > 0) return;
  SharedState& state = shared_state();
  state.copy.store(0);
  state.stop.store(0);
  state.program.store(::getpid());
  struct sigaction stop {};
  stop.sa_handler = on_stop_signal;
  stop.sa_flags = SA_RESTART;
  sigemptyset(&stop.sa_mask);
  for (std::size_t i = 0; i < k_stop_signals.size(); ++i) ::sigaction(k_stop_signals[i], &stop, &w.previous[i]);
}

void end_crash_stop_watch() {
  Watches& w = watches();
  std::lock_guard lock(w.mutex);
  if (w.open == 0 || --w.open > 0) return;
  for (std::size_t i = 0; i < k_stop_signals.size(); ++i) ::sigaction(k_stop_signals[i], &w.previous[i], nullptr);
}

int crash_stop_signal() { return shared_state().stop.load(); }

CrashBoxStopGuard::CrashBoxStopGuard() : turn_(guard_turn()) {
  begin_crash_stop_watch();
  shared_state().copy.store(0);
  t_showing_box = true;
}

CrashBoxStopGuard::~CrashBoxStopGuard() {
  t_showing_box = false;
  shared_state().copy.store(0);
  end_crash_stop_watch();
}

int CrashBoxStopGuard::stop_signal() const { return crash_stop_signal(); }

}  // namespace kavra::app
