/*
 * Runs update checks and downloads on detached background threads and reports through the shared
 * status. A check leads to a status the user interface reads; its answers come back as retry,
 * decline or download calls on the handle. A download tries the patch route first and the full
 * installer second. The threads hold shared pointers to status and services, so they can outlive
 * the handle that started them.
 */
#include "update/updater.hpp"

#include <pthread.h>

#include <thread>

#include "core/fatal.hpp"
#include "core/log.hpp"
#include "core/version.hpp"
#include "update/check.hpp"
#include "update/finish.hpp"
#include "update/installer.hpp"
#include "update/patch.hpp"
#include "update/version.hpp"

namespace kavra::update {

namespace {

// Marks the status broken when the thread's body does not come back normally (a fatal
// error ends the thread by unwinding it).
class BreakUnlessFinished {
 public:
  explicit BreakUnlessFinished(StatusRef status) : status_(std::move(status)) {}
  // Runs during unwinding too, so readers stop seeing a status that no thread would ever update
  // again.
  ~BreakUnlessFinished() {
    if (!finished_) status_->mark_broken();
  }
  void finished() { finished_ = true; }

 private:
  StatusRef status_;
  bool finished_ = false;
};

void start_thread(const char* name, std::function<void()> body, StatusRef status) {
  try {
    std::thread thread([name, body = std::move(body), status = std::move(status)] {
      // Linux allows 15 characters plus the terminator here; "updater-install" uses exactly 15, so
      // a longer name would not be set.
      pthread_setname_np(pthread_self(), name);
      BreakUnlessFinished guard(status);
      core::run_thread_body(body);
      // Must stay the last step: anything that unwinds before it leaves the guard unfinished.
      guard.finished();
    });
    thread.detach();
  } catch (const std::system_error&) {
    core::fatal("spawn updater thread");
  }
}

}  // namespace

UpdaterHandle start_update_check(std::string url, std::shared_ptr<const UpdateServices> services) {
  UpdaterHandle handle{std::move(url), std::make_shared<SharedStatus>(), std::move(services)};
  spawn_update_check(handle);
  return handle;
}

void spawn_update_check(const UpdaterHandle& handle) {
  start_thread(
      "updater",
      [url = handle.url, status = handle.status, services = handle.services] {
        run_update_check(url, *status, *services);
      },
      handle.status);
}

void retry_update_check(const UpdaterHandle& handle) {
  bool retry = false;
  // Test and change share one lock, so a second quick retry finds Checking and starts nothing. The
  // thread is started after the lock is released.
  handle.status->edit([&](UpdateStatus& s) {
    if (std::holds_alternative<status::Failed>(s)) {
      s = status::Checking{};
      retry = true;
    }
  });
  if (retry) spawn_update_check(handle);
}

void decline_update(const UpdaterHandle& handle) {
  handle.status->edit([](UpdateStatus& s) {
    // The manifest is moved into the new Needed value before the assignment destroys the Available
    // one it came from. Keeping it lets spawn_update_download still start from Needed.
    if (auto* available = std::get_if<status::Available>(&s)) s = status::Needed{std::move(available->manifest)};
  });
}

void spawn_update_download(const UpdaterHandle& handle) {
  std::optional<UpdateManifest> manifest;
  handle.status->read([&](const UpdateStatus& s) {
    if (const auto* available = std::get_if<status::Available>(&s)) manifest = available->manifest;
    if (const auto* needed = std::get_if<status::Needed>(&s)) manifest = needed->manifest;
  });
  // The claim comes second on purpose: taken without a manifest, it would never be released,
  // because no thread would start.
  if (!manifest || !handle.status->claim_download()) return;
  start_thread(
      "updater-install",
      [url = handle.url, manifest = std::move(*manifest), status = handle.status, services = handle.services] {
        run_update_download(url, manifest, *status, *services);
        // Skipped if the body unwinds; the status is then broken and claim_download refuses
        // anyway.
        status->release_download();
      },
      handle.status);
}

void run_update_download(const std::string& address, const UpdateManifest& manifest, SharedStatus& status,
                         const UpdateServices& services) {
  const HttpAgent agent(agent_settings(services));
  log::info("kavra_app::updater", "updating client {} -> {}", core::k_version, manifest.version);
  if (!manifest.patches.empty()) {
    std::expected<StagedPatch, std::string> staged = stage_patch_update(agent, address, manifest, status, services);
    std::string reason;
    if (staged) {
      std::expected<void, std::string> finished = finish_patch_update(*staged, manifest, status, services);
      // Only a finished patch ends here. A failure in staging or in finishing is merely a reason
      // to log, and the same agent goes on to fetch the installer, so Failed is set only when that
      // download fails as well.
      if (finished) return;
      reason = finished.error();
    } else {
      reason = staged.error();
    }
    log::warn("kavra_app::updater", "patch update not possible ({}), falling back to the installer", reason);
  }
  std::expected<std::filesystem::path, std::string> installer =
      download_to_file(agent, address, manifest, status, services);
  if (!installer) {
    log::error("kavra_app::updater", "update download failed: {}", installer.error());
    status.set(status::Failed{manifest.version, installer.error()});
    return;
  }
  start_installer(*installer, manifest, status, services);
}

// Works on the calling thread and goes through the real fetch and download, but deletes the
// installer instead of starting it. The outcome is a sentence for the caller.
std::expected<std::string, std::string> check_update_once(std::string_view address, const UpdateServices& services) {
  const HttpAgent agent(agent_settings(services));
  std::expected<UpdateManifest, std::string> manifest =
      fetch_update_manifest(agent, address, services.trust.release_key);
  if (!manifest) return std::unexpected(std::move(manifest.error()));
  // download_to_file needs a status to report to; this local one has no reader.
  SharedStatus unread;
  std::expected<std::filesystem::path, std::string> installer =
      download_to_file(agent, std::string(address), *manifest, unread, services);
  if (!installer) return std::unexpected(std::move(installer.error()));
  remove_installer(*installer);
  return fmt::format(
      "manifest signed by the release key; {} ({} bytes) downloaded and matches its SHA-256; "
      "this client is {}, {}",
      manifest->file, manifest->size, core::k_version,
      is_newer_version(manifest->version) ? "so it would update" : "so it is up to date");
}

}  // namespace kavra::update
