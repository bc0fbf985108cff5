// The what's-new check at start over a scratch per-user folder: which releases open and what the
// record holds afterwards.

#include "app/screens/whats_new_check.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/log.hpp"
#include "tests/app/scoped_env.hpp"
#include "ui/release_notes.hpp"

namespace kavra::app {
namespace {

namespace fs = std::filesystem;
using L = ui::ReleaseNotesLanguage;

// Most tests here fill a scratch per-user folder, run the check as client 0.9.5 and compare the
// versions it opens with an expected list, newest first, and the record with its expected text.
// The check reads the old record before replacing it, so files are put in place first and a second
// check sees what the first one wrote. versions_of turns an absent window into an empty list, so
// tests that care about the difference look at the optional too. The final test goes through the
// environment switch instead of the folder.
std::vector<std::string> versions_of(const std::optional<ui::ChangelogState>& state) {
  std::vector<std::string> out;
  if (state) {
    for (const ui::ReleaseNote& note : state->shown) out.push_back(note.version);
  }
  return out;
}

// Every built-in release from `newest` down to, but not including, `oldest_excluded`.
std::vector<std::string> built_in_versions(std::string_view oldest_excluded = "") {
  std::vector<std::string> out;
  for (const ui::ReleaseNote& note : ui::built_in_release_notes(L::English)) {
    // The notes run from newest to oldest, so stopping before the push leaves out the named
    // release and those older than it. A version that is not among the notes never stops the loop,
    // and the whole list comes back.
    if (note.version == oldest_excluded) break;
    out.push_back(note.version);
  }
  return out;
}

class WhatsNewCheck : public ::testing::Test {
 protected:
  // Not created by the fixture: a test that puts no file starts with the folder missing, as on a
  // first run.
  fs::path user_dir() const { return root_.path() / "Pelmora Zoruvi"; }
  fs::path record() const { return user_dir() / "last_version.txt"; }
  // A failed ASSERT here ends this helper but not the test that called it; the failure is still
  // reported.
  void put(const std::string& name, const std::string& contents) {
    fs::create_directories(user_dir());
    ASSERT_TRUE(core::write_file_atomic(user_dir() / name, contents));
  }
  // The placeholder tells a missing or unreadable record apart from an empty one.
  std::string record_text() const { return core::read_file(record()).value_or("<missing>"); }
  std::optional<ui::ChangelogState> check(bool every_release = false, L language = L::English) {
    return check_whats_new(WhatsNewInputs{every_release, user_dir(), "0.9.5"}, language);
  }

