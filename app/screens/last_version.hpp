#pragma once
// The last-run version record (last_version.txt in the per-user folder), read on its own so that the
// fuzz build takes it without the built-in release notes.

#include <filesystem>
#include <optional>
#include <string>

namespace kavra::app {

// The version of the last run: the record's text, trimmed, else 0.2.0 for an installation that has
// other files but no record, else none (a first run). A record that is not UTF-8 text counts as
// unreadable.
std::optional<std::string> previous_version(const std::filesystem::path& dir);

}  // namespace kavra::app
