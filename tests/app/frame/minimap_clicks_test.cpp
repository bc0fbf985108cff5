// The minimap's right-click opening the marker editor on the floor the minimap shows, and the
// editor's result reaching the markers file.
#include "app/frame/minimap_clicks.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/app_state.hpp"
#include "tests/app/settings_dir.hpp"

namespace kavra::app {
namespace {

class MinimapClicks : public testing::SettingsDir {
 protected:
  void SetUp() override {
    SettingsDir::SetUp();
    app.screen = GameScreen{};
    app.thing_types = std::make_shared<assets::DatFile>();
    app.character_name = "Knight";
    app.minimap_floor = 6;
    MinimapView& view = app.minimap.follow.view;
    // Peeking at floor 6 from floor 7; the picture's centre shows tile (100, 100).
    view.floor = 6;
    view.camera_floor = 7;
    view.widget_side = 180.0f;
    view.camera_centre = {3200.0f, 3200.0f};
    // 3216 is the middle of tile 100, 100 × 32 + 16. The camera centre lies 16 less on each axis,
    // which puts the middle of the widget on the texture's middle.
    view.texture_origin = {3216.0f, 3216.0f};
  }
  void right_click_centre() {
    // (90, 90) is the middle of the 180-pixel widget, so the click lands on tile (100, 100).
    app.minimap.window.secondary_click = std::array<float, 2>{90.0f, 90.0f};
    take_minimap_clicks(app, Clock::now());
  }
  App app;
};

TEST_F(MinimapClicks, ARightClickEditsANearMarkerOfTheShownFloorOrAddsOneThere) {
  // The marker on floor 7 lies exactly under the click but is passed over, since the peeked floor
  // 6 counts. The other is two tiles away on both axes, which is still near enough.
  app.minimap_markers = {{"player floor", 100, 100, 7, 1}, {"shown floor", 102, 98, 6, 4}};
  right_click_centre();
  EXPECT_FALSE(app.minimap.window.secondary_click.has_value());
  EXPECT_EQ(app.minimap.marker_editor, (windows::MarkerEditorState{"shown floor", 102, 98, 6, true, 4}));

  // At x = 103 the marker is three tiles away, so the click offers a new one at the clicked tile.
  app.minimap_markers = {{"player floor", 100, 100, 7, 1}, {"far", 103, 100, 6, 4}};
  right_click_centre();
  EXPECT_EQ(app.minimap.marker_editor, (windows::MarkerEditorState{"", 100, 100, 6, false, 0}));
}

TEST_F(MinimapClicks, TheEditorsOkSavesTheMarkersFile) {
  right_click_centre();
  ASSERT_TRUE(app.minimap.marker_editor.has_value());
  // This takes the place of typing into the editor. The position and icon 0 stay as the click set
  // them and reach the file that way.
  app.minimap.marker_editor->description = "stairs";
  UiResults results;
  results.marker_save = true;
  apply_marker_editor_results(app, results);
  EXPECT_FALSE(app.minimap.marker_editor.has_value());
  EXPECT_EQ(layout_file("Knight.markers"), "100,100,6|0|stairs\n");
}

}  // namespace
}  // namespace kavra::app
