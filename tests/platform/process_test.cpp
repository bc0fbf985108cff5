#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kavra::platform {
namespace {

namespace fs = std::filesystem;

int wait_exit_code(int pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SpawnProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavra-spawn-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// touch creates one file per argument, named exactly as the argument arrived, so
// the folder afterwards shows what the program received. Had a shell read the
// arguments, the quotes would be gone, "a;b" and "$(...)" would have run commands
// and "*" would have expanded.
TEST_F(SpawnProcess, ArgumentsArriveUnchangedWithoutAShell) {
  const std::vector<std::string> names = {
      "two words",
      "double \"quoted\"",
      "single 'quoted'",
      "a;touch ran-by-shell",
      "$(touch ran-by-shell)",
      "`touch ran-by-shell`",
      "*",
      "back\\slash",
      "-dash",
  };
  std::vector<std::string> args = {"--"};
  for (const auto& name : names) args.push_back((dir_ / name).string());

  const auto pid = spawn_process("/usr/bin/touch", args);
  ASSERT_TRUE(pid) << pid.error();
  ASSERT_EQ(wait_exit_code(*pid), 0);

  std::vector<std::string> created;
  for (const auto& entry : fs::directory_iterator(dir_)) created.push_back(entry.path().filename().string());
  std::sort(created.begin(), created.end());
  std::vector<std::string> expected = names;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(created, expected);
  EXPECT_FALSE(fs::exists(dir_ / "ran-by-shell"));
}

TEST_F(SpawnProcess, ExitCodeAndMissingProgram) {
  const auto ok = spawn_process("/bin/false", {});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(wait_exit_code(*ok), 1);

  const auto missing = spawn_process(dir_ / "no such program", {"x"});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("no such program"), std::string::npos) << missing.error();
}

TEST_F(SpawnProcess, ProgramIsNotLookedUpOnThePath) {
  // A bare name is a path relative to the working folder, never a search of $PATH.
  const auto result = spawn_process("touch", {(dir_ / "x").string()});
  if (result) wait_exit_code(*result);
  EXPECT_FALSE(result && fs::exists(dir_ / "x"));
}

}  // namespace
}  // namespace kavra::platform
