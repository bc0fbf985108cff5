#include "update/finish.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/log.hpp"
#include "platform/process.hpp"
#include "tests/update/update_env.hpp"
#include "tests/update/wait.hpp"
#include "update/updater.hpp"

namespace kavra::update {
namespace {

namespace fs = std::filesystem;
using testing::UpdateEnv;

class FinishPatch : public ::testing::Test {
 protected:
  void run(const std::vector<test::PatchFile>& files) {
    const std::string text = test::manifest_text("0.9.6", "setup.exe", "installer", files);
    const std::string url = env_.publish(text, "setup.exe", "installer", files);
    run_update_download(url, *parse_manifest(text), status_, env_.services());
  }
  fs::path staging() const { return env_.inst() / ".update-0.9.6"; }

  UpdateEnv env_;
  SharedStatus status_;
};

TEST_F(FinishPatch, SwapsTheExecutableAndRelaunchesItWithTheStagingFolder) {
  fs::permissions(env_.exe(), fs::perms(0751));
  run({{"Pelmora", "new client", ""}, {"data/Kavra.spr", "sprites", ""}});
  ASSERT_EQ(env_.launches.size(), 1u);
  EXPECT_EQ(env_.launches[0].exe, env_.exe());
  EXPECT_EQ(env_.launches[0].args, (std::vector<std::string>{"--apply-staged", staging().string()}));
  EXPECT_EQ(env_.ended, 1);
  EXPECT_EQ(UpdateEnv::read(env_.exe()), "new client");
  EXPECT_EQ(UpdateEnv::read(env_.inst() / "pelmora.old"), "old client");
  EXPECT_EQ(fs::status(env_.exe()).permissions(), fs::perms(0751));
  EXPECT_EQ(UpdateEnv::read(staging() / "data" / "Kavra.spr"), "sprites");
  EXPECT_TRUE(std::holds_alternative<status::Installing>(*status_.copy()));
}

TEST_F(FinishPatch, APatchThatLeavesTheExecutableRelaunchesTheSameOne) {
  run({{"pelmora", "old client", ""}, {"data/Kavra.spr", "sprites", ""}});
  ASSERT_EQ(env_.launches.size(), 1u);
  EXPECT_EQ(env_.launches[0].exe, env_.exe());
  EXPECT_EQ(UpdateEnv::read(env_.exe()), "old client");
  EXPECT_FALSE(fs::exists(env_.inst() / "pelmora.old"));
}

TEST_F(FinishPatch, AFailedSwapRollsBackAndFallsBackToTheInstaller) {
  // The staged executable has gone missing: the rename into place fails.
  log::CaptureLog log;
  const std::string text = test::manifest_text("0.9.6", "setup.exe", "installer", {{"pelmora", "new", ""}});
  env_.publish(text, "setup.exe", "installer", {{"pelmora", "new", ""}});
  StagedPatch staged{env_.exe(), env_.inst(), staging(), "pelmora", true};
  UpdateEnv::write(staging() / "data" / "Kavra.spr", "sprites");
  std::expected<void, std::string> r = finish_patch_update(staged, *parse_manifest(text), status_, env_.services());
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("could not move the new exe into place: ")) << r.error();
  EXPECT_EQ(UpdateEnv::read(env_.exe()), "old client");
  EXPECT_FALSE(fs::exists(env_.inst() / "pelmora.old"));
  EXPECT_FALSE(fs::exists(staging()));
  EXPECT_TRUE(env_.launches.empty());
}

TEST_F(FinishPatch, AFailedRelaunchFallsBackToTheInstaller) {
  env_.launch_error = "No such file or directory";
  log::CaptureLog log;
  run({{"pelmora", "new client", ""}});
  EXPECT_TRUE(log.contains(
      "patch update not possible (could not start the updated client: No such file or directory), falling back "
      "to the installer"));
  ASSERT_EQ(env_.launches.size(), 2u);
  EXPECT_EQ(env_.launches[1].exe.filename(), "setup.exe");
  const std::optional<UpdateStatus> now = status_.copy();
  ASSERT_TRUE(std::holds_alternative<status::Failed>(*now));
  EXPECT_EQ(std::get<status::Failed>(*now).message, "Could not start the installer: No such file or directory");
}

TEST(InstallerStart, TheInstallerReceivesExactlyItsArgumentsWithoutAShell) {
  UpdateEnv env;
  const fs::path dir = env.root / "a folder with spaces";
  fs::create_directories(dir);
  const fs::path record = dir / "arguments.txt";
  const fs::path script = dir / "setup.exe";
  UpdateEnv::write(script, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.string() +
                               ".part\"\nmv \"" + record.string() + ".part\" \"" + record.string() + "\"\n");
  fs::permissions(script, fs::perms(0700));
  UpdateServices services = env.services();
  services.launch = [](const fs::path& exe, const std::vector<std::string>& args) -> std::expected<void, std::string> {
    std::expected<int, std::string> pid = platform::spawn_process(exe, args);
    if (!pid) return std::unexpected(pid.error());
    return {};
  };
  UpdateManifest manifest;
  manifest.version = "0.9.6";
  SharedStatus status;
  start_installer(script, manifest, status, services);
  ASSERT_TRUE(testing::wait_until([&] { return fs::exists(record); }));
  EXPECT_EQ(UpdateEnv::read(record),
            script.string() + "\n/SILENT\n/SUPPRESSMSGBOXES\n/NORESTART\n/CLOSEAPPLICATIONS\n/SP-\n");
  EXPECT_EQ(env.ended, 1);

  // A program that cannot be started.
  log::CaptureLog log;
  start_installer(dir / "missing.exe", manifest, status, services);
  const std::optional<UpdateStatus> now = status.copy();
  ASSERT_TRUE(std::holds_alternative<status::Failed>(*now));
  EXPECT_TRUE(std::get<status::Failed>(*now).message.starts_with("Could not start the installer: "));
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, log::Level::Error);
  EXPECT_TRUE(
      log.records()[0].message.starts_with("could not start the installer " + (dir / "missing.exe").string() + ": "));
}

}  // namespace
}  // namespace kavra::update
