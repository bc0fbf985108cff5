/*
 * Ends an update by launching another program and then ending this process. A patch update first
 * swaps the executable by two renames, while the installer path launches the downloaded file
 * directly. Both set Installing first; on failure finish_patch_update returns the reason to its
 * caller, whereas start_installer logs it and sets Failed itself.
 */
#include "update/finish.hpp"

#include <sys/stat.h>

#include "core/log.hpp"
#include "update/files.hpp"
#include "update/installer.hpp"

namespace kavra::update {

namespace fs = std::filesystem;

std::expected<void, std::string> finish_patch_update(const StagedPatch& staged, const UpdateManifest& manifest,
                                                     SharedStatus& status, const UpdateServices& services) {
  status.set(status::Installing{manifest.version});
  std::error_code ec;
  // With no staged executable the swap is skipped, and the present one is relaunched to apply the
  // staged files.
  if (staged.exe_staged) {
    const fs::path new_exe = staged.staging / staged.exe_entry;
    fs::path old_exe = staged.exe;
    old_exe += ".old";
    // Clears a leftover from an earlier update. The result goes unread, because the rename below
    // sets ec anew.
    fs::remove(old_exe, ec);
    struct stat old_mode {};
    // Read before the rename, while the path still names the old executable.
    const bool have_mode = ::stat(staged.exe.c_str(), &old_mode) == 0;
    fs::rename(staged.exe, old_exe, ec);
    if (ec) {
      remove_tree(staged.staging);
      return std::unexpected("could not set the running exe aside: " + ec.message());
    }
    fs::rename(new_exe, staged.exe, ec);
    if (ec) {
      // A separate error code keeps ec, which holds the reason reported below, from being
      // overwritten by the roll-back.
      std::error_code ignored;
      fs::rename(old_exe, staged.exe, ignored);
      remove_tree(staged.staging);
      return std::unexpected("could not move the new exe into place: " + ec.message());
    }
    // The mask drops the file-type bits and keeps the permission bits: 0100755 becomes 0755.
    if (have_mode) ::chmod(staged.exe.c_str(), old_mode.st_mode & 07777);
  }
  std::expected<void, std::string> launched = services.launch(staged.exe, {"--apply-staged", staged.staging.string()});
  if (!launched) return std::unexpected("could not start the updated client: " + launched.error());
  services.end_process();
  return {};
}

void start_installer(const fs::path& installer, const UpdateManifest& manifest, SharedStatus& status,
                     const UpdateServices& services) {
  status.set(status::Installing{manifest.version});
  const std::vector<std::string> args(std::begin(k_installer_arguments), std::end(k_installer_arguments));
  std::expected<void, std::string> launched = services.launch(installer, args);
  if (launched) {
    services.end_process();
    return;
  }
  log::error("kavra_app::updater", "could not start the installer {}: {}", installer.string(), launched.error());
  // Nothing will run the file after a failed launch, so its private folder goes too.
  remove_installer(installer);
  status.set(status::Failed{manifest.version, "Could not start the installer: " + launched.error()});
}

}  // namespace kavra::update
