#pragma once
// A test that runs the client program in a fresh temporary root: its working folder, XDG data
// home and layout folder live there, and the switches that would change the run are removed from
// the environment. Each test adds the switches it is about.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "run_program.hpp"

namespace kavra::e2e {

class ClientRunTest : public ::testing::Test {
 protected:
  ClientRunTest() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("kavra-e2e-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "work");
    std::filesystem::create_directories(root_ / "xdg");
  }
  ~ClientRunTest() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  ProgramOptions client_options() const {
    ProgramOptions o;
    o.working_dir = root_ / "work";
    for (const char* name :
         {"PELMORA_UPDATE_URL", "PELMORA_LOG_STYLE", "PELMORA_DATA_DIR", "KAVRA_ASSETS_DIR", "PELMORA_WINDOW_MONITOR",
          "PELMORA_GPU_BACKEND", "KAVRA_AUTODUMP_MS", "KAVRA_AUTO_DUMP_SECS", "SDL_VIDEODRIVER", "PELMORA_MAP_PREVIEW",
          "PELMORA_MAP_PREVIEW_POS", "PELMORA_AUTOLOGIN_ACCOUNT", "PELMORA_AUTOLOGIN_PASSWORD"}) {
      o.env[name] = std::nullopt;
    }
    o.env["XDG_DATA_HOME"] = (root_ / "xdg").string();
    o.env["KAVRA_LAYOUT_DIR"] = (root_ / "layouts").string();
    return o;
  }

  // The files of the run's dump folder with the given prefix.
  std::vector<std::filesystem::path> dumps(const std::string& prefix) const {
    return frame_dumps(root_ / "work" / "frame-dumps", prefix);
  }

  std::filesystem::path root_;
};

}  // namespace kavra::e2e
