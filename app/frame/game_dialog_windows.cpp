/*
 * Connects the application state to the modal dialogs of the game screen and answers which of them
 * are open. Drawing gathers the open flags, the move-count prompt and the item pictures, and lets
 * the answers land in the scratch's result slots. The questions below it only read state and build
 * on each other, the widest being a union of the narrower ones.
 */
#include "app/frame/game_dialog_windows.hpp"

#include <SDL.h>

#include "app/frame/frame_update.hpp"
#include "app/shell/app_state.hpp"
#include "app/windows/game_dialogs.hpp"

namespace kavra::app {

void show_game_dialogs(App& app, FrameScratch& scratch) {
  const ui::GameHud* hud = screen_hud(app.screen);
  if (hud == nullptr) return;
  const windows::GameDialogFlags flags{app.death_dialog_open, app.logout_confirm_open, app.quit_confirm_open};
  // Passed as a callable, so the keys are read when the drawing code asks for them. Either Enter
  // key counts.
  const auto keys = [&app] {
    return windows::DialogKeys{
        .enter = app.frame_input.key_pressed(SDL_SCANCODE_RETURN) || app.frame_input.key_pressed(SDL_SCANCODE_KP_ENTER),
        .escape = app.frame_input.key_pressed(SDL_SCANCODE_ESCAPE),
    };
  };
  windows::draw_game_dialogs(flags, app.interaction.move_count_prompt,
                             {hud->item_first_sprites, hud->item_patterns, &app.item_textures}, keys, scratch.results);
}

bool logout_question_shown(const App& app) {
  // The death dialog holds the question back until it is dismissed (draw_game_dialogs).
  return is_game_screen(app.screen) && !app.death_dialog_open && (app.logout_confirm_open || app.quit_confirm_open);
}

bool game_dialog_open(const App& app) {
  // The death dialog is not counted here, nor in modal_window_open, which builds on this.
  return app.logout_confirm_open || app.quit_confirm_open || app.interaction.move_count_prompt.has_value();
}

bool typing_dialog_open(const App& app) {
  const auto& text_window = app.extra_windows.text_window;
  return app.minimap.marker_editor.has_value() || app.interaction.move_count_prompt.has_value() ||
         (text_window.has_value() && text_window->writable) || app.game_lists.vip.add_vip_name.has_value() ||
         app.game_lists.vip.icon_edit.has_value();
}

bool dialog_waits_for_server(const App& app) {
  // A missing store or form means that nothing is being waited for.
  return app.store && app.store->send_form && app.store->send_form->sending;
}

bool modal_window_open(const App& app) {
  // A read-only text window counts here, although typing_dialog_open leaves it out.
  return game_dialog_open(app) || typing_dialog_open(app) || app.extra_windows.text_window.has_value() ||
         app.window_states.outfit_window.phase == windows::OutfitPhase::Open;
}

}  // namespace kavra::app
