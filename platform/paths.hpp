#pragma once
// Where the client keeps per-user files and where its executable lives.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace kavra::platform {

// The per-user folder: $XDG_DATA_HOME (when set to an absolute path) or
// ~/.local/share, joined with "Pelmora Zoruvi". Empty when no home folder is known.
// The folder is not created here.
std::optional<std::filesystem::path> user_data_dir();

// The running executable's path (from /proc/self/exe), or the system's error text.
std::expected<std::filesystem::path, std::string> executable_path();

// The folder holding the running executable (from /proc/self/exe).
std::filesystem::path executable_dir();

}  // namespace kavra::platform
