#pragma once
// The frame's bookkeeping between the network events and the render passes: the creature step
// animations advance, timed world decorations whose time is over are dropped, the UI scale
// reaches the toolkit's zoom, the HUD's options are copied, and changed key bindings and a newly
// chosen release-notes language are saved.

#include <filesystem>
#include <optional>

#include "app/frame/frame_state.hpp"
#include "ui/keybindings.hpp"
#include "ui/records_release_notes.hpp"

namespace kavra::app {

struct App;

// The whole tail, in order. `options_language` is the language the Options window shows after this
// frame's pass (in game; its pick is flagged in the HUD).
void frame_tail(App& app, Clock::time_point now, ui::ReleaseNotesLanguage* options_language = nullptr);

// Drops the animated texts, speech bubbles, creature squares, map effects and missiles whose
// lifetime has passed, in that order.
void expire_timed_lists(App& app, Clock::time_point now);

// Hands ui.scale / 100 to the zoom when it differs from the current factor by more than 0.001.
void apply_ui_scale(App& app);

// Writes the bindings to keybindings.cfg in the layout folder (made when missing); a failure is
// one warning and no retry.
void save_key_bindings(const ui::KeyBindings& bindings);

}  // namespace kavra::app
