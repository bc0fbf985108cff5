#pragma once
// Window places that follow the screen: when the toolkit's screen changes size in the game (the
// program's window resized, or another interface size), every window's place is carried from the
// old size to the new by the factors new / old that fit a saved layout to another screen. On an axis
// that shrank, a window is then moved in so that it lies wholly in the room above the menu bar where
// its size allows; on one that grew, it is kept 60 points inside the right and bottom edges as a
// layout is. Growing the screen again brings each window back to its place.

#include <optional>
#include <unordered_map>

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {

struct App;

// What the places keep from one frame to the next.
struct ScreenFollowState {
  // The toolkit's screen size in points at the last UI pass; none before the first.
  std::optional<ui::Vec2f> screen;
  // Where a window would stand on the current screen had the screen's edges not held it back, and
  // where the last change put it.
  struct Followed {
    ui::Vec2f unlimited;
    ui::Vec2f placed;
  };
  // Window id -> its place as followed. A window pushed inside by a smaller screen and not moved
  // since goes on from where it would have stood, so the squeeze is undone when the screen grows.
  std::unordered_map<ui::WindowId, Followed> followed;
};

// The place of window `id` of `size` at `pos` on a screen of size `from`, carried to a screen of
// size `to` whose room above the menu bar is `room`.
ui::Vec2f follow_place(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f size, ui::Vec2f from,
                       ui::Vec2f to, const ui::Rect& room);

// Before the toolkit's frame, with its screen size of this frame set: when it differs from the size
// `state` kept from the last pass while the game is shown, moves the toolkit's windows, the minimap's and the game
// view's places, and the positions still waiting for their windows (side windows, side panels, containers of a layout).
// A screen of no size (a minimised window) changes nothing.
void follow_screen_size(ScreenFollowState& state, App& app);

}  // namespace kavra::app
