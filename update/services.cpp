/*
 * Connects the updater's replaceable hooks to the real system and derives the HTTP agent's
 * settings from them. The time limits not set here keep the defaults of UpdateServices.
 */
#include "update/services.hpp"

#include <cstdlib>

#include "core/log.hpp"
#include "platform/paths.hpp"
#include "platform/process.hpp"

namespace kavra::update {

UpdateServices system_update_services(UpdateTrust trust) {
  UpdateServices s;
  s.trust = std::move(trust);
  s.current_exe = [] { return platform::executable_path(); };
  s.temp_dir = [] {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : dir;
  };
  s.launch = [](const std::filesystem::path& exe,
                const std::vector<std::string>& args) -> std::expected<void, std::string> {
    std::expected<int, std::string> pid = platform::spawn_process(exe, args);
    if (!pid) return std::unexpected(std::move(pid.error()));
    return {};
  };
  // _Exit runs no destructors and no atexit handlers, so the log has to be flushed explicitly
  // before it.
  s.end_process = [] {
    log::flush();
    std::_Exit(0);
  };
  return s;
}

// Without a deadline argument the setting stays empty, as for the downloads, which then rely on
// the connect and stall limits.
AgentSettings agent_settings(const UpdateServices& services,
                             std::optional<std::chrono::steady_clock::time_point> deadline) {
  AgentSettings settings;
  settings.trust_anchors_pem = services.trust.anchors_pem;
  settings.connect_timeout = services.connect_timeout;
  settings.stall_limit = services.stall_limit;
  settings.deadline = deadline;
  return settings;
}

}  // namespace kavra::update
