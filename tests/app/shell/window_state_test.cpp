/*
 * Checks the saved window state in three forms: as text, as a capture of a live placement, and as
 * window.cfg on disk. The text tests compare whole WindowState values, so a key that should have
 * been ignored shows up as a difference. The file tests seed window.cfg or leave it absent, go
 * through load and save, and compare the exact bytes left behind. Where a warning is expected, a
 * CaptureLog is set up just before the call under test, so its records belong to that call.
 */
#include "app/shell/window_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

using Size = std::optional<WindowSize>;
using Pos = std::optional<WindowPosition>;

// A line that cannot be used leaves its field as in a default state; it does not stop the lines
// after it from being read.
TEST(WindowStateText, ReadsEachKeyByItsOwnRules) {
  struct Case {
    std::string text;
    WindowState state;
  };
  // The limits are tried from both sides: 200 by 200 passes and 199 fails, and 4294967296 is one
  // more than 32 unsigned bits hold. Flags take the exact word "true"; with "True", "1" or a blank
  // after the equals sign the flag stays false. Of two lines with one key the later decides, even
  // when it is unusable.
  const std::vector<Case> cases = {
      {"", {}},
      {"size=800,600", {WindowSize{800, 600}, {}, false, false}},
      {"size= 800 , 600 ", {WindowSize{800, 600}, {}, false, false}},  // blanks around the numbers
      {"size=+200,200", {WindowSize{200, 200}, {}, false, false}},
      {"size=199,800", {}},
      {"size=800,600\nsize=a", {}},  // a failing line cancels the earlier one
      {"size=800,600,1", {}},
      {"size=800", {}},
      {"size=4294967296,600", {}},
      {"size =800,600", {}},  // the key is not trimmed again
      {"position=-1900,-8", {{}, WindowPosition{-1900, -8}, false, false}},
      {"position=1,2\nposition=7", {}},
      {"position=- 1,2", {}},
      {"maximized=true", {{}, {}, true, false}},
      {"  maximized=true \t", {{}, {}, true, false}},  // blanks around the whole line do not matter
      {"maximized=True", {}},
      {"maximized= true", {}},
      {"maximized=1", {}},
      {"maximized=true\nmaximized=false", {}},
      {"fullscreen=true\r\nsize=1024,768\r\n", {WindowSize{1024, 768}, {}, false, true}},
      {"no equals\n=true\ntheme=dark\nfullscreen=true", {{}, {}, false, true}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_window_state(c.text), c.state) << c.text;
  }
}

TEST(WindowStateText, WriterEmitsFlagsThenKnownSizeAndPosition) {
  // The flags are plain booleans and so have a line even in a default state; size and position are
  // optional and get none when unset.
  EXPECT_EQ(write_window_state({}), "maximized=false\nfullscreen=false\n");
  EXPECT_EQ(write_window_state({WindowSize{1280, 720}, WindowPosition{-1900, -8}, true, false}),
            "maximized=true\nfullscreen=false\nsize=1280,720\nposition=-1900,-8\n");
  EXPECT_EQ(write_window_state({{}, WindowPosition{3, 4}, false, true}),
            "maximized=false\nfullscreen=true\nposition=3,4\n");
  // The ends of both number ranges must survive a write and a read. The least position is spelled
  // as a subtraction because 2147483648 alone does not fit an int.
  const WindowState state{WindowSize{4294967295u, 200}, WindowPosition{-2147483647 - 1, 2147483647}, false, false};
  EXPECT_EQ(parse_window_state(write_window_state(state)), state);
}

TEST(WindowStateText, SplitCommaPairTrimsBothSidesAtTheFirstComma) {
  using Pair = std::optional<std::pair<std::string, std::string>>;
  EXPECT_EQ(split_comma_pair(" 1 , 2 "), (Pair{{"1", "2"}}));
  // The second half keeps any later comma, so a triple comes back as "1" and "2,3".
  EXPECT_EQ(split_comma_pair("1,2,3"), (Pair{{"1", "2,3"}}));
  // Empty halves still make a pair; nullopt is kept for text without a comma.
  EXPECT_EQ(split_comma_pair(","), (Pair{{"", ""}}));
  EXPECT_EQ(split_comma_pair("12"), std::nullopt);
}

