#pragma once
// Whole-file reads and crash-safe whole-file writes for settings and other small files.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace kavra::core {

enum class FileMode {
  Normal,   // a new file gets the usual permissions (0666 less the umask); a replaced one keeps its own
  Private,  // readable and writable by the owner only (0600)
};

// Replaces the file's contents so that a crash leaves either the old or the new
// contents: writes a temporary file in the same folder, flushes it to disk, renames
// it over the target and flushes the folder. On failure the target is untouched, the
// temporary file is removed and the error text says which step failed and where.
std::expected<void, std::string> write_file_atomic(const std::filesystem::path& path, std::string_view contents,
                                                   FileMode mode = FileMode::Normal);

// The whole of a regular file; anything else in its place (a folder, a pipe, a device) is refused
// without waiting. The error text names the file and the reason.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path);

}  // namespace kavra::core
