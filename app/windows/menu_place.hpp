#pragma once
// Where a menu or pop-up opens beside what opened it: a point (the right-click menu of the game
// view) or a control's rectangle (the battle list's filter button). It opens downward from the
// anchor, from its left edge, when it fits on the screen there; when it would cross the screen's
// bottom edge it opens upward from the anchor, and when it would cross the right edge it opens
// leftward from the anchor's right edge, so that every entry stays on the screen. This is the
// toolkit's own rule for its drop-down lists.

struct ImRect;

namespace kavra::app {

// Places the toolkit window `window_name`, which begins next, as a menu at `anchor`. Its size is
// what the toolkit measured of its content in the frames before. A window that was not shown in
// the last frame is hidden for its first frame while the toolkit measures its new content, as the
// toolkit does with its own pop-ups, so that it is never seen where its old size placed it.
void place_next_menu(const char* window_name, const ImRect& anchor);

// The same for the pop-up `str_id` (under the current id) before its BeginPopup.
void place_next_popup(const char* str_id, const ImRect& anchor);

}  // namespace kavra::app
