#pragma once
// The patch update: download, verify and inflate every changed file into the staging
// folder ".update-<version>" beside the running executable.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

#include "update/http_agent.hpp"
#include "update/inflate.hpp"
#include "update/manifest.hpp"
#include "update/services.hpp"
#include "update/status.hpp"

namespace kavra::update {

// True when the installed file is missing, unreadable, or differs in size or digest.
bool installed_file_differs(const std::filesystem::path& install_dir, const PatchEntry& entry);

// A staged release, ready to be put in place.
struct StagedPatch {
  std::filesystem::path exe;          // the running executable
  std::filesystem::path install_dir;  // its folder
  std::filesystem::path staging;      // <install_dir>/.update-<version>
  std::string exe_entry;              // the entry matching the executable's name, as the manifest writes it
  bool exe_staged = false;            // that entry changed and lies in the staging folder
};

// Every failure gives the reason for the log; the staging folder is then gone. Progress
// (compressed bytes of the changed files) goes to `status`.
std::expected<StagedPatch, std::string> stage_patch_update(const HttpAgent& agent, const std::string& address,
                                                           const UpdateManifest& manifest, SharedStatus& status,
                                                           const UpdateServices& services);

}  // namespace kavra::update
