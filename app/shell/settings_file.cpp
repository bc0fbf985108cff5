#include "app/shell/settings_file.hpp"

#include <system_error>

#include <fmt/format.h>

#include "core/log.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

std::optional<std::string> settings_text_or_none(const fs::path& path) {
  std::expected<std::optional<std::string>, std::string> text = read_settings_text(path);
  if (!text) return std::nullopt;
  return std::move(*text);
}

std::vector<std::string_view> settings_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
  }
  return lines;
}

bool create_layout_dir(const fs::path& dir, std::string_view log_target) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports no error for an existing folder, but a file in its place is one.
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) return true;
  log::warn(log_target, "couldn't create layout dir {}: {}", dir.string(), ec.message());
  return false;
}

std::string one_line(std::string_view text) {
  std::string line(text);
  for (char& c : line) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return line;
}

}  // namespace kavra::app