TEST(WindowStateCapture, NormalWindowGivesItsOwnPlacementOtherwiseThePreviousOneStays) {
  const WindowState previous{WindowSize{900, 700}, WindowPosition{10, 20}, false, false};
  const WindowPlacement normal{false, false, WindowSize{1024, 768}, WindowPosition{-5, 30}};
  EXPECT_EQ(capture_window_state(normal, previous),
            (WindowState{WindowSize{1024, 768}, WindowPosition{-5, 30}, false, false}));

  // A maximised window reports the size it fills. Saving 1920 by 1080 would lose the 900 by 700 to
  // go back to, so only the flag is taken from this placement.
  const WindowPlacement maximized{true, false, WindowSize{1920, 1080}, WindowPosition{0, 0}};
  EXPECT_EQ(capture_window_state(maximized, previous),
            (WindowState{WindowSize{900, 700}, WindowPosition{10, 20}, true, false}));
  // With nothing saved before, size and position stay unset rather than taking the maximised ones.
  EXPECT_EQ(capture_window_state(maximized, WindowState{}), (WindowState{{}, {}, true, false}));

  const WindowPlacement fullscreen{false, true, WindowSize{1920, 1080}, WindowPosition{0, 0}};
  EXPECT_EQ(capture_window_state(fullscreen, previous),
            (WindowState{WindowSize{900, 700}, WindowPosition{10, 20}, false, true}));
}

using WindowStateFile = testing::SettingsDir;

TEST_F(WindowStateFile, MissingFileGivesTheDefaultAndSaveCreatesTheFolder) {
  EXPECT_EQ(load_window_state(), WindowState{});
  // No position is given, so the file below has no position line and the reload leaves it unset.
  save_window_state({WindowSize{800, 600}, {}, false, false});
  EXPECT_EQ(layout_file("window.cfg"), "maximized=false\nfullscreen=false\nsize=800,600\n");
  EXPECT_EQ(load_window_state(), (WindowState{WindowSize{800, 600}, {}, false, false}));
}

TEST_F(WindowStateFile, AfterAMaximisedRunThePreviousSizeAndPositionStay) {
  put("window.cfg", "maximized=false\nfullscreen=false\nsize=1000,700\nposition=40,50\n");
  const WindowPlacement maximized{true, false, WindowSize{1920, 1080}, WindowPosition{0, 0}};
  // The load must come before the save: the previous size and position exist only in the file that
  // the save rewrites.
  save_window_state(capture_window_state(maximized, load_window_state()));
  EXPECT_EQ(layout_file("window.cfg"), "maximized=true\nfullscreen=false\nsize=1000,700\nposition=40,50\n");
}

TEST_F(WindowStateFile, UnreadableFileIsReadAsDefaultButNeverReplaced) {
  // The byte FF never occurs in UTF-8. The lines before it are well formed, yet they are not used
  // either: the load gives a plain default.
  const std::string not_utf8 = "maximized=false\nsize=1000,700\n\xFF\n";
  put("window.cfg", not_utf8);
  EXPECT_EQ(load_window_state(), WindowState{});
  // The optional tells an unreadable file from one that holds the defaults, a difference
  // load_window_state does not report.
  EXPECT_FALSE(read_window_state().has_value());

  log::CaptureLog log;
  save_window_state({WindowSize{800, 600}, {}, true, false});
  // Saving over a file that could not be read would destroy what the player has in it, so the
  // bytes must stay as they were.
  EXPECT_EQ(layout_file("window.cfg"), not_utf8);
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].level, log::Level::Warn);
  EXPECT_EQ(records[0].target, "kavra_app::window_state");
  EXPECT_TRUE(records[0].message.starts_with("couldn't save the window state: ")) << records[0].message;
}

