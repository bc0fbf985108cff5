/*
 * Raises the app's death-dialog flag; calls while it is already up change nothing.
 */
#include "app/frame/stand_in_death_hold.hpp"

#include "app/shell/app_state.hpp"

namespace kavra::app {

void start_death_hold(App& app) {
  if (app.death_dialog_open) return;
  app.death_dialog_open = true;
}

}  // namespace kavra::app
