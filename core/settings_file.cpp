/*
 * Loads small settings files with checks, replaces them atomically and logs what a reader had to
 * leave out. The checking in read_settings_text serves both directions: settings_text_or_warn
 * turns its error into a warning and no text, and replace_settings_file runs it on the old file
 * before writing. UnusedLines gathers rejected lines as a reader notes them, and warn_unused_lines
 * then logs them as one message.
 */
#include "core/settings_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::core {

namespace fs = std::filesystem;

namespace {

std::string open_error_text(int error) { return std::strerror(error); }

// Closes the descriptor on every return path; after a failed open it is negative and nothing is
// closed.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

// The number (from 1) of the first line that is not UTF-8; none when all are. A line feed never
// belongs to a multi-byte sequence, so checking line by line checks the whole text.
std::optional<std::size_t> first_non_utf8_line(std::string_view text) {
  std::size_t number = 1;
  while (true) {
    const std::size_t newline = text.find('\n');
    // Without a line feed, newline is npos and substr takes the rest, so the last line is checked
    // before the loop ends.
    if (!is_valid_utf8(text.substr(0, newline))) return number;
    if (newline == std::string_view::npos) return std::nullopt;
    text.remove_prefix(newline + 1);
    ++number;
  }
}

}  // namespace

std::expected<std::optional<std::string>, std::string> read_settings_text(const fs::path& path) {
  // Non-blocking: opening a named pipe for reading would otherwise wait for a writer.
  FdCloser file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    const int error = errno;
    // ENOENT also comes from a missing directory or a link to nothing; these count as no file, not
    // as an error.
    if (error == ENOENT) return std::optional<std::string>{};
    return std::unexpected(fmt::format("couldn't open {}: {}", path.string(), open_error_text(error)));
  }
  // Examining the descriptor rather than the path makes the checks apply to the very file that is
  // read.
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    return std::unexpected(fmt::format("couldn't examine {}: {}", path.string(), open_error_text(errno)));
  }
  if (!S_ISREG(info.st_mode)) return std::unexpected(fmt::format("{} is not a regular file", path.string()));
  const std::string too_large = fmt::format("{} is larger than {} bytes", path.string(), kMaxSettingsFileBytes);
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > kMaxSettingsFileBytes) {
    return std::unexpected(too_large);
  }

  // The file may grow while it is read, so the limit holds for what is read too.
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(fmt::format("couldn't read {}: {}", path.string(), open_error_text(errno)));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // At most one buffer, 16384 bytes, is held beyond the limit before the file is refused.
    if (text.size() > kMaxSettingsFileBytes) return std::unexpected(too_large);
  }
  // Checked only once the text is whole, because a read may end inside a multi-byte sequence.
  if (const std::optional<std::size_t> line = first_non_utf8_line(text)) {
    return std::unexpected(fmt::format("{}: line {} is not UTF-8 text", path.string(), *line));
  }
  // An empty file gives an empty string, which callers can tell from no file.
  return std::optional<std::string>(std::move(text));
}

std::expected<void, std::string> replace_settings_file(const fs::path& path, std::string_view contents, FileMode mode) {
  fs::path target = path;
  struct stat link_info {};
  // lstat looks at the link itself. When it fails, for example because nothing is there yet, path
  // is used as it stands.
  if (::lstat(path.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode)) {
    // Renaming over the link would turn it into a regular file and cut it from the file it names.
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
      return std::unexpected(fmt::format("kept {} unchanged because it is a symbolic link that cannot be followed ({})",
                                         path.string(), open_error_text(errno)));
    }
    target = resolved.get();
  }
  // Only success matters here; the old text is dropped. No file counts as success, so a first
  // write goes through.
  if (std::expected<std::optional<std::string>, std::string> old = read_settings_text(target); !old) {
    return std::unexpected(fmt::format("kept {} unchanged because it cannot be read ({})", path.string(), old.error()));
  }
  return write_file_atomic(target, contents, mode);
}

void UnusedLines::note(std::size_t line, std::string_view reason) {
  // The first call, not the lowest number, decides which line is named, so lines must be noted in
  // file order.
  if (count_++ == 0) {
    first_line_ = line;
    first_reason_ = std::string(reason);
  }
}

std::string unused_lines_text(const fs::path& path, const UnusedLines& unused) {
  std::string text = fmt::format("{}: line {}: {}; ignored", path.string(), unused.first_line(), unused.first_reason());
  if (unused.count() == 2) text += ", and 1 more line";
  if (unused.count() > 2) text += fmt::format(", and {} more lines", unused.count() - 1);
  return text;
}

std::optional<std::string> settings_text_or_warn(const fs::path& path, std::string_view log_target) {
  std::expected<std::optional<std::string>, std::string> text = read_settings_text(path);
  if (!text) {
    log::warn(log_target, "{}; using the defaults", text.error());
    return std::nullopt;
  }
  return std::move(*text);
}

void warn_unused_lines(const fs::path& path, const UnusedLines& unused, std::string_view log_target) {
  if (!unused.empty()) log::warn(log_target, "{}", unused_lines_text(path, unused));
}

}  // namespace kavra::core
