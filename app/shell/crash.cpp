#include "app/shell/crash.hpp"

#include <memory>
#include <mutex>

#include <SDL.h>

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

  std::shared_ptr<const CrashBox> box;
  {
    BoxSlot& slot = box_slot();
    std::lock_guard lock(slot.mutex);
    box = slot.box;
  }
  std::string caption(k_crash_caption);
  std::string shown = std::string(k_crash_intro) + text;
  if (box) {
    (*box)(caption, shown);
  } else {
    show_sdl_crash_box(caption, shown);
  }
}

void install_crash_hook() {
  auto previous = std::make_shared<core::FatalHook>();
  *previous = core::replace_fatal_hook([previous](const std::string& text) { crash_hook(*previous, text); });
}

}  // namespace kavra::app
