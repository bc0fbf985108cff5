#pragma once
// The cyclopedia's Tasks tab: the active kill task with "Track kills" and "Cancel task", the
// search box, and the offered tasks as a row of cards paged sideways by the arrows and the wheel,
// each with "Start", its progress or "Completed". Asks for something only through the frame's
// requests. UI thread, inside the window.

#include "app/cyclopedia/cyclopedia_view.hpp"

namespace kavra::app {

void draw_task_tab(CyclopediaFrame& frame);

}  // namespace kavra::app
