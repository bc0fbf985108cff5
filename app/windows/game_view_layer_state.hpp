#pragma once
// What the game-view layer keeps from one frame to the next: the look chord's flag and the
// frame-rate meter.

#include "app/windows/debug_overlays.hpp"

namespace kavra::app::windows {

struct GameViewLayerState {
  // Set while both pointer buttons form a look chord over the game view.
  bool look_chord = false;
  FpsMeter fps_meter;
  bool fps_meter_started = false;
};

}  // namespace kavra::app::windows
