#pragma once
// The client's start-up on the large set, from the start of its process to the first game frame on
// the screen, run with the program's own pieces: the asset thread body, the event-loop handlers with
// the real shell services (window, splash, atlas, application state, frame), driven by a loop that
// waits as the SDL loop would. The map preview puts the first frame in the world.
//
// It runs in a process of its own, as the program does: the benchmark program starts itself again
// with k_startup_child_flag, and the clock starts when the parent starts the child, so that loading
// the program, SDL's video start and the GL driver's start are counted. The child makes the program's
// allocator settings (app::set_allocator_settings) first, has an empty shader cache folder of its own, and reports its
// times, its peak resident size and the driver's share back through a file.
//
// Also the reference the start-up is divided by: reading every data file and decoding every
// sprite once.

#include <cstdint>
#include <string>

#include "bench/large_set.hpp"
#include "gpu/types.hpp"

namespace kavra::bench {

// When the sprite atlas is built: on the main thread while the asset thread loads the map (as the
// client does), or after the map, inside the building of the application state.
enum class AtlasWhen { WhileMapLoads, AfterMap };

// Seconds from the start of the process; each phase's end.
struct StartupTimes {
  double main_s = 0;              // main entered (the program loaded)
  double window_s = 0;            // SDL's video, the window, GL context and device made
  double splash_s = 0;            // the first splash presented
  double assets_s = 0;            // sprites and thing types read and parsed (asset thread)
  double atlas_s = 0;             // the atlas built on the main thread (0 when built with the application)
  double atlas_upload_s = 0;      // of building the atlas on the main thread: the driver's uploads
  double map_s = 0;               // the map read and parsed, its tile store built (asset thread)
  double app_s = 0;               // the application state built (its pipelines compiled)
  double first_frame_s = 0;       // the first game frame drawn, presented and finished by the GPU
  double frame_wait_s = 0;        // of the first frame: waiting for the driver to finish drawing it
  gpu::DriverWork driver;         // the driver's uploads, shader compiles and texture storage at the first frame
  std::uint64_t peak_rss_kb = 0;  // the process's peak resident size at the first frame
  std::string error;              // not empty: the start-up did not reach a game frame
};

// argv[1] of the benchmark program when it runs as the start-up's process.
inline constexpr const char* k_startup_child_flag = "--startup-child";

// Starts the start-up's process for the large set and waits for its report. The interface's text is
// rasterised at `raster_percent` (the interface size times the screen's pixels per point, in
// percent) from the first game frame on, as a large interface size or a high-density screen has it.
StartupTimes run_startup_in_process(const LargeSet& set, AtlasWhen when, int raster_percent = 100);

// The start-up's process: main() hands over when argv[1] is k_startup_child_flag.
int startup_child_main(int argc, char** argv);

// Reads Kavra.spr, Kavra.dat, items.kvx and the map into new buffers and decodes every sprite
// once; the seconds it took, or a negative number when a file did not read.
double read_and_decode_seconds(const LargeSet& set);

}  // namespace kavra::bench
