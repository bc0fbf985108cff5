#pragma once
// The chat's keys, taken from the frame's input before the toolkit's frame starts: Escape closes
// the chat's open dialog, and Enter (while no dialog is open) belongs to the chat's input line.

namespace kavra::app {

struct App;

// In the game only; true when Enter was taken for the chat.
bool take_chat_keys(App& app);

}  // namespace kavra::app
