// The character's minimap markers file: its lines, where it goes, and that the map preview (no
// character) writes none.
#include "app/frame/markers_file.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/log.hpp"
#include "core/settings_file.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

TEST(MarkersText, OneLinePerMarkerInListOrderWithTheDescriptionOnItsLine) {
  const std::vector<MinimapMarker> markers = {
      {"depot", 100, 200, 7, 3},
      {"two\nlines\r\nhere", -5, 0, 15, 9},
      {"", 0, 0, 0, 0},
  };
  // A line break inside a description would split the marker over two lines of the file. Each \r
  // and each \n becomes one space, so "\r\n" leaves two.
  EXPECT_EQ(write_markers(markers), "100,200,7|3|depot\n-5,0,15|9|two lines  here\n0,0,0|0|\n");
  EXPECT_EQ(write_markers({}), "");
}

TEST(MarkersText, EachLineReadsAsOneMarkerOrNothing) {
  struct Case {
    std::string_view line;
    std::optional<MinimapMarker> marker;
  };
  // Blanks around the numbers are dropped, while the text after the second bar is taken as it
  // stands, further bars and outer blanks included. An icon that fits a byte but lies above 9
  // becomes 9, so "+12" reads as 9, whereas 256 loses the whole line.
  const Case cases[] = {
      {"100,200,7|3|depot", MinimapMarker{"depot", 100, 200, 7, 3}},
      {" -5 , +6 , 15 | +12 |  spaced | kept ", MinimapMarker{"  spaced | kept ", -5, 6, 15, 9}},
      {"1,2,3,extra|0", MinimapMarker{"", 1, 2, 3, 0}},
      {"1,2,3", std::nullopt},
      {"1,2|0|two fields", std::nullopt},
      {"1,2,128|0|floor past a signed byte", std::nullopt},
      {"1,2,3||empty icon", std::nullopt},
      {"1,2,3|-1|signed icon", std::nullopt},
      {"1,2,3|256|icon past a byte", std::nullopt},
      {"x,2,3|0|not a number", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_marker_line(c.line), c.marker) << c.line;
}

TEST(MarkersText, EachLineIsReadByTheMarkerRules) {
  struct Case {
    const char* line;
    std::optional<MinimapMarker> marker;
  };
  // These lines sit at the ends of the ranges. Floors -128 and 127 pass and 128 does not, icon 255
  // is lowered to 9 while 256 is refused, and x = 2147483648 is one more than a signed 32-bit
  // number holds. A lone "+" is no number.
  const Case cases[] = {
      {"100,200,7|3|Depot", MinimapMarker{"Depot", 100, 200, 7, 3}},
      {" -5 , +6 , -128 | +255 |a|b ", MinimapMarker{"a|b ", -5, 6, -128, 9}},
      {"1,2,3,extra|0", MinimapMarker{"", 1, 2, 3, 0}},
      {"1,2,127|4|", MinimapMarker{"", 1, 2, 127, 4}},
      {"1,2,128|0|", std::nullopt},
      {"1,2|3|x", std::nullopt},
      {"1,2,3|+|x", std::nullopt},
      {"1,2,3|-1|x", std::nullopt},
      {"1,2,3|256|x", std::nullopt},
      {"1,2,3", std::nullopt},
      {"2147483648,0,0|1|", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_marker_line(c.line), c.marker) << c.line;
}

TEST(MarkersText, TheFileRulesAsOneTable) {
  struct Case {
    std::string_view line;
    std::optional<MinimapMarker> marker;
  };
  // The description may be left out together with its bar, as in "100,200,7|3", but the icon may
  // not: "1,2,7" and "1,2,7||d" both give nothing.
  const Case cases[] = {
      {"100,200,7|3|desc", MinimapMarker{"desc", 100, 200, 7, 3}},
      {"100,200,7|3", MinimapMarker{"", 100, 200, 7, 3}},
      {" 100 , 200 , 7 | +3 |  kept blanks", MinimapMarker{"  kept blanks", 100, 200, 7, 3}},
      {"1,2,7|12|d", MinimapMarker{"d", 1, 2, 7, 9}},
      {"1,2,-1|0|below", MinimapMarker{"below", 1, 2, -1, 0}},
      {"1,2,7|256|d", std::nullopt},
      {"1,2,7|-3|d", std::nullopt},
      {"1,2,7|+|d", std::nullopt},
      {"1,2,7||d", std::nullopt},
      {"1,2,128|0|d", std::nullopt},
      {"1,2|0|d", std::nullopt},
      {"1,2,7", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_marker_line(c.line), c.marker) << c.line;

  // A bar in a description needs no escaping, because the reader splits at the first two bars
  // alone: "1,2,-1|4|a|b" gives icon 4 and the text "a|b". A line break does not survive the trip
  // and comes back as a blank.
  const std::vector<MinimapMarker> round = {{"a|b", 1, 2, -1, 4}, {"line\nbreak", 3, 4, 7, 0}};
  EXPECT_EQ(write_markers(round), "1,2,-1|4|a|b\n3,4,7|0|line break\n");
  EXPECT_EQ(parse_markers(write_markers(round)),
            (std::vector<MinimapMarker>{{"a|b", 1, 2, -1, 4}, {"line break", 3, 4, 7, 0}}));
  // A file with Windows line ends must not leave a \r at the end of each description.
  EXPECT_EQ(parse_markers("1,2,7|3|d\r\n4,5,6|1|e\r\n"), parse_markers("1,2,7|3|d\n4,5,6|1|e\n"));
}

TEST(MarkersText, WrittenMarkersReadBackAndBadLinesArePassedOver) {
  const std::vector<MinimapMarker> markers = {{"depot", 100, 200, 7, 3}, {"cave|entry", -1, 2, 8, 9}};
  EXPECT_EQ(parse_markers(write_markers(markers)), markers);
  // The unreadable first line and the blank last one are passed over without ending the read, so
  // the marker between them is still found.
  EXPECT_EQ(parse_markers("garbage\r\n100,200,7|3|depot\r\n\n"), std::vector<MinimapMarker>{markers[0]});
}

TEST(MarkersText, WhatIsWrittenReadsBackAndBadLinesAreNoted) {
  const std::vector<MinimapMarker> markers = {{"depot|north", 100, 200, 7, 3}, {"", -1, -2, -3, 9}};
  EXPECT_EQ(parse_markers(write_markers(markers)), markers);
  core::UnusedLines unused;
  // The blank third line is not a marker but is not noted as unused either, so the count is 1. The
  // last line is read although no line break ends it.
  EXPECT_EQ(parse_markers("1,2,3|4|a\r\nnot a marker\n\n5,6,7|8|b", &unused),
            (std::vector<MinimapMarker>{{"a", 1, 2, 3, 4}, {"b", 5, 6, 7, 8}}));
  EXPECT_EQ(unused.count(), 1u);
  // Line numbers start at 1.
  EXPECT_EQ(unused.first_line(), 2u);
}

class MarkersFile : public testing::SettingsDir {};

TEST_F(MarkersFile, SavingWritesTheCharactersFileMakingTheFolder) {
  const std::vector<MinimapMarker> markers = {{"cave|entry", 1, 2, 8, 1}};
  // The fixture has not made the layout folder at this point, so the save has to create it before
  // it can write. The blank in the name stays in the file name.
  EXPECT_EQ(save_minimap_markers(markers, "Sir Knight"), MarkersSave::Written);
  EXPECT_EQ(layout_file("Sir Knight.markers"), "1,2,8|1|cave|entry\n");
  // Deleting the last marker leaves an empty file behind, not the old one.
  EXPECT_EQ(save_minimap_markers({}, "Sir Knight"), MarkersSave::Written);
  EXPECT_EQ(layout_file("Sir Knight.markers"), "");
}

TEST_F(MarkersFile, AMissingFileGivesNoMarkers) {
  const LoadedMarkers missing = load_minimap_markers("Nobody");
  EXPECT_TRUE(missing.markers.empty());
  // A missing file is not an unreadable one. With the flag left false, a character without a file
  // can still save a first marker.
  EXPECT_FALSE(missing.file_unreadable);
  ASSERT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 2, 7, 0}}, "Somebody"), MarkersSave::Written);
  EXPECT_EQ(load_minimap_markers("Somebody").markers, (std::vector<MinimapMarker>{{"x", 1, 2, 7, 0}}));
}

