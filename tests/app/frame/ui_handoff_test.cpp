/*
 * Exercises the hand-off of UI results to the rest of the frame and the snapping of a dragged
 * window. The result slots are filled by hand and then cleared in whole or in part. Each snapping
 * test keeps one memory across frames: a frame with the press remembers the rectangles, the test
 * then edits the window list, and a frame with the release compares the two and may return a snap.
 * The last test passes such a snap on to see whether the HUD or the window areas receive the
 * position. Rectangles and screen are plain data, so no toolkit context is needed.
 */
#include "app/frame/ui_handoff.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kavra::app {
namespace {

TEST(UiResults, reset_empties_every_slot) {
  UiResults r;
  // Each slot checked below first gets something other than its empty state, so a reset that
  // forgot one of them would fail here.
  r.intents.push_back(intent::RequestChannels{});
  r.pending_context_action = ContextAction{context_action::SetOutfit{}};
  r.close_context_menu = true;
  r.new_context_menu = ContextMenu{};
  r.cancel_targeting = true;
  r.primary_click = core::Position{1, 2, 7};
  r.secondary_click = core::Position{1, 2, 7};
  r.look_click = core::Position{1, 2, 7};
  r.menu_click = MenuClick{{1, 2, 7}, 3.0f, 4.0f};
  r.npc_lines.push_back({"Ferrin", "hi"});
  r.death_dialog_dismissed = r.confirm_yes = r.confirm_no = true;
  r.move_count_confirm = r.move_count_cancel = true;
  r.marker_save = r.marker_delete = r.marker_cancel = true;
  r.reset();
  const UiResults empty;
  EXPECT_TRUE(r.intents.empty());
  EXPECT_FALSE(r.pending_context_action || r.new_context_menu || r.primary_click || r.secondary_click || r.look_click ||
               r.menu_click);
  EXPECT_TRUE(r.npc_lines.empty());
  EXPECT_FALSE(r.close_context_menu || r.cancel_targeting || r.death_dialog_dismissed || r.confirm_yes ||
               r.confirm_no || r.move_count_confirm || r.move_count_cancel || r.marker_save || r.marker_delete ||
               r.marker_cancel);
}

TEST(UiResults, dropping_clicks_and_intents_keeps_the_dialog_flags) {
  UiResults r;
  r.intents.push_back(intent::RequestChannels{});
  r.primary_click = core::Position{1, 2, 7};
  r.npc_lines.push_back({"Ferrin", "hi"});
  r.confirm_yes = true;
  // NPC lines go together with the clicks and intents, while an answer already given in a dialog
  // has to survive.
  r.drop_clicks_and_intents();
  EXPECT_TRUE(r.intents.empty());
  EXPECT_FALSE(r.primary_click);
  EXPECT_TRUE(r.npc_lines.empty());
  EXPECT_TRUE(r.confirm_yes);
}

TEST(ReleaseNotes, closed_window_is_dropped_open_one_kept) {
  struct Notes {
    // The function accepts this local type, so it is generic and relies on nothing but the open
    // flag.
    bool open = true;
  };
  std::optional<Notes> notes = Notes{};
  drop_closed_release_notes(notes);
  EXPECT_TRUE(notes);
  notes->open = false;
  drop_closed_release_notes(notes);
  EXPECT_FALSE(notes);
}

// -- Window snapping -----------------------------------------------------------------------

constexpr ui::Rect k_screen{0.0f, 0.0f, 1000.0f, 800.0f};
const ui::WindowId k_a = ui::window_id(ui::kStatsWindow);
const ui::WindowId k_b = ui::window_id(ui::kChatWindow);
const ui::WindowId k_minimap = ui::window_id(ui::kMinimapWindow);

// Carries the snap memory from one frame to the next; without it a release would have no earlier
// rectangles to compare with.
struct SnapDriver {
  WindowSnapMemory memory;
  std::vector<WindowRect> windows;

  std::optional<WindowSnap> frame(bool pressed, bool released, SnapMode mode = SnapMode::On) {
    return snap_moved_window(memory, mode, SnapFrameInput{pressed, released, windows, k_screen});
  }
  // Changes the rectangle in place and keeps the list order; an id that is not in the list changes
  // nothing.
  void set(ui::WindowId id, ui::Rect rect) {
    for (WindowRect& w : windows) {
      if (w.id == id) w.rect = rect;
    }
  }
};

TEST(WindowSnapping, dropped_window_snaps_to_its_neighbour) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}, {k_b, {500, 100, 700, 300}}};
  EXPECT_FALSE(d.frame(true, false));
  d.set(k_b, {305, 105, 505, 305});  // dragged to 5 points right of A
  const auto snap = d.frame(false, true);
  ASSERT_TRUE(snap);
  EXPECT_EQ(snap->id, k_b);
  // The left edge goes from 305 to A's right edge at 300 and the top from 105 to A's top at 100,
  // so both axes are pulled by 5.
  EXPECT_EQ(snap->pos, (ui::Vec2f{300.0f, 100.0f}));
  EXPECT_EQ(snap->pos,
            *ui::snap_window_rect({305, 105, 505, 305}, std::vector<ui::Rect>{{100, 100, 300, 300}}, k_screen));
  // The remembered rectangles were taken: a second release snaps nothing.
  EXPECT_FALSE(d.frame(false, true));
}

