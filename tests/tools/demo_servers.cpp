// pelmora_demo
//
// Lets someone without a game server play: the fake login and game servers of the tests listen on
// loopback with the demo village (tests/support/demo_world), whose pictures and map are written
// into a fresh folder for the program, and the program's test-key variant starts against them.
// While a character is in the world the village lives: a rat wanders the road, a wolf comes and
// goes, the shopkeeper calls out, answers a greeting with her shop, and the chest in the house
// opens when used. Any account and password are accepted; the ones printed are those the tests
// use. The servers stop when the program ends, and the exit code is the program's.

#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_world.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"

extern char** environ;

namespace {

using kavra::test::ByteVec;
using kavra::test::FakeGameServer;
namespace village = kavra::test::village;

constexpr auto k_open_for = std::chrono::hours(12);
constexpr auto k_beat = std::chrono::milliseconds(900);

bool contains(const ByteVec& request, std::string_view word) {
  const std::string text(request.begin(), request.end());
  return text.find(word) != std::string::npos;
}

// Plays the village's life while a character is in the world, and answers the requests a real
// server would: a greeting to the shopkeeper, the use of the chest, the logout.
void live(FakeGameServer& game, const std::atomic<bool>& done) {
  std::size_t session = 0;
  std::size_t answered = 0;
  bool in_world = false;
  kavra::test::DemoVillageLife life;
  while (!done) {
    std::this_thread::sleep_for(k_beat);
    if (game.connections() != session && game.login()) {
      session = game.connections();
      answered = game.requests().size();
      in_world = true;
      life = {};
      for (ByteVec& message : kavra::test::demo_village_arrival()) game.send(std::move(message));
    }
    if (!in_world) continue;
    const std::vector<ByteVec> requests = game.requests();
    for (; answered < requests.size(); ++answered) {
      const ByteVec& request = requests[answered];
      if (request.empty()) continue;
      if (request[0] == 0x14) {
        in_world = false;
        game.close_connection();
      } else if (request[0] == 0x96 && (contains(request, "hi") || contains(request, "trade"))) {
        game.send(kavra::test::WireBuilder()
                      .u8(0xAA)
                      .u32(3000 + static_cast<std::uint32_t>(answered))
                      .str("Lena")
                      .u8(1)
                      .pos(village::k_shopkeeper_at.x, village::k_shopkeeper_at.y, 7)
                      .str("Hello, Ana! Have a look at my goods.")
                      .take());
        game.send(kavra::test::demo_village_shop());
      } else if (request[0] == 0x82) {
        game.send(kavra::test::demo_village_chest());
      }
    }
    if (!in_world) continue;
    for (ByteVec& message : life.next()) game.send(std::move(message));
  }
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
  char folder_template[] = "/tmp/pelmora-demo-XXXXXX";
  if (mkdtemp(folder_template) == nullptr) {
    std::fprintf(stderr, "could not make a folder for the demo world\n");
    return 1;
  }
  const std::filesystem::path folder(folder_template);
  kavra::test::write_demo_world_files(folder / "assets", folder / "data");

  FakeGameServer::Options options = kavra::test::demo_village_options();
  options.lifetime = k_open_for;
  FakeGameServer game(std::move(options));
  const std::uint16_t game_port = game.port();
  kavra::test::FakeLoginServer login(
      [game_port](const kavra::test::LoginRequestSeen&) {
        return kavra::test::LoginAction::reply(kavra::test::demo_village_login_reply(game_port));
      },
      k_open_for);
  std::printf(
      "Demo servers on 127.0.0.1: login port %u, game port %u.\n"
      "Log in with the account ann@example.org and the password secret (any others work too),\n"
      "then choose the character Ana. Right-click Lena, the shopkeeper, to trade; use the chest\n"
      "in the house to open it.\n",
      static_cast<unsigned>(login.port()), static_cast<unsigned>(game_port));
  std::fflush(stdout);

  std::atomic<bool> done{false};
  std::thread village_life([&] { live(game, done); });
  const int code = run_program(KAVRA_DEMO_PROGRAM, {{"PELMORA_LOGIN_HOST", "127.0.0.1"},
                                                    {"PELMORA_LOGIN_PORT", std::to_string(login.port())},
                                                    {"KAVRA_ASSETS_DIR", (folder / "assets").string()},
                                                    {"PELMORA_DATA_DIR", (folder / "data").string()}});
  done = true;
  village_life.join();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return code;
}
