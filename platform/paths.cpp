/*
 * Finds per-user and executable folders from the environment, the password database and /proc.
 * Nothing is cached, so a changed variable shows in the next call.
 */
#include "platform/paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace kavra::platform {

namespace {

constexpr const char* k_folder_name = "Pelmora Zoruvi";

std::optional<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return std::filesystem::path(home);
  // Without $HOME, ask the password database.
  std::vector<char> buffer(16 * 1024);
  passwd entry{};
  passwd* found = nullptr;
  // The strings that entry points to live in buffer, so pw_dir is copied into a path before the
  // function returns. A missing user is reported as 0 with found left null, hence both checks.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return std::filesystem::path(found->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() {
  // Relative values are ignored, as the base-directory convention asks.
  if (const char* data_home = std::getenv("XDG_DATA_HOME"); data_home != nullptr && data_home[0] == '/') {
    return std::filesystem::path(data_home) / k_folder_name;
  }
  if (auto home = home_dir()) return *home / ".local" / "share" / k_folder_name;
  return std::nullopt;
}

std::expected<std::filesystem::path, std::string> executable_path() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(error.message());
  return exe;
}

std::filesystem::path executable_dir() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link can't be read, the working folder stands in for the executable's folder; if that
  // fails too, the path is empty.
  if (error) return std::filesystem::current_path(error);
  return exe.parent_path();
}

}  // namespace kavra::platform
