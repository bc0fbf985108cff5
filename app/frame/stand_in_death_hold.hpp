#pragma once
// FIXME: stand-in for the death hold of the world events, until that hold exists; it replaces this
// file. The death text calls start_death_hold, which is to start the hold only while the player is
// live. Until the hold exists, "live" is "no death dialog open" and starting it opens the dialog.

namespace kavra::app {

struct App;

void start_death_hold(App& app);

}  // namespace kavra::app
