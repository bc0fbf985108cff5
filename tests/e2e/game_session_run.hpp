#pragma once
// A run of the program that trusts the tests' server key, logged in against the fake login and
// game servers on a private display: the character "Ana" is chosen automatically and enters a
// 10 × 10 grass world at (5, 5, 7). The test sends server messages, types through the fake keyboard
// and asks for frame dumps, each step waiting for what the program logs.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/support/fake_bytes.hpp"
#include "tests/support/fake_game_server.hpp"
#include "tests/support/fake_login_server.hpp"
#include "tests/support/logged_in_world.hpp"

namespace kavra::e2e {

inline const std::filesystem::path k_pelmora_test_key =
    std::filesystem::path(KAVRA_BINARY_DIR) / "app" / "pelmora_test_key";

// Grass (item 100 of the demo assets) on floor 7 from (0, 0) to (9, 9), the player on (5, 5).
inline test::FakeGameServer::Options demo_world() { return test::demo_world_options(); }

inline std::size_t occurrences(const std::filesystem::path& file, std::string_view text) {
  const std::string all = read_all(file);
  std::size_t n = 0;
  for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
  return n;
}

// Waits up to 30 s for the file to hold `text` at least `n` times.
inline bool wait_for_count(const std::filesystem::path& file, std::string_view text, std::size_t n) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (occurrences(file, text) < n) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

class GameSessionRun : public ClientRunTest {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
    display_.emplace();
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
    keyboard_.emplace(display_->name());
    if (!keyboard_->ready()) GTEST_SKIP() << "no X test extension";
  }

  // Starts the servers: the login server offers "Ana" on the game server holding `world`.
  void start_servers(test::FakeGameServer::Options world = demo_world()) {
    game_.emplace(std::move(world));
    const auto port = game_->port();
    // The program may take a while to start on a busy machine: the login server waits for it.
    login_.emplace([port](const test::LoginRequestSeen&) { return test::single_character_reply(port); },
                   std::chrono::minutes(10));
  }

  // The program's switches for the run: this display, the login server, automatic log-in and choice.
  ProgramOptions session_options(std::string_view log_level = "info") const {
    ProgramOptions o = client_options();
    o.env["DISPLAY"] = display_->name();
    o.env["PELMORA_LOG"] = std::string(log_level);
    for (auto& [name, value] : test::automatic_login_env(login_->port())) o.env[name] = value;
    return o;
  }

  // Runs the program while `script` acts on it; the script's end ends the program.
  template <class Script>
  std::string run_session(const ProgramOptions& options, Script&& script) {
    return run_while(k_pelmora_test_key, options, root_, std::forward<Script>(script));
  }

  std::filesystem::path err_path() const { return root_ / "stderr.txt"; }

  // F10 held until a further frame dump's log line comes, then waits until the pictures of every
  // logged dump exist: a frame has run since the call. The key is held because a frame in which the
  // toolkit holds the keyboard takes no dump; every frame that still sees it down dumps again (a
  // busy machine can keep the release from the program for a frame or more), so the dumps are
  // counted anew each time and never assumed one a call. The picture files are written after the
  // line, so a following server message waits for them.
  bool next_dump() {
    const std::size_t before = occurrences(err_path(), "frame dump ");
    keyboard_->key("F10", true);
    const bool logged_one = wait_for_count(err_path(), "frame dump ", before + 1);
    keyboard_->key("F10", false);
    if (!logged_one) return false;
    const std::size_t logged = occurrences(err_path(), "frame dump ");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dumps("world").size() < logged || dumps("screen").size() < logged) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  std::optional<PrivateDisplay> display_;
  std::optional<FakeKeyboard> keyboard_;
  std::optional<test::FakeGameServer> game_;
  std::optional<test::FakeLoginServer> login_;
};

}  // namespace kavra::e2e
