/*
 * Checks that the auto-login password can be taken once and leaves no copy in the process
 * environment. seize moves it out of the environment, take hands it over and empties the store,
 * and discard drops it unread. The first test starts this same program again as a child, because
 * the block the kernel shows is fixed at process start. The second test covers values set while
 * the program runs.
 */
#include "app/shell/auto_login_secret.hpp"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/scoped_env.hpp"

extern char** environ;

namespace kavra::app {
namespace {

// Its presence tells the test that it is running as the child; without it the child would start a
// child of its own.
constexpr const char* k_probe_var = "KAVRA_ENVIRON_PROBE";
constexpr const char* k_secret = "correct-horse-battery-staple";

// The kernel separates the entries with NUL bytes, so the file is read whole as binary and
// searched as one string, not line by line.
std::string own_environment_block() {
  std::ifstream file("/proc/self/environ", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The environment block the kernel shows is the one the process started with; a variable set with
// setenv never appears there. So the check runs in a child started with the password in its
// environment: this same test, which in the child takes the probe branch.
TEST(AutoLoginSecret, the_password_is_wiped_from_the_environment_block_it_started_in) {
  if (std::getenv(k_probe_var) != nullptr) {
    // Without this check the search after the wipe would also succeed if the password had never
    // been there.
    ASSERT_NE(own_environment_block().find(k_secret), std::string::npos) << "the probe needs the secret to start with";
    seize_auto_login_password();
    EXPECT_EQ(own_environment_block().find(k_secret), std::string::npos);
    EXPECT_EQ(std::getenv(k_auto_login_password_var), nullptr);
    EXPECT_EQ(take_auto_login_password(), k_secret);
    EXPECT_EQ(take_auto_login_password(), std::nullopt);
    return;
  }

  std::vector<std::string> env_strings = {std::string(k_auto_login_password_var) + "=" + k_secret,
                                          std::string(k_probe_var) + "=1"};
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // An inherited password entry is left out, since two entries of one name would leave it
    // unclear which one the child sees.
    if (!entry.starts_with(std::string(k_auto_login_password_var) + "=")) env_strings.push_back(entry);
  }
  // These pointers lead into env_strings, which must not change from here until the child has been
  // started. posix_spawn expects a null pointer at the end.
  std::vector<char*> envp;
  for (std::string& s : env_strings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = "/proc/self/exe";
  // Must match this test's own name; the filter keeps the child from running the other tests.
  std::string filter = "--gtest_filter=AutoLoginSecret.the_password_is_wiped_from_the_environment_block_it_started_in";
  char* argv[] = {exe.data(), filter.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(::posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit code to compare.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child found the password in its environment block";
}

TEST(AutoLoginSecret, a_password_set_later_is_taken_once_and_a_discarded_one_is_gone) {
  testing::ScopedEnv env;
  env.set(k_auto_login_password_var, "late");
  // Works without an earlier seize: take fetches a value that is still in the environment, and
  // removes it there too.
  EXPECT_EQ(take_auto_login_password(), "late");
  EXPECT_EQ(std::getenv(k_auto_login_password_var), nullptr);
  EXPECT_EQ(take_auto_login_password(), std::nullopt);

  env.set(k_auto_login_password_var, "unused");
  seize_auto_login_password();
  discard_auto_login_password();
  EXPECT_EQ(take_auto_login_password(), std::nullopt);

  // A lone 0xFF byte is not valid UTF-8, and such a value counts as no password.
  env.set(k_auto_login_password_var, "\xFF");
  EXPECT_EQ(take_auto_login_password(), std::nullopt);
}

}  // namespace
}  // namespace kavra::app
