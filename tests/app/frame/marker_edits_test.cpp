// Opening the marker editor from the minimap and applying its buttons to the list and the file.
#include "app/frame/marker_edits.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

// Distance here is the larger of the two axis differences. From (10, 10), both "first" at (12, 12)
// and "second" at (8, 8) are two away although they lie diagonally, and the one earlier in the
// list is taken.
TEST(MarkerEditorAt, EditsTheNearestWithinTwoOnTheShownFloorElseAddsThere) {
  const std::vector<MinimapMarker> markers = {
      {"other floor", 10, 10, 6, 1}, {"first", 12, 12, 7, 2}, {"second", 8, 8, 7, 4}, {"far", 13, 10, 7, 5}};
  struct Case {
    std::int32_t x;
    std::int32_t y;
    std::uint8_t floor;
    windows::MarkerEditorState editor;
  };
  const Case cases[] = {
      {10, 10, 7, {"first", 12, 12, 7, true, 2}},  // two diagonally; the first of equal distances
      {16, 10, 7, {"", 16, 10, 7, false, 0}},      // three away from "far"
      {10, 10, 6, {"other floor", 10, 10, 6, true, 1}},
      {40, 40, 5, {"", 40, 40, 5, false, 0}},  // a new marker takes the floor shown
  };
  for (const Case& c : cases) {
    EXPECT_EQ(marker_editor_at(markers, c.x, c.y, c.floor), c.editor) << c.x << "," << c.y << "," << int{c.floor};
  }
}

class MarkerClicks : public testing::SettingsDir {
 protected:
  std::vector<MinimapMarker> markers = {{"a", 5, 5, 7, 1}, {"b", 6, 6, 7, 2}, {"dup", 5, 5, 7, 3}};
  // Icon 12 is past the highest icon kept, so a save through this editor also shows the cap.
  std::optional<windows::MarkerEditorState> editor = windows::MarkerEditorState{"edited", 5, 5, 7, true, 12};
};

TEST_F(MarkerClicks, OkReplacesEveryMarkerAtThePositionAppendsAndSaves) {
  EXPECT_EQ(apply_marker_editor_clicks(editor, {.ok = true}, markers, {"Knight"}), MarkersSave::Written);
  EXPECT_FALSE(editor.has_value());
  // "a" and "dup" share the position (5, 5, 7), so both give way to the one edited marker. It goes
  // to the end of the list instead of taking the place of "a", with icon 12 lowered to 9.
  EXPECT_EQ(markers, (std::vector<MinimapMarker>{{"b", 6, 6, 7, 2}, {"edited", 5, 5, 7, 9}}));
  EXPECT_EQ(layout_file("Knight.markers"), "6,6,7|2|b\n5,5,7|9|edited\n");
}

TEST_F(MarkerClicks, DeleteRemovesCancelOnlyClosesAndAnUnreadableFileIsKept) {
  // Cancel closes the editor it is given, so it works on a copy and leaves the fixture's editor
  // open for the removal below.
  std::optional<windows::MarkerEditorState> kept = editor;
  EXPECT_EQ(apply_marker_editor_clicks(kept, {.cancel = true}, markers, {"Knight"}), std::nullopt);
  EXPECT_FALSE(kept.has_value());
  EXPECT_EQ(markers.size(), 3u);

  // The true after the name marks the character's file as unreadable at load. The removal still
  // changes the list in memory, but the save is refused and no file appears.
  EXPECT_EQ(apply_marker_editor_clicks(editor, {.remove = true}, markers, {"Knight", true}), MarkersSave::FileKept);
  EXPECT_EQ(markers, (std::vector<MinimapMarker>{{"b", 6, 6, 7, 2}}));
  EXPECT_FALSE(std::filesystem::exists(layouts_ / "Knight.markers"));
}

}  // namespace
}  // namespace kavra::app