TEST(WindowSnapping, resize_never_snaps) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}, {k_b, {500, 100, 700, 300}}};
  d.frame(true, false);
  // The width grows from 200 to 395 while the left edge moves from 500 to 305, so a changed corner
  // alone must not count as a move.
  d.set(k_b, {305, 100, 700, 300});  // left edge dragged: moved and resized
  EXPECT_FALSE(d.frame(false, true));
  d.frame(true, false);
  d.set(k_b, {500, 100, 705, 305});  // bottom-right corner dragged: size changed, corner not
  EXPECT_FALSE(d.frame(false, true));
}

TEST(WindowSnapping, only_the_first_moved_window_is_looked_at) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}, {k_b, {500, 100, 700, 300}}};
  d.frame(true, false);
  d.set(k_a, {400, 400, 600, 600});  // far from anything: no snap
  d.set(k_b, {305, 100, 505, 300});  // would snap, but comes second
  EXPECT_FALSE(d.frame(false, true));
}

TEST(WindowSnapping, release_without_a_press_or_with_snapping_off_does_nothing) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}, {k_b, {500, 100, 700, 300}}};
  // No press has filled the memory yet, so there is nothing to compare the windows with.
  EXPECT_FALSE(d.frame(false, true));
  d.frame(true, false);
  // The gap to A is 305 - 300 = 5, as in the neighbour test, so it is the mode that prevents the
  // snap.
  d.set(k_b, {305, 120, 505, 320});
  // Turned off in the frame of the release: nothing snaps and the memory is gone.
  EXPECT_FALSE(d.frame(false, true, SnapMode::Off));
  EXPECT_FALSE(d.memory.remembered);
  EXPECT_FALSE(d.frame(false, true));
}

TEST(WindowSnapping, window_unknown_at_the_press_is_skipped) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}};
  d.frame(true, false);
  // This window also sits 5 points from A, but it has no rectangle from the press and so cannot be
  // recognised as moved.
  d.windows.push_back({k_b, {305, 120, 505, 320}});
  EXPECT_FALSE(d.frame(false, true));
}

// Records the moves it is asked for and reports success, which shows whether a snap went through
// the window areas or through a HUD field.
class RecordingAreas final : public ui::WindowAreas {
 public:
  std::optional<ui::Rect> area(ui::WindowId) const override { return std::nullopt; }
  bool move_area(ui::WindowId id, ui::Vec2f pos) override {
    moved[id] = pos;
    return true;
  }
  ui::Rect screen_rect() const override { return k_screen; }
  std::map<ui::WindowId, ui::Vec2f> moved;
};

TEST(WindowSnapping, minimap_snaps_through_the_hud_field) {
  SnapDriver d;
  d.windows = {{k_a, {100, 100, 300, 300}}, {k_minimap, {500, 100, 680, 280}}};
  d.frame(true, false);
  // The size stays 180 by 180, so this is a pure move; the left edge at 306 is 6 points from A's
  // right edge at 300.
  d.set(k_minimap, {306, 100, 486, 280});
  const auto snap = d.frame(false, true);
  ASSERT_TRUE(snap);
  ui::GameHud hud;
  RecordingAreas areas;
  apply_window_snap(*snap, hud, areas);
  EXPECT_EQ(hud.minimap.pos, (ui::Vec2f{300.0f, 100.0f}));
  // The position must reach the HUD field alone, with no request to the window areas.
  EXPECT_TRUE(areas.moved.empty());

  apply_window_snap(WindowSnap{k_b, {1.0f, 2.0f}}, hud, areas);
  EXPECT_EQ(areas.moved.at(k_b), (ui::Vec2f{1.0f, 2.0f}));
  EXPECT_EQ(hud.minimap.pos, (ui::Vec2f{300.0f, 100.0f}));

  // The game viewport, like the minimap, is placed by the HUD from its own field.
  apply_window_snap(WindowSnap{ui::window_id(ui::kGameViewWindow), {0.0f, 0.0f}}, hud, areas);
  EXPECT_EQ(hud.game_view_pos, (ui::Vec2f{0.0f, 0.0f}));
  // The one entry is still the chat window's, so the viewport snap added none.
  EXPECT_EQ(areas.moved.size(), 1u);
}

}  // namespace
}  // namespace kavra::app
