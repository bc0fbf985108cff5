#pragma once
// The modal dialogs of the game screen that only ask: the death dialog ("You are dead") and the
// logout or quit confirmation, the dimming painted under a modal dialog, and the two centred
// button rows the dialogs share. A dialog sets its answer flags and sends nothing; the frame acts
// on the flags after the UI pass.
//
// Every function here draws with the toolkit, on the main thread, inside the UI pass.

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "app/windows/modal_standing.hpp"

namespace kavra::app::windows {

// The questions of the confirmation dialog.
inline constexpr std::string_view k_logout_question = "Are you sure you want to logout?";
inline constexpr std::string_view k_quit_question = "Are you sure you want to quit the game?";

// The title of the death dialog and its colour (ARGB).
inline constexpr std::string_view k_death_title = "You are dead";
inline constexpr std::uint32_t k_death_title_argb = 0xFFD83030;
// The dimming under the death dialog: black at alpha 215.
inline constexpr std::uint8_t k_death_backdrop_alpha = 215;

// Paints the screen rectangle [min, max] black at `alpha` in an area of its own named `area_id`,
// fixed at the screen's top-left corner and in front of the ordinary windows. It reserves no space
// and senses no input: the pointer reaches whatever lies under it.
void modal_backdrop(const char* area_id, ImVec2 min, ImVec2 max, std::uint8_t alpha);

// The death dialog's contents inside a begun window: the title, the line about the temple and the
// "OK" button, which sets `ok`.
void death_modal_body(bool& ok);

// The confirmation's contents inside a begun window: the question and the "Yes" and "No" buttons.
void logout_confirm_body(std::string_view question, bool& yes, bool& no);

// Two buttons of 80 × 28 side by side, the pair centred in the available width: "Yes"/"No" and
// "Ok"/"Cancel".
void yes_no_row(bool& yes, bool& no);
void ok_cancel_row(bool& ok, bool& cancel);

// The space before a row of `row_width` points that centres it in `available` points: half of
// what is left, rounded to the nearest 1/32 of a point; none when the row does not fit.
float centring_lead(float available, float row_width);

// Begins a modal dialog window `id`: no title bar, not collapsible, not resizable, its contents
// `width` points wide, anchored at the screen's centre and in front of every other window. End it
// with ImGui::End whatever it returns.
bool begin_modal_dialog(const char* id, float width);

// Begins the modal dialog `id` of a window (a commerce window's confirmation or transfer) with the
// window flags `flags`, in the middle of the room above the menu bar (of the screen outside the
// game), at most the room's size. On top it is the toolkit's modal pop-up, opened when it is not yet.
// Under a question the pop-up is closed and the dialog is drawn as it is, at the same place over the
// dimmed screen (the style's ModalWindowDimBg), its widgets disabled: nothing of it or behind it
// takes input while the question is asked, and it is the toolkit's modal again once the question
// is answered with "No". Returns whether to draw the body; call end_window_modal whatever it
// returned. A dialog under a question gives no answer: the window does not act on the frame.
bool begin_window_modal(const char* id, ImGuiWindowFlags flags, ModalStanding standing);
void end_window_modal(ModalStanding standing, bool began);

// Closes the toolkit's pop-up `id` (and those above it) when it is open.
void close_popup_if_open(const char* id);

// The whole dialogs: the backdrop "death_modal_backdrop" and the window "death_modal"; the window
// "logout_confirm" with the quit question when `quit` is set, else the logout question.
void show_death_dialog(bool& ok);
void show_logout_confirm(bool quit, bool& yes, bool& no);

}  // namespace kavra::app::windows
