#pragma once
// Two phases around the per-frame facts: the animated item icons in the preamble, and before the
// UI pass the data the windows take from the whole state, of which today the item texture caches
// (pointed at the UI's texture store, the sprites and the thing types; the first frame that has
// them makes the swirl, the windows' look-ups the items' pictures).

#include "app/frame/frame_update.hpp"

namespace kavra::app {

struct App;

// Points each animated item icon at its frame for the time since start.
void animated_icons_phase(App& app);

void window_data_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
