#pragma once
// The NPC windows and the outfit window in the game-view layer of the running client: each drawn
// from the App's state, its answers carried out right after it.

namespace kavra::app {
struct App;
struct UiResults;
}  // namespace kavra::app

namespace kavra::app::windows {

// In game: every NPC window; what the player types is queued in `results` for the frame to say.
void show_npc_shops_of(App& app, UiResults& results);

// While the outfit window is open: the window, then its clicks and the preview it asks for.
void show_outfit_window_of(App& app);

}  // namespace kavra::app::windows
