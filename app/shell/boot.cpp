#include "app/shell/boot.hpp"

#include <malloc.h>

#include <mutex>

#include "app/shell/asset_hand_over.hpp"
#include "app/shell/config.hpp"
#include "app/shell/crash.hpp"
#include "app/shell/event_loop.hpp"
#include "app/shell/logging.hpp"
#include "app/shell/workers.hpp"
#include "core/log.hpp"
#include "core/log_text.hpp"
#include "update/services.hpp"
#include "update/staged.hpp"

namespace kavra::app {

int run_check_mode(const std::optional<std::string>& url, const UpdateCheck& check, std::FILE* out, std::FILE* err) {
  if (!url) {
    std::fprintf(err, "%.*s\n", static_cast<int>(k_no_update_url.size()), k_no_update_url.data());
    std::fflush(err);
    return 2;
  }
  std::expected<std::string, std::string> result = check(*url);
  if (result) {
    std::string message = "update check OK: " + *result;
    log::info("kavra_app", "{}", message);
    std::fprintf(out, "%s\n", message.c_str());
    std::fflush(out);
    return 0;
  }
  std::string message = "update check FAILED: " + result.error();
  log::error("kavra_app", "{}", message);
  // The error may quote what a server sent: standard error gets it as the log does.
  const std::string shown = log::record_message_text(message);
  std::fwrite(shown.data(), 1, shown.size(), err);
  std::fputc('\n', err);
  std::fflush(err);
  return 1;
}

namespace {

struct UpdaterSlot {
  std::once_flag once;
  std::optional<UpdaterHandle> handle;
};

UpdaterSlot& updater_slot() {
  static UpdaterSlot* slot = new UpdaterSlot;
  return *slot;
}

}  // namespace

bool set_updater_handle(UpdaterHandle handle) {
  bool stored = false;
  UpdaterSlot& slot = updater_slot();
  std::call_once(slot.once, [&] {
    slot.handle = std::move(handle);
    stored = true;
  });
  return stored;
}

const UpdaterHandle* updater_handle() {
  UpdaterSlot& slot = updater_slot();
  // Written once before any reader runs.
  return slot.handle ? &*slot.handle : nullptr;
}

void set_allocator_settings() { ::mallopt(M_MMAP_THRESHOLD, 4 << 20); }

int run_client(int argc, char** argv) {
  init_logging();
  install_crash_hook();

  std::vector<std::string> args(argv, argv + argc);
  CommandLine line = scan_command_line(args);
  if (line.staged_update_folder) update::apply_staged_update(*line.staged_update_folder);
  auto services =
      std::make_shared<const update::UpdateServices>(update::system_update_services(update::built_in_trust()));
  if (line.check_update) {
    return run_check_mode(
        update_url(), [&](std::string_view url) { return update::check_update_once(url, *services); }, stdout, stderr);
  }

  // The toolkit paints a crash box only on the main thread: from here on the event loop shows those
  // of the threads started below.
  hand_crash_boxes_to_main_thread();

  if (std::optional<std::string> url = update_url()) {
    set_updater_handle(update::start_update_check(std::move(*url), services));
  }

  // The sprites are handed over before the map, so that their atlas is built while the map loads.
  auto early_assets = std::make_shared<AssetHandOver>();
  AssetThread assets = AssetThread::start([early_assets] { return load_assets_handing_over(*early_assets); });

  // The loop starts in poll mode; its handlers open the window, show the splash, wait for the
  // asset thread and run the frames. The slot is dropped before the loop, so the window and the
  // GPU objects go while the video subsystem still runs; a still running asset thread is detached.
  SdlEventLoop loop = SdlEventLoop::create();
  {
    AppSlot slot;
    slot.assets = std::move(assets);
    slot.early_assets = std::move(early_assets);
    AppHandler handler(slot, system_shell_services());
    loop.run(handler);
  }
  return 0;
}

}  // namespace kavra::app
