/*
 * Starts a program with posix_spawn from an argument list, without waiting for it to end.
 */
#include "platform/process.hpp"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstring>

extern "C" char** environ;

namespace kavra::platform {

std::expected<int, std::string> spawn_process(const std::filesystem::path& exe, const std::vector<std::string>& args) {
  // argv needs mutable, null-terminated strings, so the arguments are copied here. The pointers
  // taken below stay valid only while storage isn't changed.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back(exe.string());
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(storage.size() + 1);
  for (std::string& arg : storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  // The child starts with default signal handling and no blocked signals, whatever
  // this process changed for itself (e.g. an ignored SIGPIPE).
  posix_spawnattr_t attr;
  if (const int error = posix_spawnattr_init(&attr)) {
    return std::unexpected("couldn't start " + exe.string() + ": " + std::strerror(error));
  }
  sigset_t none;
  sigset_t defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Handled signals return to their default on exec, but an ignored one stays ignored, so SIGPIPE
  // has to be named.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno, so the text is made from that
  // value.
  const int error = ::posix_spawn(&pid, storage.front().c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (error != 0) return std::unexpected("couldn't start " + exe.string() + ": " + std::strerror(error));
  return static_cast<int>(pid);
}

}  // namespace kavra::platform
