#pragma once
// What every small settings file of the client shares: reading the text, splitting it into lines,
// creating the layout folder, and replacing a file without ever losing one that could not be read.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/atomic_file.hpp"

namespace kavra::app {

// The file's text: none when it does not exist; an error when it exists but cannot be read as UTF-8
// text (no permission, a folder, an I/O error, not UTF-8).
std::expected<std::optional<std::string>, std::string> read_settings_text(const std::filesystem::path& path);

// The file's text when it reads as UTF-8 text; none for a missing or unreadable file.
std::optional<std::string> settings_text_or_none(const std::filesystem::path& path);

// Lines split at "\n", each without a trailing "\r". A last line without "\n" counts; a "\n" at the
// very end adds no empty line.
std::vector<std::string_view> settings_lines(std::string_view text);

// Creates the folder with its missing parents. On failure logs the warning
// "couldn't create layout dir <folder>: <error>" under `log_target` and returns false.
bool create_layout_dir(const std::filesystem::path& dir, std::string_view log_target);

// Writes the file atomically, unless a file is there already that cannot be read: that one is kept as
// it is (the settings it holds may only be unreadable for now) and the error says so.
std::expected<void, std::string> replace_settings_file(const std::filesystem::path& path, std::string_view contents,
                                                       core::FileMode mode = core::FileMode::Normal);

// The text with every "\r" and "\n" replaced by a blank, so that it stays on one line of a file.
std::string one_line(std::string_view text);

}  // namespace kavra::app
