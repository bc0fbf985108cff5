#include "update/check.hpp"

#include <gtest/gtest.h>

#include "core/log.hpp"
#include "tests/update/update_env.hpp"

namespace kavra::update {
namespace {

using testing::UpdateEnv;

class UpdateCheck : public ::testing::Test {
 protected:
  std::string fetch_error(const std::string& url) {
    const HttpAgent agent(agent_settings(env_.services()));
    std::expected<UpdateManifest, std::string> m = fetch_update_manifest(agent, url, env_.key.public_key());
    return m ? std::string("(fetched)") : m.error();
  }

  UpdateEnv env_;
};

TEST_F(UpdateCheck, ANewerReleaseAsksAndTheSameOneIsUpToDate) {
  struct Case {
    const char* version;
    bool available;
    const char* line;
  };
  for (const Case& c : {Case{"0.9.6", true, "client 0.9.5 is outdated (latest 0.9.6), asking"},
                        Case{"0.9.5", false, "client 0.9.5 is up to date (latest 0.9.5)"}}) {
    const std::string url = env_.publish(test::manifest_text(c.version, "setup.exe", "installer"));
    log::CaptureLog log;
    SharedStatus status;
    run_update_check(url, status, env_.services());
    std::optional<UpdateStatus> now = status.copy();
    ASSERT_TRUE(now);
    if (c.available) {
      ASSERT_TRUE(std::holds_alternative<status::Available>(*now));
      EXPECT_EQ(std::get<status::Available>(*now).manifest.version, c.version);
    } else {
      EXPECT_TRUE(std::holds_alternative<status::UpToDate>(*now));
    }
    const std::vector<log::Record> records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, log::Level::Info);
    EXPECT_EQ(records[0].target, "kavra_app::updater");
    EXPECT_EQ(records[0].message, c.line);
  }
}

TEST_F(UpdateCheck, AFailedCheckIsSkippedQuietlyWithinItsDeadline) {
  const std::string manifest = test::manifest_text("0.9.6", "setup.exe", "installer");
  env_.publish(manifest);
  test::HttpReply trickle = test::HttpReply::ok(manifest);
  trickle.trickle = std::chrono::milliseconds(50);
  env_.server.route("/slow/manifest.txt", trickle);
  UpdateServices services = env_.services();
  services.check_deadline = std::chrono::milliseconds(700);

  log::CaptureLog log;
  SharedStatus status;
  run_update_check(env_.server.url("/slow/manifest.txt"), status, services);
  EXPECT_TRUE(std::holds_alternative<status::UpToDate>(*status.copy()));
  ASSERT_EQ(log.records().size(), 1u);
  EXPECT_EQ(log.records()[0].level, log::Level::Warn);
  EXPECT_TRUE(log.records()[0].message.starts_with("update check skipped: ")) << log.records()[0].message;
}

TEST_F(UpdateCheck, TheSignatureIsCheckedBeforeAnythingIsParsed) {
  const std::string unparsable = "patch=not|six|fields\n";
  env_.server.route("/bad/manifest.txt", test::HttpReply::ok(unparsable));
  env_.server.route("/bad/manifest.txt.sig", test::HttpReply::ok(env_.key.signature_text("something else")));
  EXPECT_EQ(fetch_error(env_.server.url("/bad/manifest.txt")), "manifest signature does not match the release key");

  env_.server.route("/bad/manifest.txt.sig", test::HttpReply::ok(env_.key.signature_text(unparsable)));
  EXPECT_EQ(fetch_error(env_.server.url("/bad/manifest.txt")), "patch line needs 6 fields: not|six|fields");

  EXPECT_TRUE(fetch_error(env_.server.url("/none/manifest.txt")).find("404") != std::string::npos);
}

TEST_F(UpdateCheck, AManifestBeyondTheTextLimitIsCutBeforeTheSignatureCheck) {
  const std::string head = test::manifest_text("0.9.6", "setup.exe", "installer");
  const std::string padded = head + std::string(k_text_limit - head.size(), '#') + "\nmore comment\n";
  env_.server.route("/big/manifest.txt", test::HttpReply::ok(padded));
  env_.server.route("/big/manifest.txt.sig", test::HttpReply::ok(env_.key.signature_text(padded)));
  EXPECT_EQ(fetch_error(env_.server.url("/big/manifest.txt")), "manifest signature does not match the release key");

  env_.server.route("/big/manifest.txt.sig",
                    test::HttpReply::ok(env_.key.signature_text(std::string_view(padded).substr(0, k_text_limit))));
  EXPECT_EQ(fetch_error(env_.server.url("/big/manifest.txt")), "(fetched)");
}

}  // namespace
}  // namespace kavra::update
