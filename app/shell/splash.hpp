#pragma once
// The splash: the built-in title art on black, shown while the asset thread loads the game data.

namespace kavra::app {

struct Graphics;

// Draws and presents one splash frame. A surface without a usable frame is configured again and
// nothing is drawn (the next redraw tries again). The first presented splash shows the window and
// fits it to the display with its frame (fit_shown_window_to_display), unless KAVRA_AUTO_DUMP_SECS
// gives a dump period: then the window is never shown.
void render_splash(Graphics& graphics);

}  // namespace kavra::app
