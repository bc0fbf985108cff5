#pragma once
// The hand-over at the end of a download: the patched client relaunched to finish its own
// update, or the full installer started.

#include <expected>
#include <filesystem>
#include <string>

#include "update/manifest.hpp"
#include "update/patch.hpp"
#include "update/services.hpp"
#include "update/status.hpp"

namespace kavra::update {

// The installer's arguments for a silent installation, in order.
inline constexpr const char* k_installer_arguments[] = {"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                        "/CLOSEAPPLICATIONS", "/SP-"};

// Sets the running executable aside as "<exe>.old", moves the staged one into its place
// (keeping the old one's mode) and relaunches it with "--apply-staged <staging>"; on
// success the process ends. The error is the reason for the log; a failed swap is rolled
// back and the staging folder removed.
std::expected<void, std::string> finish_patch_update(const StagedPatch& staged, const UpdateManifest& manifest,
                                                     SharedStatus& status, const UpdateServices& services);

// Starts the installer with its silent arguments; on success the process ends. A failure
// logs "could not start the installer …" and sets Failed.
void start_installer(const std::filesystem::path& installer, const UpdateManifest& manifest, SharedStatus& status,
                     const UpdateServices& services);

}  // namespace kavra::update
