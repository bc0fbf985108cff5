#include "update/installer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/log.hpp"
#include "tests/update/update_env.hpp"
#include "tests/update/wait.hpp"
#include "update/updater.hpp"

namespace kavra::update {
namespace {

namespace fs = std::filesystem;
using testing::UpdateEnv;
using testing::wait_until;

const std::string k_installer(300000, 'i');

class Installer : public ::testing::Test {
 protected:
  Installer() {
    const std::string text = test::manifest_text("0.9.6", "setup.exe", k_installer);
    url_ = env_.publish(text, "setup.exe", k_installer);
    manifest_ = *parse_manifest(text);
  }

  UpdaterHandle handle(UpdateStatus start) {
    UpdaterHandle h{url_, std::make_shared<SharedStatus>(), std::make_shared<UpdateServices>(env_.services())};
    h.status->set(std::move(start));
    return h;
  }

  template <class State>
  static bool holds(const UpdaterHandle& h) {
    std::optional<UpdateStatus> now = h.status->copy();
    return now && std::holds_alternative<State>(*now);
  }

  UpdateEnv env_;
  std::string url_;
  UpdateManifest manifest_;
};

TEST_F(Installer, LandsVerifiedInAPrivateFolderAndIsStartedSilently) {
  SharedStatus status;
  run_update_download(url_, manifest_, status, *handle(status::Available{manifest_}).services);
  ASSERT_EQ(env_.launches.size(), 1u);
  const fs::path installer = env_.launches[0].exe;
  EXPECT_EQ(installer.filename(), "setup.exe");
  EXPECT_EQ(installer.parent_path().parent_path(), env_.temp());
  EXPECT_EQ(UpdateEnv::read(installer), k_installer);
  struct stat folder {};
  ASSERT_EQ(::stat(installer.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  EXPECT_EQ(env_.launches[0].args,
            (std::vector<std::string>{"/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS", "/SP-"}));
  EXPECT_EQ(env_.ended, 1);
  EXPECT_TRUE(std::holds_alternative<status::Installing>(*status.copy()));
}

TEST_F(Installer, DamagedOrInterruptedDownloadsFailAndLeaveNoFile) {
  test::HttpReply cut = test::HttpReply::ok(k_installer.substr(0, 1000));
  cut.announced_length = k_installer.size();
  struct Case {
    test::HttpReply reply;
    std::string message;
  };
  for (const Case& c :
       {Case{test::HttpReply::ok(k_installer + "x"), "The downloaded file is damaged. Try again."},
        Case{test::HttpReply::ok(std::string(k_installer.size(), 'j')), "The downloaded file is damaged. Try again."},
        Case{cut, "Download interrupted: "}}) {
    env_.server.route("/rel/setup.exe", c.reply);
    SharedStatus status;
    log::CaptureLog log;
    run_update_download(url_, manifest_, status, env_.services());
    const std::optional<UpdateStatus> now = status.copy();
    ASSERT_TRUE(std::holds_alternative<status::Failed>(*now));
    EXPECT_EQ(std::get<status::Failed>(*now).version, "0.9.6");
    EXPECT_TRUE(std::get<status::Failed>(*now).message.starts_with(c.message))
        << std::get<status::Failed>(*now).message;
    EXPECT_TRUE(log.contains("update download failed: " + c.message));
    EXPECT_TRUE(fs::is_empty(env_.temp()));
    EXPECT_TRUE(env_.launches.empty());
  }
}

TEST_F(Installer, AnInstallerThatCannotStartFails) {
  env_.launch_error = "Permission denied";
  SharedStatus status;
  log::CaptureLog log;
  run_update_download(url_, manifest_, status, env_.services());
  const std::optional<UpdateStatus> now = status.copy();
  ASSERT_TRUE(std::holds_alternative<status::Failed>(*now));
  EXPECT_EQ(std::get<status::Failed>(*now).message, "Could not start the installer: Permission denied");
  EXPECT_TRUE(log.contains("could not start the installer "));
  EXPECT_EQ(env_.ended, 0);
  EXPECT_TRUE(fs::is_empty(env_.temp()));
}

TEST_F(Installer, TwoDownloadRequestsStartOneThread) {
  test::HttpReply slow = test::HttpReply::ok(std::string(200, 'x'));
  slow.trickle = std::chrono::milliseconds(2);
  env_.server.route("/rel/setup.exe", slow);
  UpdaterHandle h = handle(status::Needed{manifest_});
  spawn_update_download(h);
  spawn_update_download(h);
  ASSERT_TRUE(wait_until([&] { return holds<status::Failed>(h); }));
  std::size_t fetches = 0;
  for (const std::string& path : env_.server.requests()) fetches += path == "/rel/setup.exe";
  EXPECT_EQ(fetches, 1u);
}

TEST_F(Installer, PlayerAnswersMoveTheStatusOnlyFromTheirOwnStates) {
  UpdaterHandle h = handle(status::Available{manifest_});
  retry_update_check(h);
  EXPECT_TRUE(holds<status::Available>(h));
  decline_update(h);
  ASSERT_TRUE(holds<status::Needed>(h));
  EXPECT_EQ(std::get<status::Needed>(*h.status->copy()).manifest, manifest_);
  decline_update(h);
  EXPECT_TRUE(holds<status::Needed>(h));

  // A retry starts a new check; a stalled server keeps it in Checking until it gives up.
  test::HttpReply stall = test::HttpReply::ok("");
  stall.stall = true;
  stall.announced_length = 10;
  env_.server.route("/rel/manifest.txt", stall);
  auto services = std::make_shared<UpdateServices>(env_.services());
  services->stall_limit = std::chrono::milliseconds(1000);
  h.services = services;
  h.status->set(status::Failed{"0.9.6", "The downloaded file is damaged. Try again."});
  retry_update_check(h);
  EXPECT_TRUE(holds<status::Checking>(h));
  EXPECT_TRUE(wait_until([&] { return holds<status::UpToDate>(h); }));
}

TEST_F(Installer, AThreadThatDiesLeavesTheStatusBrokenAndTheActionsInert) {
  auto services = std::make_shared<UpdateServices>(env_.services());
  services->temp_dir = []() -> fs::path { throw std::runtime_error("no temporary folder"); };
  UpdaterHandle h = handle(status::Available{manifest_});
  h.services = services;
  spawn_update_download(h);
  // A broken status shows nothing to its readers.
  ASSERT_TRUE(wait_until([&] { return !h.status->copy(); }));
  decline_update(h);
  retry_update_check(h);
  spawn_update_download(h);
  EXPECT_EQ(h.status->copy(), std::nullopt);
}

}  // namespace
}  // namespace kavra::update
