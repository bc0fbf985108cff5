// pelmora_demo
//
// Lets someone without a game server play: the fake login server and the demo village's game
// server (tests/support/demo_village_server) listen on loopback, the village's pictures and map
// (tests/support/demo_world) are written into a fresh folder for the program (in TMPDIR, else
// /tmp), and the program's test-key variant starts against them. The account and password printed
// log in (the tests use them too); characters created join the list. The servers stop and the
// folder goes when the program ends, and the exit code is the program's.
//
// Ctrl+C (SIGINT), SIGTERM and SIGHUP end the demo the same way: the program is asked to end
// (SIGTERM, which it takes as a close of its window) and, should it not within a few seconds, is
// killed; then the folder is removed and the exit code is 128 and the signal's number. No handler
// runs on those signals: they stay blocked in every thread of the demo and the main thread takes
// them with sigwaitinfo, together with the program's end (SIGCHLD), so the clean-up is the
// ordinary code after the wait.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/demo_login.hpp"
#include "tests/support/demo_village_server.hpp"
#include "tests/support/demo_world.hpp"
#include "tests/support/fake_login_server.hpp"

extern char** environ;

namespace {

constexpr auto k_open_for = std::chrono::hours(12);
// How long the program has to end after it was asked to, before it is killed.
constexpr timespec k_grace{10, 0};
// The signals that stop the demo.
constexpr int k_stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals and SIGCHLD, blocked in the calling thread (and in every thread it starts later)
// so that sigwaitinfo takes them.
sigset_t block_watched_signals() {
  sigset_t watched;
  sigemptyset(&watched);
  for (const int signal : k_stop_signals) sigaddset(&watched, signal);
  sigaddset(&watched, SIGCHLD);
  pthread_sigmask(SIG_BLOCK, &watched, nullptr);
  return watched;
}

// Starts the program with this environment and `extra` on top, its signals unblocked and at their
// defaults; its process id, or none.
std::optional<pid_t> start_program(const char* program, const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    const std::size_t eq = entry.find('=');
    if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : extra) vars[name] = value;
  std::vector<std::string> entries;
  for (const auto& [name, value] : vars) entries.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : entries) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string path(program);
  char* argv[] = {path.data(), nullptr};

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : k_stop_signals) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int failed = posix_spawn(&pid, program, nullptr, &attributes, argv, envp.data());
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::nullopt;
  return pid;
}

// Waits for the program to end, taking the watched signals meanwhile; its exit code, or 128 and the
// number of the stop signal that ended the demo.
int wait_for_program(pid_t pid, const sigset_t& watched) {
  std::optional<int> stopped_by;
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      if (stopped_by) return 128 + *stopped_by;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    }
    if (done < 0 && errno != EINTR) return 1;
    siginfo_t info;
    const int signal = stopped_by ? sigtimedwait(&watched, &info, &k_grace) : sigwaitinfo(&watched, &info);
    if (signal < 0 && errno == EAGAIN) {
      std::fprintf(stderr, "pelmora_demo: the program did not end; killing it\n");
      kill(pid, SIGKILL);
    } else if (signal > 0 && signal != SIGCHLD && !stopped_by) {
      stopped_by = signal;
      std::fprintf(stderr, "pelmora_demo: stopping on signal %d: ending the program\n", signal);
      kill(pid, SIGTERM);
    }
  }
}

}  // namespace

int main() {
  // Before any thread starts: the servers' threads inherit the blocked signals.
  const sigset_t watched = block_watched_signals();
  const std::filesystem::path folder_pattern = std::filesystem::temp_directory_path() / "pelmora-demo-XXXXXX";
  std::string folder_name = folder_pattern.string();
  if (mkdtemp(folder_name.data()) == nullptr) {
    std::fprintf(stderr, "could not make a folder for the demo world\n");
    return 1;
  }
  const std::filesystem::path folder(folder_name);
  int code = 1;
  {
    kavra::test::write_demo_world_files(folder / "assets", folder / "data");

    kavra::test::DemoVillageServer game(k_open_for);
    const std::uint16_t game_port = game.port();
    kavra::test::DemoLogin accounts(game_port, game.village());
    kavra::test::FakeLoginServer login(
        [&accounts](const kavra::test::LoginRequestSeen& seen) { return accounts.answer(seen); }, k_open_for);
    std::printf("Demo servers on 127.0.0.1: login port %u, game port %u.\n%s", static_cast<unsigned>(login.port()),
                static_cast<unsigned>(game_port), kavra::test::k_demo_village_help);
    std::fflush(stdout);

    const std::optional<pid_t> program =
        start_program(KAVRA_DEMO_PROGRAM, {{"PELMORA_LOGIN_HOST", "127.0.0.1"},
                                           {"PELMORA_LOGIN_PORT", std::to_string(login.port())},
                                           {"KAVRA_ASSETS_DIR", (folder / "assets").string()},
                                           {"PELMORA_DATA_DIR", (folder / "data").string()}});
    if (program) {
      code = wait_for_program(*program, watched);
    } else {
      std::fprintf(stderr, "could not start %s\n", KAVRA_DEMO_PROGRAM);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return code;
}
