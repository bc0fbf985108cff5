#pragma once
// Two phases around the per-frame facts: the animated item icons in the preamble, and before the
// UI pass the data the windows take from the whole state, of which today the item texture caches
// (made once, on the first frame that has the UI's texture store).

#include "app/frame/frame_update.hpp"

namespace kavra::app {

struct App;

// Points each animated item icon at its frame for the time since start.
void animated_icons_phase(App& app);

void window_data_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
