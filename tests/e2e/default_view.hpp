#pragma once
// The HUD's default game view in the program's usual 1280 × 720 window, one point a pixel. The
// "Game" window stands at (20, 20), 960 points wide, and reaches down to the menu bar's top
// (y = 682); the world lies below its 16-point strip, from y = 36, 646 pixels high. It keeps the
// base view's 480 × 352 shape, as large as that height allows (881 × 646, a scale of 646 / 352),
// centred across the window's width, with the middle of the player's tile at its centre.

namespace kavra::e2e {

inline constexpr int k_view_left = 60;
inline constexpr int k_view_top = 36;
inline constexpr int k_view_width = 881;
inline constexpr int k_view_height = 646;
// The middle of the player's tile.
inline constexpr int k_view_centre_x = 500;
inline constexpr int k_view_centre_y = k_view_top + k_view_height / 2;
// A tile's side, 32 × 646 / 352 = 58.7 pixels, rounded: a few tiles from the player land within a
// couple of pixels of the tile's true place.
inline constexpr int k_view_tile = 59;

// The hint button in the default layout: at the world's top, left of the Hotkeys window (which
// stands from x = 720 over the view's right part), its 22-point disc from (690, 44) to (712, 66);
// with its halo it takes (681, 35) to (721, 75). The "Hints" window opens under it, its top-right
// corner at (712, 72).
inline constexpr int k_hint_button_left = 690;
inline constexpr int k_hint_button_top = 44;
inline constexpr int k_hint_button_right = 712;
inline constexpr int k_hint_button_bottom = 66;

}  // namespace kavra::e2e
