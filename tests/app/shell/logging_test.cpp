/*
 * Checks how log directives filter records, where the records end up, and what a fatal error does,
 * with real sinks working on temporary folders. The logging tests settle PELMORA_LOG first, build
 * a sink with make_logger, and read client.log after that sink has been replaced. The sink, the
 * crash box and the fatal hook are process-wide, so InstalledLogger and CrashBoxCapture put the
 * earlier ones back when they go out of scope. The crash tests follow a fatal error through the
 * installed hook to the log, the box and the hook that was there before.
 */
#include "app/shell/logging.hpp"

#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/crash.hpp"
#include "core/fatal.hpp"
#include "tests/app/scoped_env.hpp"
#include "tests/support/log_lines.hpp"

namespace kavra::app {
namespace {

using log::Level;
using testing::ScopedEnv;
using testing::TempDir;

// Binary mode keeps line endings as they are on disk. A file that cannot be opened reads as an
// empty string, so callers notice it by the text they fail to find.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Installs a logger for the test and puts the previous sink back afterwards.
struct InstalledLogger {
  // set_sink hands back the sink it replaces, which is kept for the destructor. PELMORA_LOG must
  // be settled before this runs, because make_logger takes its levels from the environment.
  explicit InstalledLogger(const std::optional<std::filesystem::path>& user_dir)
      : previous(log::set_sink(make_logger(user_dir).sink)) {}
  // Tests hold the logger in an inner block so that this has run before they read client.log.
  ~InstalledLogger() { log::set_sink(previous); }
  std::shared_ptr<log::Sink> previous;
};

// With no directives only errors pass. A target directive covers whole path segments:
// kavra_net=trace reaches kavra_net::game but not kavra_network, which stays at warn. With
// kavra_net=off, kavra_net::game=info still lets the child target through. An unknown level such
// as nonsense=loud and empty entries are dropped, so that target falls back to the plain info.
TEST(LogFilter, default_level_and_per_target_levels) {
  struct Case {
    std::string_view directives;
    Level level;
    std::string_view target;
    bool enabled;
  } cases[] = {
      {"", Level::Error, "kavra_app", true},
      {"", Level::Warn, "kavra_app", false},
      {"debug", Level::Debug, "kavra_net::game", true},
      {"DEBUG", Level::Trace, "kavra_net::game", false},
      {"warn,kavra_net=trace", Level::Trace, "kavra_net::game", true},
      {"warn,kavra_net=trace", Level::Info, "kavra_app", false},
      {"warn,kavra_net=trace", Level::Trace, "kavra_network", false},
      {"kavra_net=off,kavra_net::game=info", Level::Info, "kavra_net::game", true},
      {"kavra_net=off,kavra_net::game=info", Level::Error, "kavra_net", false},
      {"info,nonsense=loud,,", Level::Info, "nonsense", true},
      {"off", Level::Error, "kavra_app::boot", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LogFilter::parse(c.directives).enabled(c.level, c.target), c.enabled)
        << c.directives << " " << c.target << " " << log::level_name(c.level);
  }
}

TEST(Logging, installed_client_writes_this_runs_records_to_client_log_without_colour) {
  TempDir home;
  std::filesystem::path user_dir = home.path() / "share" / "Pelmora Zoruvi";
  std::filesystem::create_directories(user_dir);
  { std::ofstream(user_dir / "client.log") << "a record of the last run\n"; }
  ScopedEnv env;
  // Colour is asked for outright, so the checks on how the lines begin would fail if escape codes
  // reached the file.
  env.unset("PELMORA_LOG").set("PELMORA_LOG_STYLE", "always");
  {
    InstalledLogger logger(user_dir);
    log::debug("kavra_app", "not at info level");
    log::info("kavra_app::keyboard_focus", "window active without keyboard focus; taking it");
    log::warn("kavra_net::game", "two\nlines");
  }
  std::string text = read_text(user_dir / "client.log");
  ASSERT_TRUE(text.ends_with("\n")) << text;
  // The lines are views into text, so text has to outlive them and stay unchanged.
  const std::vector<std::string_view> lines = test::text_lines(text);
  // One line for the info record and two for the warning. The debug record is below the default
  // info level, and the last run's record was replaced, not appended to.
  ASSERT_EQ(lines.size(), 3u) << text;
  const std::optional<test::LogLine> info = test::parse_log_line(lines[0]);
  const std::optional<test::LogLine> warn = test::parse_log_line(lines[1]);
  ASSERT_TRUE(info && warn) << text;
  // Level names are padded to five characters, which is why INFO and WARN are followed by two
  // spaces.
  EXPECT_TRUE(lines[0].starts_with("[" + info->time + " INFO  kavra_app::keyboard_focus] ")) << lines[0];
  EXPECT_EQ(info->message, "window active without keyboard focus; taking it");
  EXPECT_TRUE(lines[1].starts_with("[" + warn->time + " WARN  kavra_net::game] ")) << lines[1];
  EXPECT_EQ(warn->message, "two");
  // Later lines of a record get four spaces instead of a header, so a message cannot pass for a
  // record of its own.
  EXPECT_EQ(lines[2], "    lines");
}

// The fresh folder has yet to be made, while the old one starts as 0755 with a 0644 log. Both must
// end as 0700 and 0600, so existing permissions have to be tightened, not just set on creation.
TEST(Logging, the_per_user_folder_and_the_log_are_the_users_alone) {
  namespace fs = std::filesystem;
  TempDir home;
  const fs::path fresh = home.path() / "share" / "Pelmora Zoruvi";
  const fs::path old = home.path() / "old";
  fs::create_directories(old);
  fs::permissions(old, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  { std::ofstream(old / "client.log") << "last run\n"; }
  fs::permissions(old / "client.log",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ScopedEnv env;
  env.unset("PELMORA_LOG");
  for (const fs::path& dir : {fresh, old}) {
    {
      InstalledLogger logger(dir);
      log::info("kavra_app", "started");
    }
    EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
    EXPECT_EQ(fs::status(dir / "client.log").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write)
        << dir;
    EXPECT_NE(read_text(dir / "client.log").find("started"), std::string::npos) << dir;
  }

  // A link in the log's place is not followed: the records go to standard error instead.
  const fs::path linked = home.path() / "linked";
  fs::create_directories(linked);
  fs::create_symlink(home.path() / "elsewhere.log", linked / "client.log");
  // The link points at a file that does not exist. Opening it for writing through the link would
  // create elsewhere.log, so its absence below shows the link was not followed.
  EXPECT_FALSE(prepare_private_log(linked));
  EXPECT_FALSE(fs::exists(home.path() / "elsewhere.log"));
}

TEST(Logging, the_level_variable_applies_to_the_file_too) {
  TempDir home;
  ScopedEnv env;
  env.set("PELMORA_LOG", "debug");
  {
    // Neither "new" nor the folder inside it exists yet, so the logger has to create the parent as
    // well.
    InstalledLogger logger(home.path() / "new" / "Pelmora Zoruvi");
    log::debug("kavra_app", "debug line");
    log::trace("kavra_app", "trace line");
  }
  std::string text = read_text(home.path() / "new" / "Pelmora Zoruvi" / "client.log");
  EXPECT_NE(text.find("DEBUG kavra_app] debug line"), std::string::npos) << text;
  EXPECT_EQ(text.find("trace line"), std::string::npos) << text;
}

TEST(Logging, a_client_that_is_not_installed_logs_only_errors_unless_told_otherwise) {
  ScopedEnv env;
  env.unset("PELMORA_LOG");
  std::shared_ptr<log::Sink> sink = make_logger(std::nullopt).sink;
  EXPECT_FALSE(sink->enabled(Level::Warn, "kavra_app"));
  EXPECT_TRUE(sink->enabled(Level::Error, "kavra_app"));

  // A directive for one target leaves the others at the default for a client that is not
  // installed, so kavra_app still drops info records.
  env.set("PELMORA_LOG", "kavra_net=info");
  sink = make_logger(std::nullopt).sink;
  EXPECT_TRUE(sink->enabled(Level::Info, "kavra_net::game"));
  EXPECT_FALSE(sink->enabled(Level::Info, "kavra_app"));
}

TEST(Logging, a_per_user_folder_that_cannot_be_made_still_logs_at_info_to_stderr) {
  TempDir home;
  // A regular file in the place of a parent folder makes creating the folder fail whatever rights
  // the tests run with.
  std::ofstream(home.path() / "blocker") << "a file where the folder should go";
  ScopedEnv env;
  env.unset("PELMORA_LOG");
  std::shared_ptr<log::Sink> sink = make_logger(home.path() / "blocker" / "Pelmora Zoruvi").sink;
  EXPECT_TRUE(sink->enabled(Level::Info, "kavra_app"));
  EXPECT_FALSE(std::filesystem::exists(home.path() / "blocker" / "Pelmora Zoruvi"));
}

// The file member is set only when client.log was really opened. An uncreatable folder and a link
// both give nullopt, just as having no user folder does.
TEST(Logging, names_the_file_it_writes_or_none_for_standard_error) {
  namespace fs = std::filesystem;
  TempDir home;
  std::ofstream(home.path() / "blocker") << "a file where the folder should go";
  fs::create_directories(home.path() / "linked");
  fs::create_symlink(home.path() / "elsewhere.log", home.path() / "linked" / "client.log");
  ScopedEnv env;
  env.unset("PELMORA_LOG");
  const struct Case {
    const char* name;
    std::optional<fs::path> user_dir;
    std::optional<fs::path> file;
  } cases[] = {
      {"an installed client", home.path() / "share" / "Pelmora Zoruvi",
       home.path() / "share" / "Pelmora Zoruvi" / "client.log"},
      {"a client that is not installed", std::nullopt, std::nullopt},
      {"a per-user folder that cannot be made", home.path() / "blocker" / "Pelmora Zoruvi", std::nullopt},
      {"a link in the log's place", home.path() / "linked", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(make_logger(c.user_dir).file, c.file) << c.name;
  }
}

// [SECTION] Crash hook

struct CrashBoxCapture {
  // install_crash_hook comes last, so that the recording hook is already in place as the earlier
  // one and is still called after a crash. Both callbacks lock the mutex because a fatal error may
  // arrive on another thread.
  CrashBoxCapture() {
    previous_box = set_crash_box([this](const std::string& caption, const std::string& text) {
      std::lock_guard lock(mutex);
      boxes.emplace_back(caption, text);
    });
    previous_hook = core::replace_fatal_hook([this](const std::string& description) {
      std::lock_guard lock(mutex);
      earlier_hook_saw.push_back(description);
    });
    install_crash_hook();
  }
  // The callbacks hold a pointer to this object, so they must be replaced before its members are
  // destroyed.
  ~CrashBoxCapture() {
    core::replace_fatal_hook(previous_hook);
    set_crash_box(previous_box);
  }
  std::mutex mutex;
  std::vector<std::pair<std::string, std::string>> boxes;
  std::vector<std::string> earlier_hook_saw;
  CrashBox previous_box;
  core::FatalHook previous_hook;
};

TEST(CrashHook, multi_line_fatal_error_is_logged_indented_then_shown_without_its_source_place) {
  TempDir home;
  ScopedEnv env;
  env.unset("PELMORA_LOG");
  CrashBoxCapture capture;
  // Set on the crashing thread by the statement just before the fatal error and read after the
  // join, so the two threads do not race.
  std::source_location where;
  {
    InstalledLogger logger(home.path());
    // run_thread_body keeps the fatal error within this thread, so it can be joined and the test
    // can look at the results. On the main thread the same error ends the process.
    std::thread([&] {
      core::run_thread_body([&] {
        where = std::source_location::current();
        core::fatal("failed to parse Kavra.dat\nat offset 12", where);
      });
    }).join();
  }
  const std::string text = "failed to parse Kavra.dat\nat offset 12";

  std::string log_text = read_text(home.path() / "client.log");
  // The log indents the second line like that of any other record, while the box and the earlier
  // hook get the description with its line break untouched.
  EXPECT_NE(log_text.find("ERROR kavra_app::boot] crashed: failed to parse Kavra.dat\n    at offset 12\n"),
            std::string::npos)
      << log_text;
  EXPECT_EQ(log_text.find(where.file_name()), std::string::npos) << log_text;

  ASSERT_EQ(capture.boxes.size(), 1u);
  EXPECT_EQ(capture.boxes[0].first, "Pelmora Zoruvi");
  EXPECT_EQ(capture.boxes[0].second, "The game closed because of an error:\n\n" + text);
  EXPECT_EQ(capture.earlier_hook_saw, std::vector<std::string>{text});
}

TEST(CrashHookDeathTest, fatal_error_on_the_main_thread_shows_the_box_and_exits_101) {
  // The threadsafe style runs the test binary again for the child instead of only forking, which
  // matters since other tests here start threads. The box and hook are set in that child, so
  // nothing needs putting back.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        set_crash_box([](const std::string& caption, const std::string& text) {
          // EXPECT_EXIT matches its pattern against the child's standard error, so the box text
          // has to be printed there to be seen.
          std::fprintf(stderr, "box: %s | %s\n", caption.c_str(), text.c_str());
        });
        install_crash_hook();
        core::fatal("device lost");
      },
      ::testing::ExitedWithCode(101), "box: Pelmora Zoruvi \\| The game closed because of an error:");
}

}  // namespace
}  // namespace kavra::app
