#pragma once
// Read views of the application state that several frame phases share.

#include "app/frame/creature_draw_list.hpp"
#include "assets/dat_file.hpp"

namespace kavra::app {

struct App;

// The item types, or an empty table while none are loaded.
const assets::DatFile& app_thing_types(const App& app);

// What the draw-list builders read of the App in this frame.
DrawInputs app_draw_inputs(App& app);

}  // namespace kavra::app