TEST_F(MarkersFile, LinesThatAreNotUtf8AreSkippedAndTheFileIsStillReplacedBySaves) {
  // The byte 0xff occurs nowhere in UTF-8. The blank after \xff is needed in the source, since a
  // hex escape runs on over hex digits and would swallow the "b" of "byte".
  put("Knight.markers", "1,2,7|1|good\n3,4,7|2|bad \xff byte\r\n5,6,7|3|also good\r\n");
  const LoadedMarkers loaded = load_minimap_markers("Knight");
  EXPECT_EQ(loaded.markers, (std::vector<MinimapMarker>{{"good", 1, 2, 7, 1}, {"also good", 5, 6, 7, 3}}));
  EXPECT_FALSE(loaded.file_unreadable);
  // One bad line does not make the file unreadable, so the save goes ahead, and the skipped line
  // is gone from the file afterwards.
  EXPECT_EQ(save_minimap_markers(loaded.markers, "Knight", loaded.file_unreadable), MarkersSave::Written);
  EXPECT_EQ(layout_file("Knight.markers"), "1,2,7|1|good\n5,6,7|3|also good\n");
}

TEST_F(MarkersFile, LinesThatCannotBeUsedAreNamedInOneWarning) {
  struct Case {
    const char* what;
    std::string text;
    std::string_view warning;  // empty: none
  };
  const Case cases[] = {
      {"every line a marker", "1,2,7|1|good\n\n", ""},
      {"a line that is not a marker", "1,2,7|1|good\nnot a marker\n", "Knight.markers: line 2: not a marker; ignored"},
      {"a line that is not UTF-8, then another bad one", "1,2,7|1|good\r\n3,4,7|2|bad \xff byte\r\nx\n",
       "Knight.markers: line 2: not UTF-8 text; ignored, and 1 more line"},
  };
  for (const Case& c : cases) {
    put("Knight.markers", c.text);
    // The capture starts before the load and is made anew for each case, so that the check for no
    // warning cannot meet text from another case.
    log::CaptureLog log;
    const LoadedMarkers loaded = load_minimap_markers("Knight");
    EXPECT_EQ(loaded.markers, (std::vector<MinimapMarker>{{"good", 1, 2, 7, 1}})) << c.what;
    EXPECT_FALSE(loaded.file_unreadable) << c.what;
    if (c.warning.empty()) {
      EXPECT_FALSE(log.contains("ignored")) << c.what;
    } else {
      EXPECT_TRUE(log.contains(c.warning)) << c.what;
    }
  }
}

