#pragma once
// The rules every small settings file of the client shares, whichever layer reads or writes it:
//
// - Reading never blocks and never reads without limit: only a regular file is read (opened
//   non-blocking, so a named pipe or a device in its place cannot stall the client), of at most
//   kMaxSettingsFileBytes, and it must be UTF-8 text.
// - A file that exists but cannot be read is never replaced: the settings it holds may only be
//   unreadable for now, and the user may want them back.
// - A file that is a symbolic link is written through to the file it points at; a link that points
//   nowhere is refused rather than replaced by a regular file.
// - A reader that meets a file or lines it cannot use says so once per file, naming the file and the
//   first such line, and goes on with what it could use.

#include <cstddef>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/atomic_file.hpp"

namespace kavra::core {

inline constexpr std::size_t kMaxSettingsFileBytes = std::size_t{1} << 20;

// The file's text: none when nothing is there; an error naming the file (and, for text that is not
// UTF-8, the line) when something is there that cannot be read as a settings text.
std::expected<std::optional<std::string>, std::string> read_settings_text(const std::filesystem::path& path);

// Writes the file atomically, unless something is there already that cannot be read: that one is
// kept as it is and the error says so. A symbolic link is followed to its final target, which is
// replaced; a link whose target is missing is refused.
std::expected<void, std::string> replace_settings_file(const std::filesystem::path& path, std::string_view contents,
                                                       FileMode mode = FileMode::Normal);

// The lines of a settings text that its reader could not use. Only the first is named in the
// warning; the count tells how many more there were.
class UnusedLines {
 public:
  // `line` counts from 1.
  void note(std::size_t line, std::string_view reason);
  bool empty() const { return count_ == 0; }
  std::size_t count() const { return count_; }
  std::size_t first_line() const { return first_line_; }
  const std::string& first_reason() const { return first_reason_; }

 private:
  std::size_t count_ = 0;
  std::size_t first_line_ = 0;
  std::string first_reason_;
};

// "<file>: line <n>: <reason>; ignored" with ", and <k> more lines" when there were others.
std::string unused_lines_text(const std::filesystem::path& path, const UnusedLines& unused);

// The file's text for a reader that falls back to its defaults: none when the file is missing or
// cannot be used, and in that last case one warning under `log_target`: the reason (which names the
// file) and "; using the defaults".
std::optional<std::string> settings_text_or_warn(const std::filesystem::path& path, std::string_view log_target);

// One warning under `log_target` with unused_lines_text, when there were any.
void warn_unused_lines(const std::filesystem::path& path, const UnusedLines& unused, std::string_view log_target);

}  // namespace kavra::core
