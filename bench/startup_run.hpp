#pragma once
// The client's start-up on the large set, from the start of the asset thread to the first game
// frame on the screen, run with the program's own pieces: the asset thread body, the event-loop
// handlers with the real shell services (window, splash, atlas, application state, frame), driven
// by a loop that waits as the SDL loop would. The map preview puts the first frame in the world.
// Also the reference it is divided by: reading every data file and decoding every sprite once.

#include <string>

#include "bench/large_set.hpp"

namespace kavra::bench {

// When the sprite atlas is built: on the main thread while the asset thread loads the map (as the
// client does), or after the map, inside the building of the application state.
enum class AtlasWhen { WhileMapLoads, AfterMap };

// Seconds from the start of the asset thread; each phase's end.
struct StartupTimes {
  double window_s = 0;       // window, GL context and device made (the software renderer's start)
  double splash_s = 0;       // window, device and the first splash presented
  double assets_s = 0;       // sprites and thing types loaded (asset thread)
  double atlas_s = 0;        // the atlas built on the main thread (0 when built with the application)
  double map_s = 0;          // the map loaded (asset thread)
  double app_s = 0;          // the application state built
  double first_frame_s = 0;  // the first game frame drawn, presented and finished by the GPU
  std::string error;         // not empty: the start-up did not reach a game frame
};

// Sets the environment for the large set and the map preview, with settings in a folder of its own.
StartupTimes run_startup_to_first_frame(const LargeSet& set, AtlasWhen when);

// Reads Kavra.spr, Kavra.dat, items.kvx and the map into new buffers and decodes every sprite
// once; the seconds it took, or a negative number when a file did not read.
double read_and_decode_seconds(const LargeSet& set);

}  // namespace kavra::bench