TEST_F(MarkersFile, AFileTooLargeToReadIsNotReadWholeAndIsKept) {
  put("Knight.markers", "1,2,7|1|good\n");
  // A sparse file far beyond what memory holds: reading it whole could only fail.
  const std::uintmax_t huge = std::uintmax_t{1} << 42;
  std::error_code ec;
  // The overload with an error code reports a file system that refuses such a size without
  // throwing, which lets the test skip itself instead of failing.
  std::filesystem::resize_file(layouts_ / "Knight.markers", huge, ec);
  if (ec) GTEST_SKIP() << "no sparse file of that size here: " << ec.message();
  log::CaptureLog log;
  const LoadedMarkers loaded = load_minimap_markers("Knight");
  EXPECT_TRUE(loaded.markers.empty());
  EXPECT_TRUE(loaded.file_unreadable);
  EXPECT_TRUE(log.contains("couldn't load minimap markers"));
  // Passing on the flag from the load is what protects the file. Without it the save would replace
  // markers that were not read with the single new one.
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"new", 1, 1, 7, 0}}, "Knight", loaded.file_unreadable),
            MarkersSave::FileKept);
  // The unchanged size shows that the file was neither cut short nor replaced.
  EXPECT_EQ(std::filesystem::file_size(layouts_ / "Knight.markers"), huge);
}

TEST_F(MarkersFile, AFileThatCannotBeReadLoadsNothingAndIsNotReplaced) {
  // A folder where the file should be cannot be read as one.
  std::filesystem::create_directories(layouts_ / "Knight.markers" / "inside");
  log::CaptureLog log;
  const LoadedMarkers loaded = load_minimap_markers("Knight");
  EXPECT_TRUE(loaded.markers.empty());
  EXPECT_TRUE(loaded.file_unreadable);
  const std::vector<MinimapMarker> added = {{"new", 1, 1, 7, 0}};
  // The refusal comes from the flag, hence FileKept. The same obstacle without the flag gets as
  // far as the write and gives WriteFailed, as the last test of this fixture shows.
  EXPECT_EQ(save_minimap_markers(added, "Knight", loaded.file_unreadable), MarkersSave::FileKept);
  EXPECT_TRUE(std::filesystem::is_directory(layouts_ / "Knight.markers" / "inside"));
  EXPECT_TRUE(log.contains("couldn't save minimap markers to"));
}

TEST_F(MarkersFile, WithoutACharacterNothingIsWritten) {
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, ""), MarkersSave::NoCharacter);
  // The empty name is turned away before the layout folder is made, so the map preview leaves no
  // trace on disk.
  EXPECT_FALSE(std::filesystem::exists(layouts_));
}

TEST_F(MarkersFile, AFolderThatCannotBeMadeIsLoggedAndNothingIsWritten) {
  put("blocker", "a file where a folder should be");
  // The folder asked for lies below a plain file, so it cannot be created. That is reported as
  // NoFolder, apart from the WriteFailed of a file that cannot be put into an existing folder.
  env_.set("KAVRA_LAYOUT_DIR", (layouts_ / "blocker" / "inner").string());
  log::CaptureLog log;
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, "Knight"), MarkersSave::NoFolder);
  EXPECT_TRUE(log.contains("couldn't create layout dir"));
}

TEST_F(MarkersFile, AFileThatCannotBeWrittenIsLogged) {
  // A folder in the file's place cannot be replaced by the file.
  std::filesystem::create_directories(layouts_ / "Knight.markers");
  log::CaptureLog log;
  // The unreadable flag is left at its default here, so the save does try to write and the failure
  // comes from the file system.
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, "Knight"), MarkersSave::WriteFailed);
  EXPECT_TRUE(log.contains("couldn't save minimap markers to"));
}

}  // namespace
}  // namespace kavra::app
