// pelmora_demo
//
// Lets someone without a game server play: the fake login and game servers of the tests listen on
// loopback with a small generated world, and the program's test-key variant starts against them.
// Any account and password are accepted; the ones printed are those the tests use. The servers stop
// when the program ends, and the exit code is the program's.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/logged_in_world.hpp"

extern char** environ;

namespace {

using kavra::test::FakeCreature;
using kavra::test::FakeGameServer;
using kavra::test::FakeItem;
using kavra::test::FakeMap;

// The built-in demo assets' own map has its ground on floor 7 from (0, 0) to (9, 9): the server's
// world lies there too.
constexpr int k_side = 10;
constexpr auto k_open_for = std::chrono::hours(12);

// Grass over floor 7 from (0, 0) to (9, 9) with a scatter of stones (the demo assets' items 100
// and 101), the player in the middle. The same seed gives the same world every time.
FakeGameServer::Options generated_world() {
  FakeGameServer::Options options;
  options.start = {k_side / 2, k_side / 2, 7};
  options.lifetime = k_open_for;
  std::mt19937 random(60);
  FakeMap map;
  for (int x = 0; x < k_side; ++x) {
    for (int y = 0; y < k_side; ++y) {
      map.put({x, y, 7}, FakeItem{.id = 100, .count = std::nullopt});
      const bool near_start = std::abs(x - options.start.x) <= 1 && std::abs(y - options.start.y) <= 1;
      if (!near_start && random() % 6 == 0) map.put({x, y, 7}, FakeItem{.id = 101, .count = std::nullopt});
    }
  }
  map.put({options.start.x, options.start.y, 7}, FakeCreature{.id = options.player_id, .name = "Ana"});
  options.map = std::move(map);
  return options;
}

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
  FakeGameServer game(generated_world());
  const std::uint16_t game_port = game.port();
  kavra::test::FakeLoginServer login(
      [game_port](const kavra::test::LoginRequestSeen&) { return kavra::test::single_character_reply(game_port); },
      k_open_for);
  std::printf(
      "Demo servers on 127.0.0.1: login port %u, game port %u.\n"
      "Log in with the account ann@example.org and the password secret (any others work too),\n"
      "then choose the character Ana.\n",
      static_cast<unsigned>(login.port()), static_cast<unsigned>(game_port));
  std::fflush(stdout);
  return run_program(KAVRA_DEMO_PROGRAM,
                     {{"PELMORA_LOGIN_HOST", "127.0.0.1"}, {"PELMORA_LOGIN_PORT", std::to_string(login.port())}});
}
