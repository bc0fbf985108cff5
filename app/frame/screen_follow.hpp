#pragma once
// Window places that follow the screen: every window keeps the place the player chose for it (where
// the player or a layout put it), kept at the size of the screen the world was entered on. When the
// toolkit's screen changes size in the game (the program's window resized, or another interface
// size), each window goes to that place carried to the new screen by the factors new / old that fit
// a saved layout to another screen, moved in by as little as needed to lie wholly in the room above
// the menu bar where its size allows. Growing the screen again brings each window back to its place,
// and the layout save writes the chosen places, not the squeezed ones.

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
  // The screen the world was entered on: the chosen places are kept at its size. None outside the game.
  std::optional<ui::Vec2f> reference;
  // The place the player chose, at the size of `reference`, and where the last change put the window.
  struct Followed {
    ui::Vec2f chosen;
    ui::Vec2f placed;
  };
  // Window id -> its places. A window still where the last change put it keeps its chosen place; one
  // moved since (by the player, or by a layout) has chosen where it stands.
  std::unordered_map<ui::WindowId, Followed> followed;
};

// The place the player chose for window `id` standing at `pos` on a screen of size `screen`, at the
// size of the reference screen.
ui::Vec2f chosen_place(const ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f screen);

// The place of window `id` of `size` at `pos` on a screen of size `from`, carried to a screen of
// size `to` whose room above the menu bar is `room`: the chosen place carried there and kept in the room.
ui::Vec2f follow_place(ScreenFollowState& state, ui::WindowId id, ui::Vec2f pos, ui::Vec2f size, ui::Vec2f from,
                       ui::Vec2f to, const ui::Rect& room);

// Before the toolkit's frame, with its screen size of this frame set: when it differs from the size
// `state` kept from the last pass while the game is shown, moves the toolkit's windows, the minimap's and the game
// view's places, and the positions still waiting for their windows (side windows, side panels, containers of a layout).
// A screen of no size (a minimised window) changes nothing.
void follow_screen_size(ScreenFollowState& state, App& app);

// A layout captured from the windows as they stand on its screen, turned into the places the player
// chose: every position goes to its window's chosen place (rounded), so that a window the screen
// squeezed is saved where the player put it, and the layout's screen size becomes the reference
// screen. Unchanged outside the game or without a screen size.
void keep_chosen_places(const ScreenFollowState& state, ui::WindowLayout& layout);

}  // namespace kavra::app
