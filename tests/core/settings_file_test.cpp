/*
 * Runs the settings-file functions against real files, links and pipes, with each fixture test
 * working in its own temporary folder. Reading has three outcomes that callers must tell apart:
 * text, success without text when the file is missing, and an error that names the path. Replacing
 * reports an error and leaves the existing entry in place when that entry cannot be read or is a
 * link that leads nowhere. The warning functions turn such results into log records, which the
 * tests catch with log::CaptureLog.
 */
#include "core/settings_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/log.hpp"

namespace kavra::core {
namespace {

namespace fs = std::filesystem;

class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so this has to be a writable array and not
    // a pointer to a string literal.
    char pattern[] = "/tmp/kavra-settings-file-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  // remove_all deletes a symbolic link itself and does not follow it, so the link to /dev/zero
  // made below leaves the device alone.
  void TearDown() override { fs::remove_all(dir_); }
  // A failed ASSERT here returns from put alone; the calling test is marked as failed but carries
  // on.
  void put(const fs::path& path, const std::string& text) { ASSERT_TRUE(write_file_atomic(path, text)); }
  // An unreadable or absent file becomes a marker text, so a comparison fails with a readable
  // message instead of throwing.
  std::string text_of(const fs::path& path) { return read_file(path).value_or("<missing>"); }

  fs::path dir_;
};

TEST_F(SettingsFile, ReadsOnlyRegularUtf8FilesUpToTheLimit) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* error;  // a piece of the error text; nullptr when the text reads
  };
  const Case cases[] = {
      {"plain", [&](const fs::path& p) { put(p, "size=800,600\n"); }, nullptr},
      {"at_limit", [&](const fs::path& p) { put(p, std::string(kMaxSettingsFileBytes, 'a')); }, nullptr},
      {"over_limit", [&](const fs::path& p) { put(p, std::string(kMaxSettingsFileBytes + 1, 'a')); },
       "is larger than 1048576 bytes"},
      {"not_utf8", [&](const fs::path& p) { put(p, "a=1\nb=2\nname=\xC3(\n"); }, "line 3 is not UTF-8 text"},
      // Opened non-blocking, a pipe without a writer cannot stall the reader.
      {"named_pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "is not a regular file"},
      {"folder", [](const fs::path& p) { fs::create_directory(p); }, "is not a regular file"},
      {"device", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = dir_ / c.name;
    c.make(path);
    const auto text = read_settings_text(path);
    if (c.error == nullptr) {
      ASSERT_TRUE(text.has_value()) << text.error();
      EXPECT_TRUE(text->has_value());
    } else {
      ASSERT_FALSE(text.has_value());
      EXPECT_NE(text.error().find(path.string()), std::string::npos) << text.error();
      EXPECT_NE(text.error().find(c.error), std::string::npos) << text.error();
    }
  }
  // A missing file is not an error: the outer result holds a value and the optional inside it is
  // empty.
  const auto missing = read_settings_text(dir_ / "missing.cfg");
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());
}

TEST_F(SettingsFile, NeverReplacesAFileItCannotRead) {
  const fs::path path = dir_ / "window.cfg";
  put(path, "size=\xFF\n");
  const auto written = replace_settings_file(path, "size=800,600\n");
  ASSERT_FALSE(written.has_value());
  EXPECT_NE(written.error().find("kept " + path.string() + " unchanged"), std::string::npos) << written.error();
  EXPECT_EQ(text_of(path), "size=\xFF\n");

  const fs::path pipe = dir_ / "pipe.cfg";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(replace_settings_file(pipe, "x\n").has_value());
  // Replacing by rename would turn the pipe into a regular file, so the entry's type is checked as
  // well as the refusal.
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(SettingsFile, WritesThroughASymbolicLinkAndRefusesADanglingOne) {
  fs::create_directory(dir_ / "real");
  const fs::path target = dir_ / "real" / "keybindings.cfg";
  put(target, "old\n");
  const fs::path link = dir_ / "keybindings.cfg";
  // A relative link target is resolved from the link's own folder, so this one leads to the file
  // in "real" whatever the working directory is.
  fs::create_symlink("real/keybindings.cfg", link);
  ASSERT_TRUE(replace_settings_file(link, "new\n").has_value());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(text_of(target), "new\n");

  const fs::path dangling = dir_ / "presets.cfg";
  fs::create_symlink("real/nowhere.cfg", dangling);
  const auto refused = replace_settings_file(dangling, "new\n");
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().find("symbolic link"), std::string::npos) << refused.error();
  EXPECT_TRUE(fs::is_symlink(dangling));
  // A refusal must also not create the file that the link points to.
  EXPECT_FALSE(fs::exists(dir_ / "real" / "nowhere.cfg"));
}

TEST_F(SettingsFile, KeepsTheModeItIsAskedFor) {
  const fs::path path = dir_ / "secret.dat";
  ASSERT_TRUE(replace_settings_file(path, "x", FileMode::Private).has_value());
  // Masking with perms::all keeps the set-id and sticky bits in the comparison, so the mode must
  // be exactly 0600.
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(SettingsFile, UnusableFileGivesOneWarningNamingIt) {
  const fs::path path = dir_ / "preferences.cfg";
  put(path, "ok=1\n\x80\n");
  // The capture has to exist before the calls whose records it collects. The missing file returns
  // no text either but adds no record, so the count stays at one.
  log::CaptureLog log;
  EXPECT_FALSE(settings_text_or_warn(path, "kavra_test").has_value());
  EXPECT_FALSE(settings_text_or_warn(dir_ / "missing.cfg", "kavra_test").has_value());
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].message, path.string() + ": line 2 is not UTF-8 text; using the defaults");
}

TEST(UnusedLinesText, NamesTheFirstLineAndCountsTheOthers) {
  struct Case {
    std::size_t lines;
    const char* expected;
  };
  const Case cases[] = {
      {1, "/x/a.cfg: line 4: no \"=\"; ignored"},
      {2, "/x/a.cfg: line 4: no \"=\"; ignored, and 1 more line"},
      {4, "/x/a.cfg: line 4: no \"=\"; ignored, and 3 more lines"},
  };
  for (const Case& c : cases) {
    UnusedLines unused;
    for (std::size_t i = 0; i < c.lines; ++i) unused.note(4 + i, i == 0 ? "no \"=\"" : "other");
    EXPECT_EQ(unused_lines_text("/x/a.cfg", unused), c.expected);
  }
  log::CaptureLog log;
  warn_unused_lines("/x/a.cfg", UnusedLines{}, "kavra_test");
  EXPECT_TRUE(log.records().empty());
}

}  // namespace
}  // namespace kavra::core
