#pragma once
// Right after the UI pass, before any click: the answers of the game dialogs, in this order — the
// death dialog's dismissal (which ends the death hold), the logout or quit confirmation, the
// move-count dialog (closed while the player is dead) and the minimap marker editor. Each dialog
// closes when its answer is taken, whatever the outcome.

namespace kavra::app {

struct App;
struct FrameScratch;

void dialog_results_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
