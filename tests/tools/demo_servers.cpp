// pelmora_demo
//
// Lets someone without a game server play: the fake login server and the demo village's game
// server (tests/support/demo_village_server) listen on loopback, the village's pictures and map
// (tests/support/demo_world) are written into a fresh folder for the program, and the program's
// test-key variant starts against them. The account and password printed log in (the tests use
// them too); characters created join the list. The servers stop when the program ends, and the
// exit code is the program's.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/demo_login.hpp"
#include "tests/support/demo_village_server.hpp"
#include "tests/support/demo_world.hpp"
#include "tests/support/fake_login_server.hpp"

extern char** environ;

namespace {

constexpr auto k_open_for = std::chrono::hours(12);

int run_program(const char* program, const std::map<std::string, std::string>& extra) {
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
  pid_t pid = 0;
  if (posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data()) != 0) {
    std::fprintf(stderr, "could not start %s\n", program);
    return 1;
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

}  // namespace

int main() {
  char folder_template[] = "/tmp/pelmora-demo-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::fprintf(stderr, "could not make a folder for the demo world\n");
    return 1;
  }
  const std::filesystem::path folder(folder_template);
  kavra::test::write_demo_world_files(folder / "assets", folder / "data");

  kavra::test::DemoVillageServer game(k_open_for);
  const std::uint16_t game_port = game.port();
  kavra::test::DemoLogin accounts(game_port);
  kavra::test::FakeLoginServer login(
      [&accounts](const kavra::test::LoginRequestSeen& seen) { return accounts.answer(seen); }, k_open_for);
  std::printf("Demo servers on 127.0.0.1: login port %u, game port %u.\n%s", static_cast<unsigned>(login.port()),
              static_cast<unsigned>(game_port), kavra::test::k_demo_village_help);
  std::fflush(stdout);

  const int code = run_program(KAVRA_DEMO_PROGRAM, {{"PELMORA_LOGIN_HOST", "127.0.0.1"},
                                                    {"PELMORA_LOGIN_PORT", std::to_string(login.port())},
                                                    {"KAVRA_ASSETS_DIR", (folder / "assets").string()},
                                                    {"PELMORA_DATA_DIR", (folder / "data").string()}});
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return code;
}
