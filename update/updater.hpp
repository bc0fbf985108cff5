#pragma once
// The updater's handle and its two threads: "updater" checks, "updater-install"
// downloads, stages and hands over. Neither is joined; they share only the status.

#include <expected>
#include <memory>
#include <string>
#include <string_view>

#include "update/manifest.hpp"
#include "update/services.hpp"
#include "update/status.hpp"

namespace kavra::update {

struct UpdaterHandle {
  std::string url;  // the manifest's address
  StatusRef status;
  std::shared_ptr<const UpdateServices> services;
};

// A handle in Checking with its check thread started.
UpdaterHandle start_update_check(std::string url, std::shared_ptr<const UpdateServices> services);
void spawn_update_check(const UpdaterHandle& handle);
// Failed -> Checking and a new check; otherwise nothing.
void retry_update_check(const UpdaterHandle& handle);
// Available -> Needed with the same manifest; otherwise nothing.
void decline_update(const UpdaterHandle& handle);
// From Available or Needed, starts the download thread unless one already runs.
void spawn_update_download(const UpdaterHandle& handle);

// The download thread's body: a patch update when the manifest has patch lines, the full
// installer otherwise or when the patch is not possible.
void run_update_download(const std::string& address, const UpdateManifest& manifest, SharedStatus& status,
                         const UpdateServices& services);

// "--check-update": the whole check and installer download once, the installer deleted
// afterwards; the report or the error text.
std::expected<std::string, std::string> check_update_once(std::string_view address, const UpdateServices& services);

}  // namespace kavra::update
