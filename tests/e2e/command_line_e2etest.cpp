// The pelmora program's command line, exit codes and log destinations, run as a whole.

#include <filesystem>
#include <random>
#include <string_view>

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "tests/support/log_lines.hpp"

namespace kavra::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path k_pelmora = fs::path(KAVRA_BINARY_DIR) / "app" / "pelmora";
constexpr const char* k_no_url_line = "no update URL (client.cfg update= or PELMORA_UPDATE_URL)\n";
// Nothing listens on port 1: a real check fails at once, as the stand-in does.

// An error record of the kavra_app target saying that the update check failed, and why.
bool has_update_failure_record(std::string_view log) {
  for (const test::LogLine& r : test::log_records(log)) {
    if (r.level == "ERROR" && r.target == "kavra_app" && test::fills_between(r.message, "update check FAILED: ", "")) {
      return true;
    }
  }
  return false;
}
constexpr const char* k_unreachable_update = "https://127.0.0.1:1/manifest";

class CommandLine : public ::testing::Test {
 protected:
  CommandLine() {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("kavra-e2e-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "xdg");
  }
  ~CommandLine() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // A clean environment: no switches of the client, the per-user folder under the test's
  // folder, and no display so that a crash box could never wait for a click.
  ProgramOptions options(std::vector<std::string> args) const {
    ProgramOptions o;
    o.args = std::move(args);
    o.working_dir = root_ / "work";
    for (const char* name : {"PELMORA_UPDATE_URL", "PELMORA_LOG", "PELMORA_LOG_STYLE", "PELMORA_DATA_DIR",
                             "KAVRA_ASSETS_DIR", "KAVRA_LAYOUT_DIR", "DISPLAY", "WAYLAND_DISPLAY"}) {
      o.env[name] = std::nullopt;
    }
    o.env["XDG_DATA_HOME"] = (root_ / "xdg").string();
    // Should the program open its window, it ends itself after one automatic frame dump.
    o.env["KAVRA_AUTO_DUMP_SECS"] = "1";
    o.env["SDL_VIDEODRIVER"] = "offscreen";
    return o;
  }

  ProgramRun run(const ProgramOptions& o, const fs::path& exe = k_pelmora) const { return run_program(exe, o, root_); }

  // A copy of the program with a "data" folder beside it: an installed client.
  fs::path install(std::string_view client_cfg) const {
    fs::path bin = root_ / "installed";
    fs::create_directories(bin / "data");
    fs::copy_file(k_pelmora, bin / "pelmora");
    std::ofstream(bin / "data" / "client.cfg", std::ios::binary) << client_cfg;
    return bin / "pelmora";
  }

  fs::path user_dir() const { return root_ / "xdg" / "Pelmora Zoruvi"; }

  fs::path root_;
};

TEST_F(CommandLine, check_update_without_an_address_prints_one_line_and_exits_2) {
  ProgramRun r = run(options({"--check-update"}));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, k_no_url_line);
  EXPECT_EQ(r.out, "");
}

TEST_F(CommandLine, apply_staged_as_the_last_argument_applies_nothing) {
  ProgramOptions o = options({"--check-update", "--apply-staged"});
  o.env["PELMORA_LOG"] = "trace";
  ProgramRun r = run(o);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, k_no_url_line);
}

TEST_F(CommandLine, a_staged_folder_is_handed_on_before_the_check_mode_runs) {
  ProgramOptions o = options({"--check-update", "--apply-staged", (root_ / "staged").string()});
  o.env["PELMORA_LOG"] = "trace";
  ProgramRun r = run(o);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find("kavra_app::updater]"), std::string::npos) << r.err;
  EXPECT_TRUE(r.err.ends_with(k_no_url_line)) << r.err;
}

TEST_F(CommandLine, a_plain_http_update_address_counts_as_none) {
  ProgramOptions o = options({"--check-update"});
  o.env["PELMORA_UPDATE_URL"] = "http://127.0.0.1:1/manifest";
  ProgramRun r = run(o);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, k_no_url_line);
}

TEST_F(CommandLine, a_failed_check_reports_on_stderr_and_exits_1) {
  ProgramOptions o = options({"--check-update"});
  o.env["PELMORA_UPDATE_URL"] = k_unreachable_update;
  ProgramRun r = run(o);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  // Not installed: the log itself goes to standard error too, at error level.
  EXPECT_TRUE(has_update_failure_record(r.err)) << r.err;
  // Then the same text as the last line of its own.
  const std::vector<std::string_view> lines = test::text_lines(r.err);
  ASSERT_GE(lines.size(), 2u) << r.err;
  EXPECT_TRUE(r.err.ends_with("\n")) << r.err;
  EXPECT_TRUE(test::fills_between(lines.back(), "update check FAILED: ", "")) << r.err;
  EXPECT_FALSE(fs::exists(user_dir() / "client.log"));
}

TEST_F(CommandLine, a_flag_in_other_letter_case_is_not_recognised) {
  ProgramRun r = run(options({"--Check-Update"}));
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err.find("no update URL"), std::string::npos) << r.err;
}

TEST_F(CommandLine, installed_client_reads_client_cfg_and_logs_to_client_log_without_colour) {
  fs::path exe = install("# shipped with the client\r\nupdate = https://127.0.0.1:1/manifest\r\n");
  fs::create_directories(user_dir());
  std::ofstream(user_dir() / "client.log") << "a record of an earlier run\n";
  ProgramOptions o = options({"--check-update"});
  o.env["PELMORA_LOG_STYLE"] = "always";
  ProgramRun r = run(o, exe);

  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_TRUE(r.err.starts_with("update check FAILED: ")) << r.err;
  std::string log = read_all(user_dir() / "client.log");
  EXPECT_TRUE(has_update_failure_record(log)) << log;
  EXPECT_EQ(log.find("earlier run"), std::string::npos) << log;
  EXPECT_EQ(log.find('\x1b'), std::string::npos) << log;
  // Every line is a record or a continuation line of one.
  for (std::string_view line : test::text_lines(log)) {
    EXPECT_TRUE(test::parse_log_line(line) || line.starts_with("    ")) << line;
  }
}

TEST_F(CommandLine, installed_client_without_address_still_exits_2_and_logs_nothing_for_it) {
  fs::path exe = install("update=\n");
  ProgramRun r = run(options({"--check-update"}), exe);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, k_no_url_line);
  ASSERT_TRUE(fs::exists(user_dir() / "client.log"));
  EXPECT_EQ(read_all(user_dir() / "client.log"), "");
}

}  // namespace
}  // namespace kavra::e2e
