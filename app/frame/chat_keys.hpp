#pragma once
// Where the frame's keys go, decided before the toolkit's frame starts: the HUD takes its own (key
// capture first, then Enter for the chat line and the bound HUD actions, only while the HUD's keys
// are free) and everything else reaches the toolkit, whose active text field or dialog owns it.

#include "app/hud/game_hud.hpp"

namespace kavra::app {

struct App;
struct FrameScratch;

// In the game, while the logout or quit question is asked: the question holds the keyboard until it
// is answered. The keys bound to Logout and Quit still ask (Ctrl+Q over the logout question asks the
// quit question); every other key press and typed text of the frame is taken and acts nowhere.
// Before anything reads the frame's keys, the keys kept for a text field that waits included.
void take_question_keys(App& app);

// In the game only: hands the frame's walking-key gate to the HUD (its one input), lets Escape close
// the topmost open pop-up (ui::close_topmost_popup_on_escape; the windows read later in the frame
// see no Escape then) and lets the HUD take its keys; the Enter presses taken for the chat and the
// keys typed after the keyboard was taken.
hud::HudKeysTaken take_hud_keys(App& app, const FrameScratch& scratch, bool toolkit_typing);

}  // namespace kavra::app
