#pragma once
// The chat window's body: tab strip, the shown tab's lines, the input row, and the per-tab and
// per-line menus. The HUD frame begins and places the window ("chat_window") while it is open and
// calls this inside it; every request leaves as a UiIntent on `intents`. Server text is only ever
// painted, never a widget label or id.
//
// Also here: the bodies of the "Channels" and the invite/exclude name dialogs (the HUD frame begins
// their windows while their states are present) and the chat's Enter key.

#include <cstdint>
#include <string>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/hud/hud_widgets.hpp"
#include "ui/chat_types.hpp"
#include "ui/input_events.hpp"

namespace kavra::app::hud {

struct ChatWindowInput {
  // The death dialog is shown: no input, no channel requests.
  bool death_dialog_open = false;
  // The window's opacity (clamped to 0..1 here); the title bar's menu edits it.
  float* opacity = nullptr;
  // The key-binding editor captures the keys: the line keeps none for itself.
  bool keys_captured = false;
};

struct ChatWindowResult {
  // The title bar: its close button asks the HUD frame to close the window; dragging it is the
  // frame's to act on.
  TitleBar title;
  // The input line is the toolkit's active text field (it holds the keyboard).
  bool line_active = false;
  // The input line's toolkit id.
  std::uint32_t line_id = 0;
};

ChatWindowResult draw_chat_window_body(ui::ChatState& chat, const ChatWindowInput& input,
                                       std::vector<UiIntent>& intents);

// The window titles of the two dialogs.
inline constexpr const char* kChannelsDialogTitle = "Channels";
const char* name_dialog_title(const ui::ChatState& chat);

// One frame of the Channels dialog's body; closes the dialog (channel_dialog := none) on "Open",
// an accepted "Open private" and "Cancel". Nothing while the dialog is absent.
void draw_channel_dialog_body(ui::ChatState& chat, std::vector<UiIntent>& intents);
// One frame of the name dialog's body; "Ok" (or Enter) and "Cancel" close it. Its field takes the
// focus as the dialog appears, and the dialog stays in front of the other windows.
void draw_name_dialog_body(ui::ChatState& chat, std::vector<UiIntent>& intents);

// Escape without modifier keys closes a chat dialog: one press, taken out of the frame's input
// before the toolkit sees it, closes the name dialog when it is open, else the Channels dialog.
// True when a press was taken.
bool take_chat_dialog_escape(ui::ChatState& chat, ui::InputEvents& events);

// What the Channels dialog's choices do: "Open" with a channel id, "Open private" with the typed
// name. Both close the dialog when they act.
void open_dialog_channel(ui::ChatState& chat, std::uint16_t channel_id, std::vector<UiIntent>& intents);
void open_dialog_private(ui::ChatState& chat, std::vector<UiIntent>& intents);

// The chat's Enter key (a press that is not a repeat): with the input on, sends the draft and turns
// the input off (a line that sends nothing stays as it is, the input on); with it off and the
// window open, turns it on.
void chat_enter_key(ui::ChatState& chat, bool window_open, std::vector<UiIntent>& intents);

}  // namespace kavra::app::hud
