/*
 * Applies the dialog answers the UI pass left in scratch.results to the App, closing each dialog
 * and passing accepted logouts and item moves on to app.net.
 */
#include "app/frame/dialog_results.hpp"

#include <utility>

#include "app/frame/frame_update.hpp"
#include "app/frame/minimap_clicks.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/world_events.hpp"
#include "app/shell/app_state.hpp"

namespace kavra::app {

namespace {

void dismiss_death_dialog(App& app, Clock::time_point now) {
  app.death_dialog_open = false;
  // A step refused while dead is not walked again: the route it belonged to is history.
  if (app.world_events.held.kind == HeldMoveKind::RefusedStep) app_walk(app).walk_stopped_by_user = true;
  release_death_hold(app, now);
}

void answer_confirmation(App& app, const UiResults& results) {
  if (results.confirm_no) {
    app.logout_confirm_open = false;
    app.quit_confirm_open = false;
  }
  if (!results.confirm_yes) return;
  // An open quit question takes the yes and returns, so no logout is sent on that path.
  if (!results.confirm_no && app.quit_confirm_open) {
    app.quit_confirm_open = false;
    // The event loop ends after this frame's render passes and dump.
    app.quit = true;
    return;
  }
  app.logout_confirm_open = false;
  app.logout_requested = true;
  app.net->logout();
}

void answer_move_count(App& app, const UiResults& results) {
  std::optional<MoveCountPrompt>& prompt = app.interaction.move_count_prompt;
  if (results.move_count_cancel) {
    prompt.reset();
    return;
  }
  if (!results.move_count_confirm || !prompt) return;
  const MoveCountPrompt move = std::move(*prompt);
  // Taken out and cleared before the forge check, so the dialog closes even when a location held
  // by the forge cancels the move.
  prompt.reset();
  const std::optional<ForgeState>& forge = app.interaction.forge;
  if (forge && (forge_holds_item(*forge, move.from) || forge_holds_item(*forge, move.to))) return;
  app.net->move_item(move.from, move.to, move.item_id, move.amount);
}

}  // namespace

void dialog_results_phase(App& app, FrameScratch& scratch) {
  const UiResults& results = scratch.results;
  if (results.death_dialog_dismissed) dismiss_death_dialog(app, scratch.now);
  answer_confirmation(app, results);
  // Runs after the dismissal, which clears the flag: a prompt survives the frame in which the
  // death dialog is dismissed. While that dialog stays open, a confirm finds no prompt and sends
  // nothing.
  if (app.death_dialog_open) app.interaction.move_count_prompt.reset();
  answer_move_count(app, results);
  apply_marker_editor_results(app, results);
}

}  // namespace kavra::app