TEST_F(WindowStateFile, RewriteKeepsTheLinesItDoesNotUnderstand) {
  // The old maximized and size lines go, and the new block follows the lines that were kept, in
  // their old order. The carriage return after "dark" is dropped on the way.
  put("window.cfg", "# mine\nmaximized=true\ntheme = dark\r\nsize=1000,700\nzoom=2\nnonsense\n");
  save_window_state({WindowSize{800, 600}, WindowPosition{5, 6}, false, false});
  EXPECT_EQ(layout_file("window.cfg"),
            "# mine\ntheme = dark\nzoom=2\nnonsense\n"
            "maximized=false\nfullscreen=false\nsize=800,600\nposition=5,6\n");
  EXPECT_EQ(load_window_state(), (WindowState{WindowSize{800, 600}, WindowPosition{5, 6}, false, false}));
}

TEST_F(WindowStateFile, ASymbolicLinkIsWrittenThroughToItsTarget) {
  // The link needs an existing parent folder, and no save has run yet to create it.
  std::filesystem::create_directories(layouts_);
  ASSERT_TRUE(core::write_file_atomic(root_ / "shared.cfg", "size=1000,700\n"));
  std::filesystem::create_symlink(root_ / "shared.cfg", layouts_ / "window.cfg");
  save_window_state({WindowSize{800, 600}, {}, false, false});
  // Renaming a new file onto the link's own path would leave a regular file here and cut the tie
  // to shared.cfg.
  EXPECT_TRUE(std::filesystem::is_symlink(layouts_ / "window.cfg"));
  EXPECT_EQ(contents(root_ / "shared.cfg"), "maximized=false\nfullscreen=false\nsize=800,600\n");
}

// The warning is the part after the file's path; the test puts the path in front.
struct UnusedWindowLine {
  const char* file;
  const char* warning;  // empty: none
};

TEST_F(WindowStateFile, StartUpWarnsOnceNamingTheFileAndTheFirstUnusableLine) {
  const std::string path = (layouts_ / "window.cfg").string();
  // An unknown key such as zoom and a blank line pass without a warning. In the third text all
  // three lines are unusable: the first is named and the other two are counted. A byte that is not
  // UTF-8 costs the whole file, so that message speaks of the defaults.
  const UnusedWindowLine cases[] = {
      {"maximized=false\nsize=800,600\nzoom=2\n\n", ""},
      {"maximized=false\nsize=16385\n", ": line 2: not a size of at least 200 by 200; ignored"},
      {"garbage\nposition=1,x\nfullscreen=yes\n", ": line 1: no \"=\"; ignored, and 2 more lines"},
      {"maximized=false\n\xFF\n", ": line 2 is not UTF-8 text; using the defaults"},
  };
  for (const UnusedWindowLine& c : cases) {
    put("window.cfg", c.file);
    log::CaptureLog log;
    load_window_state_or_warn();
    const auto records = log.records();
    if (std::string(c.warning).empty()) {
      EXPECT_TRUE(records.empty()) << c.file;
      continue;
    }
    ASSERT_EQ(records.size(), 1u) << c.file;
    EXPECT_EQ(records[0].level, log::Level::Warn);
    EXPECT_EQ(records[0].target, "kavra_app::window_state");
    EXPECT_EQ(records[0].message, path + c.warning);
  }
}

TEST_F(WindowStateFile, UncreatableLayoutFolderIsLoggedAndNothingWritten) {
  // A regular file takes the folder's path, so the folder cannot be created.
  ASSERT_TRUE(core::write_file_atomic(layouts_, "a file where the folder should be"));
  log::CaptureLog log;
  save_window_state({});
  const auto records = log.records();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].target, "kavra_app::window_state");
  EXPECT_TRUE(records[0].message.starts_with("couldn't create layout dir " + layouts_.string() + ": "))
      << records[0].message;
  EXPECT_EQ(contents(layouts_), "a file where the folder should be");
}

}  // namespace
}  // namespace kavra::app
