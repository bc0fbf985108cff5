#pragma once
// FIXME: stand-in for the HUD frame's share of the chat until the HUD frame exists; the HUD frame
// replaces this file. In the game it takes the chat's keys (Escape for its dialogs, Enter for the
// input) before the toolkit's frame, and during the UI pass draws the chat window at a fixed
// first place, its two dialogs and the on-screen messages over the whole surface.

#include <chrono>
#include <vector>

#include "app/frame/ui_intent.hpp"

namespace kavra::app {

struct App;

// Before the toolkit's frame starts; true when Enter was taken for the chat.
bool stand_in_chat_keys(App& app);
// Inside the toolkit's frame.
void stand_in_hud_chat(App& app, std::vector<UiIntent>& intents, std::chrono::steady_clock::time_point now,
                       bool enter);

}  // namespace kavra::app
