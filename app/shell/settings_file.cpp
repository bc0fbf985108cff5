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

bool create_layout_dir(const fs::path& dir, std::string_view log_target) {
  // An empty folder name (KAVRA_LAYOUT_DIR set to nothing) is the working directory, which exists;
  // create_directories would call it an invalid argument.
  if (dir.empty()) return true;
  std::error_code ec;
  fs::create_directories(dir, ec);
  // create_directories reports no error for an existing folder, but a file in its place is one.
  if (!ec && !fs::is_directory(dir, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  if (!ec) return true;
  log::warn(log_target, "couldn't create layout dir {}: {}", dir.string(), ec.message());
  return false;
}

}  // namespace kavra::app
