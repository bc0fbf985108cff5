#pragma once
// The pointer over the game view in the running client: one invisible button over the world's
// rectangle in the game viewport's own window, so that any window above it keeps its clicks; the
// click slots; and the drags that start, or end, on the world.

#include "app/windows/game_view_pointer.hpp"

namespace kavra::app {
struct App;
struct FrameScratch;
}  // namespace kavra::app

namespace kavra::app::windows {

// The zoom of the world view (world pixels to physical pixels) while no view has been drawn yet.
inline constexpr float k_view_zoom = 1.0f;

// The camera of the world view this frame: the middle of the player's glide tile, rounded, and the
// zoom at which the world is shown.
ViewCamera view_camera_of(const App& app, const FrameScratch& scratch);

// In the game, inside the toolkit's frame.
void game_view_pointer_input(App& app, FrameScratch& scratch);

// The system's crosshair cursor for this frame.
void show_crosshair_cursor();

}  // namespace kavra::app::windows
