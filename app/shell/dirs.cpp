/*
 * Resolves folders by first match: an environment override where one exists, then a place that
 * depends on the directory "data" beside the executable, then a fallback or none.
 */
#include "app/shell/dirs.hpp"

#include <system_error>

#include "app/shell/env.hpp"
#include "platform/paths.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

std::optional<fs::path> portable_data_dir_beside(const fs::path& executable_dir) {
  // An empty base would turn the path into a relative "data" and test the working directory
  // instead.
  if (executable_dir.empty()) return std::nullopt;
  fs::path data = executable_dir / "data";
  std::error_code ec;
  // With `ec` given, a failed check does not throw and counts as no folder.
  if (!fs::is_directory(data, ec)) return std::nullopt;
  return data;
}

std::optional<fs::path> portable_data_dir() { return portable_data_dir_beside(platform::executable_dir()); }

std::optional<fs::path> app_data_dir() {
  // Only the folder's presence matters here; its path is dropped.
  if (!portable_data_dir()) return std::nullopt;
  return platform::user_data_dir();
}

fs::path user_file_path(std::string_view name) {
  if (std::optional<fs::path> dir = app_data_dir()) return *dir / name;
  return fs::path(name);
}

std::optional<fs::path> assets_dir() {
  if (std::optional<fs::path> dir = env_path("KAVRA_ASSETS_DIR")) return dir;
  if (std::optional<fs::path> data = portable_data_dir()) return *data / "assets";
  return std::nullopt;
}

fs::path data_dir() {
  if (std::optional<fs::path> dir = env_path("PELMORA_DATA_DIR")) return *dir;
  if (std::optional<fs::path> data = portable_data_dir()) return *data / "server";
  return fs::path(".");
}

fs::path layout_dir() {
  if (std::optional<fs::path> dir = env_path("KAVRA_LAYOUT_DIR")) return *dir;
  return user_file_path("layouts");
}

}  // namespace kavra::app
