#pragma once
// The cyclopedia's Titles tab: the titles the server lists, the one shown to others, the progress
// of the bestiary titles, and "Show" and "Show no title", which only ask the server; the mark
// moves when its next list arrives. UI thread, inside the window.

#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

void draw_title_tab(CyclopediaFrame& frame);

}  // namespace kavra::app
