#pragma once
// A fresh temporary folder per test, with KAVRA_LAYOUT_DIR pointing at a not yet existing
// "layouts" folder inside it; both are undone afterwards.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/atomic_file.hpp"
#include "tests/platform/env_guard.hpp"

namespace kavra::app::testing {

class SettingsDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/kavra-settings-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    layouts_ = root_ / "layouts";
    env_.set("KAVRA_LAYOUT_DIR", layouts_.string());
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  // Writes a file in the layout folder, creating the folder.
  void put(const std::string& name, const std::string& contents) {
    std::filesystem::create_directories(layouts_);
    ASSERT_TRUE(core::write_file_atomic(layouts_ / name, contents));
  }
  std::string contents(const std::filesystem::path& path) const { return core::read_file(path).value_or("<missing>"); }
  std::string layout_file(const std::string& name) const { return contents(layouts_ / name); }

  std::filesystem::path root_;
  std::filesystem::path layouts_;
  platform::testing::EnvGuard env_;
};

}  // namespace kavra::app::testing
