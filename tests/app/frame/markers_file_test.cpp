// The character's minimap markers file: its lines, where it goes, and that the map preview (no
// character) writes none.
#include "app/frame/markers_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/log.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

TEST(MarkersText, OneLinePerMarkerInListOrderWithTheDescriptionOnItsLine) {
  const std::vector<MinimapMarker> markers = {
      {"depot", 100, 200, 7, 3},
      {"two\nlines\r\nhere", -5, 0, 15, 9},
      {"", 0, 0, 0, 0},
  };
  EXPECT_EQ(write_markers(markers), "100,200,7|3|depot\n-5,0,15|9|two lines  here\n0,0,0|0|\n");
  EXPECT_EQ(write_markers({}), "");
}

class MarkersFile : public testing::SettingsDir {};

TEST_F(MarkersFile, SavingWritesTheCharactersFileMakingTheFolder) {
  const std::vector<MinimapMarker> markers = {{"cave|entry", 1, 2, 8, 1}};
  EXPECT_EQ(save_minimap_markers(markers, "Sir Knight"), MarkersSave::Written);
  EXPECT_EQ(layout_file("Sir Knight.markers"), "1,2,8|1|cave|entry\n");
  // Deleting the last marker leaves an empty file behind, not the old one.
  EXPECT_EQ(save_minimap_markers({}, "Sir Knight"), MarkersSave::Written);
  EXPECT_EQ(layout_file("Sir Knight.markers"), "");
}

TEST_F(MarkersFile, WithoutACharacterNothingIsWritten) {
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, ""), MarkersSave::NoCharacter);
  EXPECT_FALSE(std::filesystem::exists(layouts_));
}

TEST_F(MarkersFile, AFolderThatCannotBeMadeIsLoggedAndNothingIsWritten) {
  put("blocker", "a file where a folder should be");
  env_.set("KAVRA_LAYOUT_DIR", (layouts_ / "blocker" / "inner").string());
  log::CaptureLog log;
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, "Knight"), MarkersSave::NoFolder);
  EXPECT_TRUE(log.contains("couldn't create layout dir"));
}

TEST_F(MarkersFile, AFileThatCannotBeWrittenIsLogged) {
  // A folder in the file's place cannot be replaced by the file.
  std::filesystem::create_directories(layouts_ / "Knight.markers");
  log::CaptureLog log;
  EXPECT_EQ(save_minimap_markers(std::vector<MinimapMarker>{{"x", 1, 1, 7, 0}}, "Knight"), MarkersSave::WriteFailed);
  EXPECT_TRUE(log.contains("couldn't save minimap markers to"));
}

}  // namespace
}  // namespace kavra::app
