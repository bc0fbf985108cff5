#pragma once
// The render passes of a frame and its dump, after the frame has applied its events: the world
// view's geometry in the game-view panel (and the world target's size), the frame keys (F10, and
// PageUp / PageDown in the map preview), the world draw list of every drawn floor with the
// missiles, the world pass into the world target, the main pass (title art before the game; the
// background, the world image and the UI in the game), submission and present, and the dump step.
//
// Sections:
//   [SECTION] The world draw list
//   [SECTION] Phases over the application state

#include <cstdint>
#include <span>

#include "app/frame/creature_draw_list.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/world_draw_list.hpp"

namespace kavra::app {

struct App;
struct FrameScratch;

// ---------------------------------------------------------------------------------------------
// [SECTION] The world draw list
// ---------------------------------------------------------------------------------------------

// Appends every missile of `projectiles` at its place in flight at the frame's clock, on the
// viewed floor's plane. Missile ids of 0 or past the table are skipped.
void push_missiles(const DrawInputs& in, WorldDrawList& list, std::span<const Projectile> projectiles);

// The whole world draw list of a frame: the floors drawn before the viewed one, the viewed floor
// and the missiles, then the floors above it up to `roof_cut`; each floor with its creatures and
// effects, around the player's position. Resets `list` first and finishes it.
void build_world_frame_list(const DrawInputs& in, WorldDrawList& list, FloorCreatureMap& creatures,
                            std::uint8_t viewed_floor, std::int8_t roof_cut);

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases over the application state
// ---------------------------------------------------------------------------------------------

// The dump-and-exit deadline has passed: a dump is requested for this frame.
void auto_dump_deadline_phase(App& app, FrameScratch& scratch);
// Geometry, frame keys, world draw list, world pass, main pass, submission and present (the
// scratch keeps a handle of the drawn texture for the dump). A frame whose surface texture cannot
// be acquired reconfigures the surface and draws nothing.
void render_passes_phase(App& app, FrameScratch& scratch);
// The dump step, which may end the process; a frame that drew nothing keeps the request.
void frame_dump_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
