#pragma once
// What the updater needs of the world around it, gathered so tests can put a scratch
// installation, a local server's anchors and a recording launcher in its place.

#include <chrono>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "update/http_agent.hpp"
#include "update/signature.hpp"

namespace kavra::update {

// The keys the updater trusts: the release key that signs manifests and the root
// certificates (PEM) a server must chain to.
struct UpdateTrust {
  ReleaseKey release_key{};
  std::string anchors_pem;
};

// The program's built-in trust, fixed at build time (a separate library provides it, so
// test variants of the program can carry their own).
const UpdateTrust& built_in_trust();

struct UpdateServices {
  UpdateTrust trust;
  std::chrono::milliseconds check_deadline{30000};  // both fetches of one check together
  std::chrono::milliseconds connect_timeout{5000};
  std::chrono::milliseconds stall_limit{20000};
  std::function<std::expected<std::filesystem::path, std::string>()> current_exe;
  std::function<std::filesystem::path()> temp_dir;
  // Starts a program with an argument vector (argv[0] is the program), no shell.
  std::function<std::expected<void, std::string>(const std::filesystem::path&, const std::vector<std::string>&)> launch;
  // The hand-over: flush the log and end the process with 0 at once.
  std::function<void()> end_process;
};

// The running program's own: /proc/self/exe, the system's temporary folder, posix_spawn
// and an immediate exit.
UpdateServices system_update_services(UpdateTrust trust);

AgentSettings agent_settings(const UpdateServices& services,
                             std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace kavra::update
