#pragma once
// The game-view layer over the running client: the UI pass's body. It works out the frame's gate
// from the application state, then draws every step in order (app/windows/game_view_layer.hpp),
// leaving what the player did in the frame scratch's result slots.

namespace kavra::app {
struct App;
struct FrameScratch;
namespace hud {
struct HudFrameData;
}
}  // namespace kavra::app

namespace kavra::app::windows {

// Inside the toolkit's frame (between its start and its end), once per frame.
void show_game_view_layer(App& app, FrameScratch& scratch, hud::HudFrameData& hud_data);

}  // namespace kavra::app::windows
