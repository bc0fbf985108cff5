/*
 * Brings the state kept between frames up to date once the frame's events are in, working from one
 * instant passed in by the caller. Creature animations and timed lists are moved on first, then
 * the zoom is compared with the application's copy of the UI options, and only after that is this
 * copy refreshed from the HUD. A scale changed in the HUD therefore reaches the zoom in the
 * following frame's tail. Outside the game there is no HUD, so no options are copied and no
 * bindings are written.
 */
#include "app/frame/frame_tail.hpp"

#include <imgui.h>

#include <cmath>
#include <mutex>
#include <span>
#include <system_error>

#include "app/frame/app_views.hpp"
#include "app/frame/creature_steps.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "app/screens/release_notes_language_step.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/character_files.hpp"
#include "app/shell/dirs.hpp"
#include "app/shell/preferences.hpp"
#include "app/shell/settings_file.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_frame_tail_log = "kavra_app";

// The key-binding editor marks its changes on the HUD; they are written once, here.
void save_bindings_if_dirty(ui::GameHud& hud) {
  if (!hud.bindings_dirty) return;
  // Cleared before the write, so a save that fails is not tried again in the next frame; the next
  // marked change writes the bindings again.
  hud.bindings_dirty = false;
  save_key_bindings(hud.key_bindings);
}

}  // namespace

void expire_timed_lists(App& app, Clock::time_point now) {
  retain_young_texts(app.world_events.animated_texts, now);
  retain_live_speech_texts(app.speech_texts, now);
  expire_creature_squares(app.creature_square_times, now);
  const assets::DatFile& things = app_thing_types(app);
  retain_running_effects(app.frame.map_effects, std::span<const assets::ThingType>(things.effects), now);
  retain_flying_missiles(app.frame.projectiles, now);
}

void apply_ui_scale(App& app) {
  const float wanted = zoom_factor_for_scale(app.ui_options.scale);
  // The UI pass applies the zoom before this runs, so a new factor shows from the next frame on.
  if (zoom_differs(app.ui_zoom.factor(), wanted)) app.ui_zoom.set_zoom_if_changed(wanted);
}

void save_key_bindings(const ui::KeyBindings& bindings) {
  if (!create_layout_dir(layout_dir(), k_frame_tail_log)) return;
  const std::filesystem::path path = keybindings_file_path();
  // Through the settings guard: a file that could not be read (and so was not loaded) is kept.
  if (auto written = ui::save_key_bindings_file(path, bindings); !written) {
    log::warn(k_frame_tail_log, "couldn't save key bindings to {}: {}", path.string(), written.error());
  }
}

void frame_tail(App& app, Clock::time_point now, ui::ReleaseNotesLanguage* options_language) {
  tick_creature_anims(app.frame.creature_anims, app.game_frame.creature_steps, now);
  expire_timed_lists(app, now);
  apply_ui_scale(app);
  if (ui::GameHud* hud = screen_hud(app.screen)) {
    app.ui_options = hud->ui;
    save_bindings_if_dirty(*hud);
  }
  ui::GameHud* hud = screen_hud(app.screen);
  // The options language is handed over only when there is a HUD and the caller gave one;
  // otherwise the step gets an empty optional.
  release_notes_language_step(
      app.release_notes_language, app.whats_new,
      hud != nullptr && options_language != nullptr
          ? std::optional<OptionsNotesLanguage>(std::in_place, *options_language, hud->language_changed)
          : std::nullopt);
}

}  // namespace kavra::app
