/*
 * Checks the start-up steps that run outside the game itself: reading the command line, the update
 * check mode and the slot for the updater handle. The check mode gets its update check as a
 * callback and its output streams as arguments, so the tests run it without a network and read
 * back what it printed. Its exit code tells the outcomes apart: 0 for success, 1 for a failed
 * check and 2 when no address is set.
 */
#include "app/shell/boot.hpp"

#include <cstdio>

#include <gtest/gtest.h>

#include "core/log.hpp"

namespace kavra::app {
namespace {

// --apply-staged takes whatever argument follows it, even one that looks like a flag: in
// "--apply-staged --check-update" the second word is the folder and still turns the check on. The
// first folder wins when the flag is repeated, and with nothing after it the flag has no effect.
// Bytes that are not UTF-8 pass through unchanged.
TEST(CommandLine, flags_are_whole_case_sensitive_arguments) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> staged;
    bool check;
  } cases[] = {
      {{"pelmora"}, std::nullopt, false},
      {{"pelmora", "--apply-staged"}, std::nullopt, false},
      {{"pelmora", "--apply-staged", "/opt/p/staged", "--check-update"}, "/opt/p/staged", true},
      {{"pelmora", "--check-update", "--apply-staged", "st"}, "st", true},
      {{"pelmora", "--apply-staged", "first", "--apply-staged", "second"}, "first", false},
      {{"pelmora", "--apply-staged", "--check-update"}, "--check-update", true},
      {{"pelmora", "--Check-Update"}, std::nullopt, false},
      {{"pelmora", "--check-update=yes", "--check-updates", "-check-update"}, std::nullopt, false},
      {{"pelmora", "--APPLY-STAGED", "x"}, std::nullopt, false},
      {{"pelmora", "--apply-staged", "caf\xe9"}, "caf\xe9", false},
  };
  for (const Case& c : cases) {
    CommandLine line = scan_command_line(c.args);
    EXPECT_EQ(line.staged_update_folder, c.staged) << c.args.back();
    EXPECT_EQ(line.check_update, c.check) << c.args.back();
  }
}

// Temporary files stand in for stdout and stderr, so each test can compare the exact bytes written
// to either one; both are closed with the object.
struct Streams {
  Streams() : out(std::tmpfile()), err(std::tmpfile()) {}
  ~Streams() {
    std::fclose(out);
    std::fclose(err);
  }
  static std::string text(std::FILE* f) {
    // The function under test leaves the position at the end of what it wrote. C also requires a
    // reposition between writing to a stream and reading from it.
    std::rewind(f);
    std::string s;
    int c;
    while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
    return s;
  }
  std::FILE* out;
  std::FILE* err;
};

TEST(CheckMode, without_an_update_address_only_one_line_on_stderr_and_code_2) {
  log::CaptureLog capture;
  Streams streams;
  // Shows that the callback is not run when there is no address to ask.
  bool checked = false;
  int code = run_check_mode(
      std::nullopt,
      [&](std::string_view) -> std::expected<std::string, std::string> {
        checked = true;
        return "x";
      },
      streams.out, streams.err);
  EXPECT_EQ(code, 2);
  EXPECT_FALSE(checked);
  EXPECT_EQ(Streams::text(streams.err), "no update URL (client.cfg update= or PELMORA_UPDATE_URL)\n");
  EXPECT_EQ(Streams::text(streams.out), "");
  // A missing address is a usage message for the terminal alone, unlike the two outcomes below,
  // which are logged as well.
  EXPECT_TRUE(capture.records().empty());
}

TEST(CheckMode, success_reports_on_stdout_and_the_log_with_code_0) {
  log::CaptureLog capture;
  Streams streams;
  std::string asked;
  int code = run_check_mode(
      "https://u.example/m",
      [&](std::string_view url) -> std::expected<std::string, std::string> {
        // The view is copied into a string because it need not outlive the call.
        asked = url;
        return "manifest signed by the release key; up to date";
      },
      streams.out, streams.err);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(asked, "https://u.example/m");
  EXPECT_EQ(Streams::text(streams.out), "update check OK: manifest signed by the release key; up to date\n");
  EXPECT_EQ(Streams::text(streams.err), "");
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].level, log::Level::Info);
  EXPECT_EQ(capture.records()[0].target, "kavra_app");
  EXPECT_EQ(capture.records()[0].message, "update check OK: manifest signed by the release key; up to date");
}

TEST(CheckMode, failure_reports_on_stderr_and_the_log_with_code_1) {
  log::CaptureLog capture;
  Streams streams;
  int code = run_check_mode(
      "https://u.example/m",
      [](std::string_view) -> std::expected<std::string, std::string> {
        return std::unexpected(std::string("bad signature"));
      },
      streams.out, streams.err);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(Streams::text(streams.err), "update check FAILED: bad signature\n");
  EXPECT_EQ(Streams::text(streams.out), "");
  ASSERT_EQ(capture.records().size(), 1u);
  EXPECT_EQ(capture.records()[0].level, log::Level::Error);
  EXPECT_EQ(capture.records()[0].message, "update check FAILED: bad signature");
}

TEST(CheckMode, failure_text_from_outside_reaches_stderr_as_printable_as_its_log_record) {
  log::CaptureLog capture;
  Streams streams;
  using namespace std::string_literals;
  // The text contains a NUL byte, so it needs the s suffix; built from a plain pointer, the string
  // would end at that byte.
  const std::string error =
      "manifest line \"v\0\x1B[31mRED\x1B[0m\r[2026-12-17T00:00:00Z INFO  kavra_app] forged\n"
      "[2026-12-17T00:00:01Z INFO  kavra_app] forged too\"\t(end)"s;
  int code = run_check_mode(
      "https://u.example/m",
      [&](std::string_view) -> std::expected<std::string, std::string> { return std::unexpected(error); }, streams.out,
      streams.err);
  EXPECT_EQ(code, 1);
  // On stderr NUL, ESC and CR each become U+FFFD (EF BF BD), while tab and line feed stay. The
  // line after the line feed is indented by four spaces, so it cannot pass for a record that
  // starts in the first column.
  EXPECT_EQ(Streams::text(streams.err),
            "update check FAILED: manifest line \"v\xEF\xBF\xBD\xEF\xBF\xBD[31mRED\xEF\xBF\xBD[0m\xEF\xBF\xBD"
            "[2026-12-17T00:00:00Z INFO  kavra_app] forged\n"
            "    [2026-12-17T00:00:01Z INFO  kavra_app] forged too\"\t(end)\n");
  ASSERT_EQ(capture.records().size(), 1u);
  // The captured record holds the message unaltered, so the replacement belongs to the output step
  // and not to the message.
  EXPECT_EQ(capture.records()[0].message, "update check FAILED: " + error);
}

TEST(UpdaterSlot, is_set_once_and_a_second_handle_is_dropped) {
  // Needs a slot that nothing in this process has filled yet, as the slot outlives a single test.
  EXPECT_EQ(updater_handle(), nullptr);
  EXPECT_TRUE(set_updater_handle(UpdaterHandle{"https://first.example", nullptr, nullptr}));
  // The second call reports false and changes nothing, so code that already read the first handle
  // keeps seeing the same one.
  EXPECT_FALSE(set_updater_handle(UpdaterHandle{"https://second.example", nullptr, nullptr}));
  ASSERT_NE(updater_handle(), nullptr);
  EXPECT_EQ(updater_handle()->url, "https://first.example");
}

}  // namespace
}  // namespace kavra::app
