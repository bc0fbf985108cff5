#pragma once
// The game screen's modal dialogs (death, logout or quit confirmation, move count) in the UI pass,
// drawn from the application state; their answers go to the frame's result slots.

namespace kavra::app {

struct App;
struct FrameScratch;

// Inside the toolkit's frame, in the game: the dialogs the application state calls for.
void show_game_dialogs(App& app, FrameScratch& scratch);

// The logout or quit question is drawn in this frame: a window's modal dialog then stands under it
// (windows::ModalStanding), so that the question takes the pointer and answers its buttons.
bool logout_question_shown(const App& app);

// A confirmation or the move-count dialog is up, so Escape belongs to it and not to the map.
bool game_dialog_open(const App& app);

// A window that takes typed text for itself is open: the marker editor, the move-count prompt, a
// writable text window, the VIP list's name or icon dialog.
bool typing_dialog_open(const App& app);

// A window's modal dialog waits for the server's answer and cannot be closed meanwhile: the store's
// coin transfer once it is sent.
bool dialog_waits_for_server(const App& app);

// Any modal state of the game-view layer is open (the game dialogs, the typing dialogs, the outfit
// window, a text window): Escape is its to close, not the map's.
bool modal_window_open(const App& app);

}  // namespace kavra::app
