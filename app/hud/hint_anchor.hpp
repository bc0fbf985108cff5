#pragma once
// Where the hint button stands over the game view: the anchor rectangle the HUD gives it (the
// button takes the anchor's right and top edges and lies just inside that corner, its count badge
// left of it). The HUD puts the anchor where the windows at their default places leave the game
// view free, so that in a layout nobody has moved the button hides no window's title bar, close
// button or body. It does not run from a window the player moves onto it: that window is drawn
// over the button and takes the clicks on itself.

#include <optional>
#include <span>

#include "ui/hud_state.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::hud {

// The anchor beside `windows` (rectangles of windows): `view` is the game view's window, `world` the
// rectangle under its title strip, and `reach` the button's clickable area with its widest count
// badge, relative to the anchor's top-right corner. The anchor's corner is the highest, then the
// rightmost, from which that area with 8 points around it lies in the world and overlaps none of
// the windows. Where the windows leave no such room (a small screen at a large interface size,
// where the windows cover the world), the button stands at the left end of the title strip, after
// its label, its top on the view's top edge, a part of the game view that the windows keep clear.
ui::Rect hint_anchor_beside(const ui::Rect& view, const ui::Rect& world, std::span<const ui::Rect> windows,
                            const ui::Rect& reach);

// The anchor of this toolkit frame, once the side windows and side panels have been begun: beside
// every one of them that is shown, at its default place (the place a fresh start gives it, carried
// to this screen by the room rule of `places`) and at its shown size. None before the game view has
// been shown.
std::optional<ui::Rect> hint_anchor(const ui::GameHud& hud, const ui::WindowPlaces& places, const ui::Rect& reach);

}  // namespace kavra::app::hud
