#pragma once
// The cyclopedia's Quests tab: the quest log on the left, open quests first, and the selected
// quest on the right with its info line, description, "Track quest" and its missions with their
// counters. Sends nothing: it changes only the selection and the tracked quests. UI thread, inside
// the window.

#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

void draw_quest_tab(CyclopediaFrame& frame);

}  // namespace kavra::app
