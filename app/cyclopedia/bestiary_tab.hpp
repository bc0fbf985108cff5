#pragma once
// The cyclopedia's Bestiary tab: the SHOW and DIFFICULTY filters with their counts and the
// completion bar in the left pane, the search box, the paged grid of creature cards with its pager
// and wheel in the middle, and the creature page in the right pane. UI thread, inside the window.

#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

void draw_bestiary_tab(CyclopediaFrame& frame);

}  // namespace kavra::app
