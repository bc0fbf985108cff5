// The pointer over the game view: tiles under points, the three modes and the look chord.
#include "app/windows/game_view_pointer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kavra::app::windows {
namespace {

using core::Position;

TEST(TileUnderPoint, MapsPointsInsideTheViewEdgesIncluded) {
  // A view of 800 × 600 pixels at (100, 50); its middle is world point (3216, 3216).
  const std::optional<ui::Rect> view = ui::Rect{100.0f, 50.0f, 900.0f, 650.0f};
  // World points are 32 to a tile, so 3216 = 100 × 32 + 16 is the middle of tile 100.
  const ViewCamera camera{{3216.0f, 3216.0f}, 1.0f, 7};
  const ViewCamera zoomed{{3216.0f, 3216.0f}, 2.0f, 6};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 3.0e12 / 32 is far beyond a 32-bit tile number, and converting such a float directly is
  // undefined in C++; the result must stop at the type's limits.
  const ViewCamera far{{3.0e12f, -3.0e12f}, 1.0f, 7};
  struct Case {
    const char* name;
    std::optional<ui::Rect> view;
    std::array<float, 2> point;
    ViewCamera camera;
    std::optional<Position> tile;
  };
  // Left edge: 3216 - 400 = 2816, and 2816 / 32 = 88. Bottom-right corner: 3616 / 32 = 113 and
  // 3516 / 32 = 109.9, rounded down to 109. At zoom 2 the offsets 64 and -100 shrink to 32 and
  // -50, giving 3248 / 32 = 101.5 and 3166 / 32 = 98.9, so tile 101, 98.
  const Case cases[] = {
      {"middle", view, {500.0f, 350.0f}, camera, Position{100, 100, 7}},
      {"left edge", view, {100.0f, 350.0f}, camera, Position{88, 100, 7}},
      {"bottom-right corner", view, {900.0f, 650.0f}, camera, Position{113, 109, 7}},
      {"just outside", view, {900.5f, 350.0f}, camera, std::nullopt},
      {"no view", std::nullopt, {500.0f, 350.0f}, camera, std::nullopt},
      {"zoom 2 halves the distance", view, {500.0f + 64.0f, 350.0f - 100.0f}, zoomed, Position{101, 98, 6}},
      {"NaN camera gives 0", view, {500.0f, 350.0f}, ViewCamera{{nan, nan}, 1.0f, 7}, Position{0, 0, 7}},
      {"far camera saturates",
       view,
       {500.0f, 350.0f},
       far,
       Position{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tile_under_point(c.view, c.point, c.camera), c.tile);
  }
}

class Pointer : public ::testing::Test {
 protected:
  UiResults results;
  // The chord is carried from one frame to the next and handed back to the handler each time,
  // while the results describe a single frame.
  bool chord = false;
  const Position tile{100, 100, 7};

  // The starting point of each case: the pointer is on the map with nothing pressed, so a test
  // sets just the inputs it is about.
  PointerFrame over_map() {
    PointerFrame f;
    f.guard_hovered = true;
    f.tile = tile;
    f.pointer = {320.0f, 240.0f};
    return f;
  }
  void frame(const PointerFrame& f) { handle_game_view_pointer(f, results, chord); }
  // Looks, closing a menu and cancelling a target are not counted here; tests check those on their
  // own.
  bool any_click() const { return results.primary_click || results.secondary_click || results.menu_click; }
};

TEST_F(Pointer, AWindowOverThePointerKeepsEveryClick) {
  PointerFrame f = over_map();
  // The tile stays set, so only the missing hover can hold the clicks back.
  f.guard_hovered = false;
  f.primary_clicked = f.secondary_clicked = true;
  frame(f);
  EXPECT_FALSE(any_click());
}

TEST_F(Pointer, SecondaryClickFillsItsSlotAndWithCtrlAsksForTheMenu) {
  PointerFrame f = over_map();
  f.secondary_clicked = true;
  frame(f);
  EXPECT_EQ(results.secondary_click, tile);
  EXPECT_FALSE(results.menu_click);

  // Cleared between the frames, so that the expectations below see only what the second one
  // records.
  results.reset();
  f.ctrl = true;
  frame(f);
  EXPECT_FALSE(results.secondary_click);
  // The menu gets the pointer's position as well as the tile, since it opens at a point on the
  // screen.
  EXPECT_EQ(results.menu_click, (MenuClick{tile, 320.0f, 240.0f}));
}

TEST_F(Pointer, AnOpenMenuClosesOnAnyClickOrEscapeAndRecordsNoMapClick) {
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    results.reset();
    PointerFrame f = over_map();
    f.guard_hovered = false;  // anywhere, over a window too
    f.menu_open = true;
    // One input per round: primary, secondary, then Escape.
    f.primary_clicked = which == 0;
    f.secondary_clicked = which == 1;
    f.escape_pressed = which == 2;
    frame(f);
    EXPECT_TRUE(results.close_context_menu);
    EXPECT_FALSE(any_click());
  }
}

TEST_F(Pointer, CrosshairIsCancelledBySecondaryOrEscapeAndCompletedByPrimary) {
  PointerFrame f = over_map();
  f.crosshair = true;
  f.secondary_clicked = true;
  frame(f);
  EXPECT_TRUE(results.cancel_targeting);
  // The click that cancels is used up by it and must not also act on the tile.
  EXPECT_FALSE(any_click());

  results.reset();
  f.secondary_clicked = false;
  f.escape_pressed = true;
  frame(f);
  EXPECT_TRUE(results.cancel_targeting);

  results.reset();
  f.escape_pressed = false;
  f.primary_clicked = true;
  frame(f);
  EXPECT_FALSE(results.cancel_targeting);
  EXPECT_EQ(results.primary_click, tile);
}

TEST_F(Pointer, PrimaryThenSecondaryThenReleasingBothLooksOnceAndClicksNothing) {
  int looks = 0;
  int clicks = 0;
  // Each step is one frame. Results are cleared but `chord` is not, because it is what links the
  // press of both buttons to their later releases. The clicked flags are set in the frame where a
  // button comes up.
  const auto step = [&](bool primary_down, bool secondary_down, bool primary_clicked, bool secondary_clicked) {
    results.reset();
    PointerFrame f = over_map();
    f.primary_down = primary_down;
    f.secondary_down = secondary_down;
    f.primary_clicked = primary_clicked;
    f.secondary_clicked = secondary_clicked;
    frame(f);
    looks += results.look_click ? 1 : 0;
    clicks += any_click() ? 1 : 0;
  };
  step(true, false, false, false);  // primary goes down
  step(true, true, false, false);   // secondary joins: the look
  // Holding both buttons must not look again, or `looks` would grow with every frame.
  step(true, true, false, false);   // held
  // Only one button is still down, yet this release belongs to the chord and must not become a
  // click on the map.
  step(false, true, true, false);   // primary released first
  // Both are up now, and the second release is swallowed as well.
  step(false, false, false, true);  // then secondary
  step(false, false, false, false);
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(clicks, 0);
  // The chord must have ended once nothing is held, otherwise the next plain click would be
  // swallowed.
  EXPECT_FALSE(chord);

  step(false, false, true, false);  // a plain click afterwards counts again
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kavra::app::windows
