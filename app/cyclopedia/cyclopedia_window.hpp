#pragma once
// The cyclopedia window: its frame, the title bar with a one-line summary, the tab strip, Refresh,
// and the tab area, where each tab draws through its own file (the Bestiary tab with its creature
// page, the Tasks tab's cards, the Quests tab, the Houses tab's lists with its detail pane, and the
// Titles tab).
//
// The window keeps nothing of its own between frames: all it shows and remembers is in the state.
// It never talks to the network: what it wants from the server it returns as requests. UI thread,
// inside the toolkit's frame.

#include <vector>

#include "app/cyclopedia/cyclopedia_state.hpp"
#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

// Closed: nothing is drawn and nothing is asked. Open: the selected creature's page is asked for
// when it is due, then the window is drawn; its close button closes it. Returns this frame's
// requests in the order they arose.
std::vector<CyclopediaRequest> draw_cyclopedia_window(CyclopediaState& state, const CyclopediaPictures& pictures,
                                                      CyclopediaClock::time_point now);

// The window's body under its title row in `frame.body` (at least its least layout, 780 × 602): the
// tab strip and the selected tab.
void draw_cyclopedia_body(CyclopediaFrame& frame);

}  // namespace kavra::app
