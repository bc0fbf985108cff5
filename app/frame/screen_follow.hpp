#pragma once
// Window places that follow the screen. Every ordinary window keeps the place the player chose for it
// (ui/window_room.hpp), kept at the size of the screen the world was entered on, and the toolkit's
// frame shows it in the room above the menu bar. This side sets up the places of each frame (the
// screen, the room, the reference screen at entry), carries the places that wait for their windows
// and the game view's place to a screen of another size, and turns a captured layout back into the
// places the player chose for the saves.

#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

struct App;

// Before the toolkit's frame, with its screen size of this frame set: records the screen and the room
// above the menu bar in `places` (no room outside the game, where the places start anew; the places
// of the windows no layout keeps, the VIP and ignore lists, are kept for the next entry of the run).
// When the screen differs from the last pass's in the game, carries the game view's place and the
// places still waiting for their windows (side windows, side panels, containers of a layout) to it. A
// screen of no size (a minimised window) changes nothing.
void follow_screen_size(ui::WindowPlaces& places, App& app);

// On entering the world on a screen of `screen` points: the places start anew with that screen as the
// reference, and the places of the layout read (`read`, as the file has it, before it is rescaled to
// the screen) and those kept from an earlier session of the run wait for their windows. A layout's
// places are kept as the rescaling carries them but not rounded, so that the layout saved from them
// reads back at its own screen size exactly; the toolkit's memory of a window from an earlier session
// counts for nothing until the window is shown again.
void enter_chosen_places(ui::WindowPlaces& places, const std::optional<ui::WindowLayout>& read, ui::Vec2f screen);

// The places of a layout applied in the game (a preset, `read` as stored) wait for those of its
// windows that have not been shown in this session.
void wait_at_layout_places(ui::WindowPlaces& places, const ui::WindowLayout& read, ui::Vec2f screen);

// A layout captured from the windows as they stand on its screen, turned into what the player chose:
// every position goes to its window's chosen place and every size the room squeezed to the window's
// own size, so that a window the screen squeezed is saved as the player left it; a window not shown
// since the entry keeps the place and size that wait for it. Places are not rounded, so that the
// layout reads back at another screen size where it stood. The layout's screen size becomes the
// reference screen. Unchanged outside the game or without a screen size.
void keep_chosen_places(const ui::WindowPlaces& places, ui::WindowLayout& layout);

}  // namespace kavra::app
