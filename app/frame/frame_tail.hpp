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

// The whole tail, in order.
void frame_tail(App& app, Clock::time_point now);

// Drops the animated texts, speech bubbles, creature squares, map effects and missiles whose
// lifetime has passed, in that order.
void expire_timed_lists(App& app, Clock::time_point now);

// Hands ui.scale / 100 to the zoom when it differs from the current factor by more than 0.001.
void apply_ui_scale(App& app);

// Writes the bindings to keybindings.cfg in the layout folder (made when missing); a failure is
// one warning and no retry.
void save_key_bindings(const ui::KeyBindings& bindings);

// The language choices of one frame: the options window's and the release-notes window's.
struct LanguageChoices {
  std::optional<ui::ReleaseNotesLanguage> from_options;
  std::optional<ui::ReleaseNotesLanguage> from_release_notes;
};
// The language to make current and save: the options' choice first, else the release notes',
// and only when it differs from `current`.
std::optional<ui::ReleaseNotesLanguage> language_to_save(ui::ReleaseNotesLanguage current,
                                                        const LanguageChoices& choices);

// The release-notes language step of the tail: consumes this frame's choices, saves a new one
// with preferences.cfg and hands the current language back to the options and the release notes.
void release_notes_language_step(App& app);

}  // namespace kavra::app
