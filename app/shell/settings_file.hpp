#pragma once
// What the client's own settings files share beyond the rules of core/settings_file: splitting a text
// into lines, creating the layout folder and keeping names on one line.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lines.hpp"
#include "core/settings_file.hpp"

namespace kavra::app {

using core::one_line;
using core::read_settings_text;
using core::replace_settings_file;
using core::settings_text_or_warn;
using core::split_lines;
using core::UnusedLines;
using core::warn_unused_lines;

// The file's text when it reads as UTF-8 text; none for a missing or unusable file. Never logs.
std::optional<std::string> settings_text_or_none(const std::filesystem::path& path);

// Creates the folder with its missing parents. On failure logs the warning
// "couldn't create layout dir <folder>: <error>" under `log_target` and returns false.
bool create_layout_dir(const std::filesystem::path& dir, std::string_view log_target);

}  // namespace kavra::app
