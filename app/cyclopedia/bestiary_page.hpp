#pragma once
// The bestiary's creature page, the right-hand side of the Bestiary tab: for the selected creature
// its portrait, name, difficulty, experience and kills, a progress bar, the sections the server
// reveals in stages (creature, loot, strengths and weaknesses, hunter's bonus), the kill task that
// covers it, and the "Track kills" and "Go to task" controls. It keeps no state of its own and
// sends nothing. UI thread, inside the "bestiary_detail" scroll area.

#include "app/cyclopedia/cyclopedia_state.hpp"
#include "app/cyclopedia/cyclopedia_view.hpp"
#include "ui/widgets.hpp"

namespace kavra::app {

// `rect` is the detail pane's inner rectangle; the page uses its left edge to its right edge − 8, the
// right edge being the scroll area's content edge, left of its scrollbar while that is shown.
void draw_bestiary_detail(CyclopediaState& state, const ui::WidgetRect& rect, const CyclopediaPictures& pictures);

}  // namespace kavra::app
