#pragma once
// Starting other programs (the installer, the client itself after an update).

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace kavra::platform {

// Starts `exe` with the given arguments (argv[0] is the executable path) through
// posix_spawn: each argument reaches the program exactly as given, no shell
// reads it. The child inherits the environment and the working folder.
// Returns the child's process id; the caller may wait for it or let it run.
std::expected<int, std::string> spawn_process(const std::filesystem::path& exe, const std::vector<std::string>& args);

}  // namespace kavra::platform
