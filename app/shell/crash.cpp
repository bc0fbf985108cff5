#include "app/shell/crash.hpp"

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <SDL.h>

#include "app/shell/crash_box_stop.hpp"
#include "app/shell/crash_text.hpp"
#include "app/shell/keyboard_focus.hpp"
#include "app/shell/logging.hpp"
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

struct HandedOverBox {
  std::string caption;
  std::string text;
  bool ends_program = false;
};

// Where other threads leave their crash boxes for the main thread.
struct HandOverSlot {
  std::mutex mutex;
  bool enabled = false;
  std::function<void()> wake;
  std::deque<HandedOverBox> pending;
};

HandOverSlot& hand_over_slot() {
  // Never destroyed: a worker may fail while the process exits.
  static HandOverSlot* slot = new HandOverSlot;
  return *slot;
}

thread_local bool t_failure_ends_program = false;

// Where the test variant's hold of the crash boxes ends (hold_crash_boxes_until); none in the
// shipped program. Never freed: a thread may fail while the process exits.
std::atomic<const std::filesystem::path*> g_box_hold{nullptr};

void wait_for_box_hold() {
  const std::filesystem::path* until = g_box_hold.load(std::memory_order_acquire);
  if (until == nullptr) return;
  std::error_code ec;
  while (!std::filesystem::exists(*until, ec) && crash_stop_signal() == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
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

// True when the box is the main thread's to show.
bool hand_over(const std::string& caption, const std::string& text) {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  if (!slot.enabled) return false;
  slot.pending.push_back(HandedOverBox{caption, text, t_failure_ends_program});
  // Under the lock, so that the wake is not taken away while it runs.
  if (slot.wake) slot.wake();
  return true;
}

std::optional<HandedOverBox> next_handed_over_box() {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  if (slot.pending.empty()) return std::nullopt;
  HandedOverBox box = std::move(slot.pending.front());
  slot.pending.pop_front();
  return box;
}

// Shows the next handed-over box; false when there was none. Ends the process once a box that ends
// the program has been closed, or when a stop request came since the failure (the box then does not
// show, or closed when it came). The stop watch that its failure began ends here.
bool show_next_handed_over_box() {
  std::optional<HandedOverBox> box = next_handed_over_box();
  if (!box) return false;
  show_crash_box(box->caption, box->text);
  const bool stopped = crash_stop_signal() != 0;
  end_crash_stop_watch();
  if (box->ends_program || stopped) end_process_now(k_failed_thread_exit_code);
  return true;
}

ScreenSize screen_size() {
  SDL_Rect bounds{};
  // The toolkit centres its box on the first display.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    return ScreenSize{bounds.w, bounds.h};
  }
  return ScreenSize{};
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
  // The program's window has held the keys since it was shown; the box must answer Return.
  release_keyboard_focus();
  const std::string shown = crash_box_text(text, screen_size(), log_file());
  wait_for_box_hold();
  const CrashBoxStopGuard guard;
  // A stop request since the failure: the program ends without waiting for anyone.
  if (guard.stop_signal() != 0) return;
  // Failure (no display, for instance) leaves the report in the log and on standard error.
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), shown.c_str(), nullptr);
}

void crash_hook(const core::FatalHook& previous, const std::string& text) {
  // From here on a stop request is kept: the box does not show after it, and the program ends.
  begin_crash_stop_watch();
  if (log::enabled(log::Level::Error, "kavra_app::boot")) {
    log::error("kavra_app::boot", "crashed: {}", text);
  }
  if (previous) previous(text);

  std::string caption(k_crash_caption);
  std::string shown = std::string(k_crash_intro) + text;
  // The main thread ends the watch once it has shown the box.
  if (!core::is_main_thread() && hand_over(caption, shown)) {
    log::flush();
    return;
  }
  show_crash_box(caption, shown);
  end_crash_stop_watch();
}

void hold_crash_boxes_until(std::filesystem::path path) {
  g_box_hold.store(new std::filesystem::path(std::move(path)), std::memory_order_release);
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

void failure_of_this_thread_ends_the_program() { t_failure_ends_program = true; }

void set_crash_box_wake(std::function<void()> wake) {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  slot.wake = std::move(wake);
}

void show_handed_over_crash_box() {
  while (show_next_handed_over_box()) {
  }
}

bool crash_box_handed_over() {
  HandOverSlot& slot = hand_over_slot();
  std::lock_guard lock(slot.mutex);
  return !slot.pending.empty();
}

void end_process_after_crash_boxes(int code) {
  bool shown = false;
  while (show_next_handed_over_box()) shown = true;
  end_process_now(shown ? k_failed_thread_exit_code : code);
}

}  // namespace kavra::app