  testing::TempDir root_;
};

TEST_F(WhatsNewCheck, RecordedAndEarlierFilesDecideWhatOpens) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // created before the check
    std::vector<std::string> versions;
  };
  // The recorded version itself is left out: 0.9.2 opens 0.9.5, 0.9.4 and 0.9.3. Without a
  // readable record, a file other than client.log marks an earlier installation, which counts as
  // 0.2.0. A record that reads as text but is no version, such as "abc", opens nothing even beside
  // such a file.
  const std::vector<Case> cases = {
      {"missing folder: first run", {}, {}},
      {"only the log: first run", {{"client.log", "old lines\n"}}, {}},
      {"files but no record: every release after 0.2.0", {{"keybindings.cfg", "x"}}, built_in_versions("0.2.0")},
      {"a layout and the log, no record", {{"client.log", ""}, {"window.cfg", ""}}, built_in_versions("0.2.0")},
      {"last run 0.9.4", {{"last_version.txt", "0.9.4"}}, {"0.9.5"}},
      {"last run 0.9.2 with a line break", {{"last_version.txt", "0.9.2\r\n"}}, {"0.9.5", "0.9.4", "0.9.3"}},
      {"same version with a line break", {{"last_version.txt", "0.9.5\n"}}, {}},
      {"same version among spaces", {{"last_version.txt", " 0.9.5 "}}, {}},
      {"same version with a zero part", {{"last_version.txt", "0.9.5.0"}}, {}},
      {"unreadable version", {{"last_version.txt", "abc"}, {"keybindings.cfg", ""}}, {}},
      // A record that is not UTF-8 text cannot be read: the folder decides, as without a record.
      {"record not text beside other files",
       {{"last_version.txt", "0.9.4\xff"}, {"keybindings.cfg", ""}},
       built_in_versions("0.2.0")},
      {"record not text alone: first run", {{"last_version.txt", "0.9.4\xff"}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the row before would otherwise decide this one, for example by turning a first run
    // into an earlier installation.
    fs::remove_all(user_dir());
    for (const auto& [name, contents] : c.files) put(name, contents);
    const std::optional<ui::ChangelogState> state = check();
    EXPECT_EQ(versions_of(state), c.versions);
    // Nothing to show has to be an absent state, not a window with an empty list.
    EXPECT_EQ(state.has_value(), !c.versions.empty());
    // Holds for the rows that open nothing too, so a first run leaves a record for the next start.
    EXPECT_EQ(record_text(), "0.9.5");
  }
}

TEST_F(WhatsNewCheck, TheSameVersionStartedTwiceShowsTheNotesOnce) {
  put("last_version.txt", "0.9.3");
  const std::optional<ui::ChangelogState> first = check(false, L::Spanish);
  ASSERT_TRUE(first);
  EXPECT_EQ(versions_of(first), (std::vector<std::string>{"0.9.5", "0.9.4"}));
  EXPECT_EQ(first->language, L::Spanish);
  // The shown notes are in the requested language while the source keeps the English ones; index 0
  // is the newest release in both.
  EXPECT_EQ(first->shown[0], ui::built_in_release_notes(L::Spanish)[0]);
  EXPECT_EQ(first->source[0], ui::built_in_release_notes(L::English)[0]);
  // The first check has already recorded 0.9.5, so this one finds nothing newer.
  EXPECT_EQ(check(), std::nullopt);
}

TEST_F(WhatsNewCheck, ShowEveryReleaseLeavesTheRecordAlone) {
  put("last_version.txt", "0.9.5");
  // With this record an ordinary check opens nothing, so the full list can come from the switch
  // alone.
  EXPECT_EQ(versions_of(check(true)), built_in_versions());
  EXPECT_EQ(record_text(), "0.9.5");

  fs::remove_all(user_dir());
  EXPECT_EQ(versions_of(check(true)), built_in_versions());
  // Showing every release must not create the folder either, or a later start would find a changed
  // state.
  EXPECT_FALSE(fs::exists(user_dir()));

  // Not installed: the switch still shows every release.
  EXPECT_EQ(versions_of(check_whats_new(WhatsNewInputs{true, std::nullopt, "0.9.5"}, L::English)), built_in_versions());
}

TEST_F(WhatsNewCheck, NotInstalledShowsNothingAndWritesNothing) {
  log::CaptureLog log;
  EXPECT_EQ(check_whats_new(WhatsNewInputs{false, std::nullopt, "0.9.5"}, L::English), std::nullopt);
  EXPECT_TRUE(fs::is_empty(root_.path()));
  EXPECT_TRUE(log.records().empty());
}

TEST_F(WhatsNewCheck, TheRecordIsReplacedNotRewrittenInPlace) {
  put("last_version.txt", "0.9.4");
  // A second name for the old file keeps the old contents when the record is replaced whole.
  fs::create_hard_link(record(), root_.path() / "old-record");
  check();
  EXPECT_EQ(record_text(), "0.9.5");
  // Both names pointed at one file. Writing in place would have changed the text under both; a
  // replacement leaves this name with the old one.
  EXPECT_EQ(core::read_file(root_.path() / "old-record").value_or(""), "0.9.4");
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(user_dir())) {
    names.push_back(entry.path().filename().string());
  }
  // Also proves that no temporary file stays behind in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"last_version.txt"});
}

TEST_F(WhatsNewCheck, AFailedRecordIsLoggedAndTheCheckGoesOn) {
  // The per-user folder cannot be made: a file stands where its parent should be.
  ASSERT_TRUE(core::write_file_atomic(root_.path() / "blocked", "x"));
  const fs::path dir = root_.path() / "blocked" / "Pelmora Zoruvi";
  log::CaptureLog log;
  // A folder that cannot exist holds no earlier files, so this counts as a first run and opens
  // nothing, while the attempt to write still fails.
  EXPECT_EQ(check_whats_new(WhatsNewInputs{false, dir, "0.9.5"}, L::English), std::nullopt);
  const std::vector<log::Record> records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app::updater");
  const std::string prefix = "could not record the client version in " + (dir / "last_version.txt").string() + ": ";
  EXPECT_EQ(records[0].message.substr(0, prefix.size()), prefix);
  // The reason after the prefix comes from the system and may vary in wording, so it only has to
  // be there.
  EXPECT_GT(records[0].message.size(), prefix.size());

  // The record is a folder beside other files: it cannot be read (an unrecorded installation) nor
  // replaced; the notes still open, and will open again next time.
  fs::create_directories(record() / "inside");
  // Marks the folder as an earlier installation, so the unreadable record leads to the releases
  // after 0.2.0 rather than to a first run.
  put("keybindings.cfg", "");
  const std::optional<ui::ChangelogState> state = check();
  EXPECT_EQ(versions_of(state), built_in_versions("0.2.0"));
  // The same capture is still running: one warning from the blocked folder and one from this
  // check.
  EXPECT_EQ(log.records().size(), 2u);
  EXPECT_TRUE(log.contains("could not record the client version in " + record().string() + ": "));
}

TEST(WhatsNewSwitch, SetToAnyValueShowsEveryRelease) {
  testing::ScopedEnv env;
  env.set("PELMORA_SHOW_WHATS_NEW", "");
  const std::optional<ui::ChangelogState> state = show_whats_new(L::PortugueseBrazil);
  ASSERT_TRUE(state);
  // A fixed number, unlike the lists above that are read from the built-in notes, so it has to
  // change when a release is added.
  EXPECT_EQ(state->shown.size(), 25u);
  EXPECT_EQ(state->language, L::PortugueseBrazil);
}

}  // namespace
}  // namespace kavra::app
