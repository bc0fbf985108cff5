#pragma once
// What the event loop calls besides the frame itself (frame_update is in
// app/frame/frame_update.hpp): building the application state, handing window events to the
// frame's input, and the saves at the end.

#include "app/frame/frame_update.hpp"
#include "app/shell/app_start.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/graphics.hpp"
#include "app/shell/workers.hpp"

union SDL_Event;

namespace kavra::app {

// The application state from the window and the asset thread's result (app_new); `atlas` is the
// one already built from `assets.sprites`, if any, and `prepared` the start preparation made from
// the same assets and map meanwhile, if any.
App build_app(Graphics graphics, LoadedAssets assets, std::optional<render::SpriteAtlas> atlas = std::nullopt,
              std::optional<StartPreparation> prepared = std::nullopt);

// Hands a window event to the frame's input record and the toolkit's input; true when the toolkit
// wants a repaint.
bool feed_ui_input(App& app, const SDL_Event& event);

// What the application saves when it ends: the character's layout and hotkeys (in the game) and window.cfg.
void save_app_on_exit(App& app);

}  // namespace kavra::app
