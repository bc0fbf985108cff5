#include "app/shell/crash.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>

#include <SDL.h>

#include "app/shell/keyboard_focus.hpp"
#include "app/shell/process_exit.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

struct BoxSlot {
  std::mutex mutex;
  std::shared_ptr<const CrashBox> box;
};

BoxSlot& box_slot() {
  static BoxSlot* slot = new BoxSlot;
  return *slot;
}

struct CrashBoxText {
  std::string caption;
  std::string text;
};

// Where other threads leave their crash box for the main thread.
struct HandOverSlot {
  std::mutex mutex;
  bool enabled = false;
  std::function<void()> wake;
  std::optional<CrashBoxText> pending;
};

HandOverSlot& hand_over_slot() {
  // Never destroyed: a worker may fail while the process exits.
  static HandOverSlot* slot = new HandOverSlot;
  return *slot;
}

void show_crash_box(const std::string& caption, const std::string& text) {
  std::shared_ptr<const CrashBox> box;
  {
    BoxSlot& slot = box_slot();
    std::lock_guard lock(slot.mutex);
    box = slot.box;
  }
  if (box) {
    (*box)(caption, text);
  } else {
    show_sdl_crash_box(caption, text);
  }
}

// True when the box is the main thread's to show now.
bool hand_over(const std::string& caption, const std::string& text) {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.enabled) return false;
  if (!slot.pending) {
    slot.pending = CrashBoxText{caption, text};
    // Under the lock, so that the wake is not taken away while it runs.
    if (slot.wake) slot.wake();
  }
  return true;
}

// A request to stop the program (SIGTERM, SIGINT, SIGHUP) while a handed-over crash box is up closes
// it as OK does. The toolkit shows the box from a copy of this process, which would wait on its own
// for a click once this one is gone, so the copy ends first: the children of the main thread (whose
// id is the process's). Only calls that are safe in a signal handler.
void end_with_the_box(int) {
  char path[64] = "/proc/self/task/";
  std::size_t at = 16;
  char digits[16];
  int count = 0;
  for (pid_t id = ::getpid(); id > 0 && count < 16; id /= 10) digits[count++] = static_cast<char>('0' + id % 10);
  while (count > 0) path[at++] = digits[--count];
  for (const char* tail = "/children"; *tail != '\0'; ++tail) path[at++] = *tail;
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    char list[256];
    const ssize_t got = ::read(fd, list, sizeof list);
    ::close(fd);
    pid_t child = 0;
    for (ssize_t i = 0; i <= got; ++i) {
      if (i < got && list[i] >= '0' && list[i] <= '9') {
        child = child * 10 + (list[i] - '0');
      } else {
        if (child > 0) ::kill(child, SIGKILL);
        child = 0;
      }
    }
  }
  ::_exit(k_failed_thread_exit_code);
}

void stop_signals_close_the_box() {
  struct sigaction stop {};
  stop.sa_handler = end_with_the_box;
  sigemptyset(&stop.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &stop, nullptr);
}

[[noreturn]] void wait_for_the_end() {
  log::flush();
  // The main thread ends the process; this thread's state is broken, so it does nothing until then.
  for (;;) ::pause();
}

}  // namespace

CrashBox set_crash_box(CrashBox box) {
  auto next = box ? std::make_shared<const CrashBox>(std::move(box)) : nullptr;
  BoxSlot& slot = box_slot();
  std::lock_guard lock(slot.mutex);
  std::shared_ptr<const CrashBox> previous = std::exchange(slot.box, std::move(next));
  if (!previous) return CrashBox(&show_sdl_crash_box);
  return *previous;
}

void show_sdl_crash_box(const std::string& caption, const std::string& text) {
  // Failure (no display, for instance) leaves the report in the log and on standard error.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), nullptr);
}

void crash_hook(const core::FatalHook& previous, const std::string& text) {
  if (log::enabled(log::Level::Error, "kavra_app::boot")) {
    log::error("kavra_app::boot", "crashed: {}", text);
  }
  if (previous) previous(text);

  std::string caption(k_crash_caption);
  std::string shown = std::string(k_crash_intro) + text;
  if (!core::is_main_thread() && hand_over(caption, shown)) wait_for_the_end();
  show_crash_box(caption, shown);
}

void install_crash_hook() {
  auto previous = std::make_shared<core::FatalHook>();
  *previous = core::replace_fatal_hook([previous](const std::string& text) { crash_hook(*previous, text); });
}

// [SECTION] Crash boxes of other threads

void hand_crash_boxes_to_main_thread() {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  slot.enabled = true;
}

void set_crash_box_wake(std::function<void()> wake) {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  slot.wake = std::move(wake);
}

void show_handed_over_crash_box() {
  std::optional<CrashBoxText> box;
  {
    HandOverSlot& slot = hand_over_slot();
    std::lock_guard lock(slot.mutex);
    // Left in place: a thread that fails while the box is up only waits.
    box = slot.pending;
  }
  if (!box) return;
  // The program's window has held the keys since it was shown; the box must answer Return.
  release_keyboard_focus();
  stop_signals_close_the_box();
  show_crash_box(box->caption, box->text);
  end_process_now(k_failed_thread_exit_code);
}

}  // namespace kavra::app
