/*
 * Checks where user data goes and where the running program lies, by steering XDG_DATA_HOME and
 * HOME and reading back the paths. Both variables are set in each data folder test, since a value
 * from the surrounding session would change the answer.
 */
#include "platform/paths.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/env_guard.hpp"

namespace kavra::platform {
namespace {

TEST(UserDataDir, PrefersAnAbsoluteXdgDataHome) {
  testing::EnvGuard env;
  env.set("XDG_DATA_HOME", "/srv/data");
  env.set("HOME", "/home/ana");
  EXPECT_EQ(user_data_dir(), std::filesystem::path("/srv/data/Pelmora Zoruvi"));
}

TEST(UserDataDir, FallsBackToLocalShareUnderHome) {
  testing::EnvGuard env;
  env.set("HOME", "/home/ana");
  // An empty value and a relative one count as if the variable were not set.
  for (const char* xdg : {"", "relative/data"}) {
    env.set("XDG_DATA_HOME", xdg);
    EXPECT_EQ(user_data_dir(), std::filesystem::path("/home/ana/.local/share/Pelmora Zoruvi")) << xdg;
  }
  env.set("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(user_data_dir(), std::filesystem::path("/home/ana/.local/share/Pelmora Zoruvi"));
}

TEST(UserDataDir, WithoutHomeAsksThePasswordDatabase) {
  testing::EnvGuard env;
  env.set("XDG_DATA_HOME", std::nullopt);
  env.set("HOME", std::nullopt);
  const auto dir = user_data_dir();
  // An account may have no entry to find, so an empty result passes too.
  if (dir) {
    EXPECT_TRUE(dir->is_absolute());
    EXPECT_EQ(dir->filename(), "Pelmora Zoruvi");
  }
}

TEST(ExecutableDir, IsTheFolderOfTheRunningProgram) {
  const std::filesystem::path dir = executable_dir();
  EXPECT_TRUE(dir.is_absolute());
  EXPECT_TRUE(std::filesystem::exists(dir / "test_platform")) << dir;
}

}  // namespace
}  // namespace kavra::platform
