#include "update/patch.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "tests/update/update_env.hpp"
#include "update/updater.hpp"

namespace kavra::update {
namespace {

namespace fs = std::filesystem;
using testing::UpdateEnv;

class PatchRun : public ::testing::Test {
 protected:
  // Publishes a 0.9.6 release of the given files and an installer.
  UpdateManifest publish(const std::vector<test::PatchFile>& files) {
    const std::string text = test::manifest_text("0.9.6", "setup.exe", "installer bytes", files);
    url_ = env_.publish(text, "setup.exe", "installer bytes", files);
    return *parse_manifest(text);
  }

  std::expected<StagedPatch, std::string> stage(const UpdateManifest& m) {
    const HttpAgent agent(agent_settings(services_));
    return stage_patch_update(agent, url_, m, status_, services_);
  }

  fs::path staging() const { return env_.inst() / ".update-0.9.6"; }

  UpdateEnv env_;
  UpdateServices services_ = env_.services();
  SharedStatus status_;
  std::string url_;
};

TEST_F(PatchRun, StagesOnlyTheChangedFilesAndCountsTheirCompressedBytes) {
  const std::string sprites = "sprites of the new release";
  UpdateEnv::write(env_.inst() / "data" / "Kavra.spr", sprites);
  const std::string client(100000, 'c');
  const UpdateManifest m = publish({{"pelmora", client, ""}, {"data/Kavra.spr", sprites, ""}});

  log::CaptureLog log;
  std::expected<StagedPatch, std::string> staged = stage(m);
  ASSERT_TRUE(staged) << staged.error();
  const std::uint64_t gz = m.patches[0].gz_size;
  EXPECT_TRUE(log.contains("patch update: 1 of 2 files changed (" + std::to_string(gz) + " bytes compressed)"));
  EXPECT_EQ(UpdateEnv::read(staging() / "pelmora"), client);
  EXPECT_FALSE(fs::exists(staging() / "data"));
  EXPECT_TRUE(staged->exe_staged);
  EXPECT_EQ(staged->staging, staging());

  const std::optional<UpdateStatus> now = status_.copy();
  ASSERT_TRUE(std::holds_alternative<status::Downloading>(*now));
  const auto& progress = std::get<status::Downloading>(*now);
  EXPECT_EQ(progress.total, gz);
  EXPECT_EQ(progress.done, gz);
  EXPECT_EQ(progress.version, "0.9.6");
  // The compressed copies lived in a private folder of their own, now gone.
  EXPECT_TRUE(fs::is_empty(env_.temp()));
}

TEST_F(PatchRun, BrokenOrMisdescribedFilesEndTheAttemptAndRemoveTheStaging) {
  const std::string client = "new client bytes";
  struct Case {
    const char* name;
    std::function<void(UpdateManifest&)> spoil;
    std::string reason;
  };
  for (const Case& c : {
           Case{"a body one byte longer",
                [&](UpdateManifest&) {
                  env_.server.route("/rel/pelmora.gz", test::HttpReply::ok(test::gzip_bytes(client) + "x"));
                },
                "pelmora: the downloaded file is damaged"},
           Case{"a file that inflates past its size", [](UpdateManifest& m) { m.patches[0].size -= 1; },
                "pelmora: the inflated file does not match the manifest"},
           Case{"a missing compressed file",
                [&](UpdateManifest&) { env_.server.route("/rel/pelmora.gz", test::HttpReply::redirect("/gone")); },
                "pelmora: download failed: "},
       }) {
    UpdateManifest m = publish({{"pelmora", client, ""}});
    c.spoil(m);
    std::expected<StagedPatch, std::string> staged = stage(m);
    ASSERT_FALSE(staged) << c.name;
    EXPECT_TRUE(staged.error().starts_with(c.reason)) << c.name << ": " << staged.error();
    EXPECT_FALSE(fs::exists(staging())) << c.name;
    EXPECT_TRUE(fs::is_empty(env_.temp())) << c.name;
  }
}

TEST_F(PatchRun, TheExecutableMustBeAmongThePatchedFiles) {
  struct Case {
    std::vector<test::PatchFile> files;
    std::string reason;
  };
  UpdateEnv::write(env_.inst() / "data" / "a", "same");
  for (const Case& c : {Case{{{"data/a", "changed", ""}}, "pelmora is not a file this manifest patches"},
                        Case{{{"bin/pelmora", "x", ""}}, "pelmora is not a file this manifest patches"},
                        Case{{{"pelmora", "old client", ""}, {"data/a", "same", ""}},
                             "every installed file already matches the new version"}}) {
    std::expected<StagedPatch, std::string> staged = stage(publish(c.files));
    ASSERT_FALSE(staged);
    EXPECT_EQ(staged.error(), c.reason);
  }
}

TEST_F(PatchRun, StagedNamesNeverMeetTheCompressedCopies) {
  const UpdateManifest m = publish({{"pelmora", "client", ""},
                                    {"d/x.part.gz", "already compressed name", "d/x.part.gz.gz"},
                                    {"d/x.bin", "binary", ""}});
  std::expected<StagedPatch, std::string> staged = stage(m);
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(UpdateEnv::read(staging() / "d" / "x.part.gz"), "already compressed name");
  EXPECT_EQ(UpdateEnv::read(staging() / "d" / "x.bin"), "binary");
}

TEST_F(PatchRun, LinksPlantedInTheStagingFolderAreNeverWrittenThrough) {
  const fs::path victim = env_.root / "victim";
  UpdateEnv::write(victim, "keep me");
  fs::create_directories(staging() / "d");
  fs::create_symlink(victim, staging() / "pelmora");
  fs::create_symlink(victim, staging() / "d" / "x.bin");
  const fs::path outside = env_.root / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, staging() / "data");

  std::expected<StagedPatch, std::string> staged =
      stage(publish({{"pelmora", "client", ""}, {"d/x.bin", "binary", ""}, {"data/f", "file", ""}}));
  ASSERT_TRUE(staged) << staged.error();
  EXPECT_EQ(UpdateEnv::read(victim), "keep me");
  EXPECT_TRUE(fs::is_empty(outside));
  EXPECT_FALSE(fs::is_symlink(staging() / "pelmora"));
  EXPECT_EQ(UpdateEnv::read(staging() / "data" / "f"), "file");
}

TEST_F(PatchRun, AFailedPatchFallsBackToTheInstaller) {
  UpdateManifest m = publish({{"pelmora", "client", ""}});
  env_.server.route("/rel/pelmora.gz", test::HttpReply::ok("not gzip at all"));
  log::CaptureLog log;
  run_update_download(url_, m, status_, services_);
  std::vector<std::string> lines;
  for (const log::Record& r : log.records()) lines.push_back(r.message);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "updating client 0.9.5 -> 0.9.6");
  EXPECT_EQ(lines[1],
            "patch update: 1 of 1 files changed (" + std::to_string(m.patches[0].gz_size) + " bytes compressed)");
  EXPECT_EQ(lines[2],
            "patch update not possible (pelmora: the downloaded file is damaged), falling back to the installer");
  ASSERT_EQ(env_.launches.size(), 1u);
  EXPECT_EQ(env_.launches[0].exe.filename(), "setup.exe");
  EXPECT_FALSE(fs::exists(staging()));
}

}  // namespace
}  // namespace kavra::update
