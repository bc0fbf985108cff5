/*
 * Empties the slots that a UI pass fills, and turns a finished window drag into a snapped
 * position. Snapping spans frames: the caller passes the same memory each time, a press fills it,
 * and the release compares it with the current rectangles. The resulting snap is only a value
 * until apply_window_snap writes it to the HUD or the toolkit.
 */
#include "app/frame/ui_handoff.hpp"

#include <algorithm>

#include "app/frame/frame_collections.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Result slots
// ---------------------------------------------------------------------------------------------

void UiResults::drop_clicks_and_intents() {
  intents.clear();
  pending_context_action.reset();
  close_context_menu = false;
  new_context_menu.reset();
  cancel_targeting = false;
  primary_click.reset();
  secondary_click.reset();
  look_click.reset();
  menu_click.reset();
  npc_lines.clear();
}

// A new slot must be emptied here or in drop_clicks_and_intents, or its value leaks into the next
// frame.
void UiResults::reset() {
  drop_clicks_and_intents();
  death_dialog_dismissed = false;
  confirm_yes = false;
  confirm_no = false;
  move_count_confirm = false;
  move_count_cancel = false;
  marker_save = false;
  marker_delete = false;
  marker_cancel = false;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Window snapping
// ---------------------------------------------------------------------------------------------

std::optional<WindowSnap> snap_moved_window(WindowSnapMemory& memory, SnapMode mode, const SnapFrameInput& input) {
  if (mode == SnapMode::Off) {
    memory.remembered.reset();
    return std::nullopt;
  }
  // This runs before the release test, so a click within one frame compares the windows with
  // themselves and snaps nothing. A second press overwrites the first.
  if (input.pressed) memory.remembered.emplace(input.windows.begin(), input.windows.end());
  if (!input.released || !memory.remembered) return std::nullopt;
  const std::vector<WindowRect> before = std::move(*memory.remembered);
  // Moving the vector out leaves the optional engaged, so without this reset a later release
  // without a press would pass the check above.
  memory.remembered.reset();

  for (const WindowRect& now : input.windows) {
    const auto was = std::find_if(before.begin(), before.end(), [&](const WindowRect& w) { return w.id == now.id; });
    // A window that was not there at the press has no starting position to compare.
    if (was == before.end()) continue;
    if (was->rect.left == now.rect.left && was->rect.top == now.rect.top) continue;
    if (was->rect.width() != now.rect.width() || was->rect.height() != now.rect.height()) continue;
    // The first window that was dragged is the only one looked at.
    const std::vector<ui::Rect> others = collect_entries_except(input.windows, now.id);
    const std::optional<ui::Vec2f> pos = ui::snap_window_rect(now.rect, others, input.screen);
    if (!pos) return std::nullopt;
    return WindowSnap{now.id, *pos};
  }
  return std::nullopt;
}

void apply_window_snap(const WindowSnap& snap, ui::GameHud& hud, ui::WindowAreas& areas) {
  if (snap.id == ui::window_id(ui::kMinimapWindow)) {
    hud.minimap.pos = snap.pos;
    return;
  }
  // The HUD places the game viewport from its own position every frame: a move through the
  // toolkit alone would be undone in the next one.
  if (snap.id == ui::window_id(ui::kGameViewWindow)) {
    hud.game_view_pos = snap.pos;
    return;
  }
  areas.move_area(snap.id, snap.pos);
}

}  // namespace kavra::app
