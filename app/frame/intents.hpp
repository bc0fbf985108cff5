#pragma once
// The intents phase: right after the UI pass, the clicks and the context menu, the frame carries out
// the intents that the screens, the HUD and the windows pushed, once each, in push order, and
// empties the list. Each becomes requests on the NetClient, a worker start or a change of the
// application state. In-game intents do nothing outside the game screen.

#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/session_services.hpp"
#include "app/frame/ui_intent.hpp"

namespace kavra::app {

struct App;

// Forgets the stored credentials, wiping the password.
void forget_credentials(App& app);

// Carries out one intent.
void run_intent(App& app, SessionServices& services, UiIntent& intent, Clock::time_point now);

// Carries out every intent of the list in push order, then empties it.
void drain_intents(App& app, SessionServices& services, std::vector<UiIntent>& intents, Clock::time_point now);

// The frame's phase over the system's workers, files and browser.
void intents_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
