#pragma once
// The full installer: downloaded into a private folder, verified, and started.

#include <expected>
#include <filesystem>
#include <string>

#include "update/http_agent.hpp"
#include "update/manifest.hpp"
#include "update/services.hpp"
#include "update/status.hpp"

namespace kavra::update {

// Downloads the installer beside the manifest's address into a new 0700 folder under the
// temporary folder and checks its size and digest. The error is the player's message; a
// failed or damaged download leaves no file behind.
std::expected<std::filesystem::path, std::string> download_to_file(const HttpAgent& agent, const std::string& address,
                                                                   const UpdateManifest& manifest, SharedStatus& status,
                                                                   const UpdateServices& services);

// Deletes a downloaded installer together with its private folder.
void remove_installer(const std::filesystem::path& installer);

}  // namespace kavra::update
