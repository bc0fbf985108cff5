// `make demo`'s program (pelmora_demo) stopped as a player stops it, by Ctrl+C or a termination
// request, while its program plays in the village: the program it started ends, the demo exits with
// the signal's code, and the folder it wrote the village's files into is gone.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "client_run_fixture.hpp"
#include "display_session.hpp"
#include "run_program.hpp"
#include "tests/support/demo_login.hpp"

namespace kavra::e2e {
namespace {
// The unity build puts this file beside the other runs: its helpers keep a namespace of their own.
namespace demo_program {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path k_pelmora_demo = fs::path(KAVRA_BINARY_DIR) / "tests" / "pelmora_demo";

// The processes whose parent is `parent`, read from /proc.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (command) state ppid ...": the command may hold spaces, so read after its last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t ppid = 0;
    if (rest >> state >> ppid && ppid == parent) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

// The folders in `folder`.
std::vector<fs::path> folders_in(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_directory()) out.push_back(entry.path());
  }
  return out;
}

class DemoProgram : public ClientRunTest {
 protected:
  void SetUp() override {
    if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "needs Xvfb";
    display_.emplace();
    ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
  }

  std::optional<PrivateDisplay> display_;
};

TEST_F(DemoProgram, ctrl_c_or_a_termination_request_ends_the_program_and_removes_the_demos_folder) {
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
    const fs::path run = root_ / ("run-" + std::to_string(signal));
    const fs::path temporary = run / "tmp";
    fs::create_directories(temporary);
    // The demo's folder goes where TMPDIR says; the program it starts logs in by itself with the
    // demo's account and enters the village as Ana.
    ProgramOptions options = client_options();
    options.env["DISPLAY"] = display_->name();
    options.env["TMPDIR"] = temporary.string();
    options.env["PELMORA_LOG"] = "info";
    options.env["PELMORA_AUTOLOGIN_ACCOUNT"] = std::string(test::k_demo_account);
    options.env["PELMORA_AUTOLOGIN_PASSWORD"] = std::string(test::k_demo_password);
    options.env["PELMORA_AUTOLOGIN_NOSELECT"] = std::nullopt;
    const pid_t demo = spawn_program(k_pelmora_demo, options, run);
    ASSERT_GT(demo, 0) << "could not start " << k_pelmora_demo;
    const fs::path err = run / "stderr.txt";

    const bool entered = wait_for_text(err, "entered world: ", 120s);
    const std::vector<fs::path> made = folders_in(temporary);
    const std::vector<pid_t> program = children_of(demo);
    kill(demo, signal);
    // The demo ends the program and then itself; a demo still running after a minute has failed.
    int status = 0;
    const auto give_up = std::chrono::steady_clock::now() + 60s;
    bool ended = true;
    while (waitpid(demo, &status, WNOHANG) != demo) {
      if (std::chrono::steady_clock::now() > give_up) {
        ended = false;
        kill(demo, SIGKILL);
        waitpid(demo, &status, 0);
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    const std::string log = read_all(err);
    ASSERT_TRUE(entered) << log;
    ASSERT_EQ(made.size(), 1u) << "the demo's folder while it runs";
    EXPECT_EQ(made[0].filename().string().rfind("pelmora-demo-", 0), 0u) << made[0];
    ASSERT_EQ(program.size(), 1u) << "the program the demo started";

    ASSERT_TRUE(ended) << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_FALSE(fs::exists(made[0])) << made[0];
    EXPECT_TRUE(folders_in(temporary).empty());
    // The program was asked to end and has: it is no longer there, not even unreaped.
    EXPECT_NE(log.find("pelmora_demo: stopping on signal " + std::to_string(signal)), std::string::npos) << log;
    EXPECT_EQ(kill(program[0], 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

}  // namespace demo_program
}  // namespace
}  // namespace kavra::e2e
