#include "app/screens/last_version.hpp"

#include <string>
#include <system_error>

#include "app/screens/whats_new_check.hpp"
#include "core/atomic_file.hpp"
#include "core/text.hpp"

namespace kavra::app {

namespace fs = std::filesystem;

namespace {

// Any entry but the record and the log means the client ran here before the record existed.
bool holds_earlier_files(const fs::path& dir) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return false;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    const fs::path name = it->path().filename();
    if (name != k_last_version_file && name != "client.log") return true;
  }
  return false;
}

}  // namespace

std::optional<std::string> previous_version(const fs::path& dir) {
  std::expected<std::string, std::string> text = core::read_file(dir / k_last_version_file);
  if (text && core::is_valid_utf8(*text)) return std::string(core::trim(*text));
  if (holds_earlier_files(dir)) return std::string(k_unrecorded_version);
  return std::nullopt;
}

}  // namespace kavra::app
