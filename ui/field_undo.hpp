#pragma once
// Keeping a text box's undo history in step with its text, whatever the length of the text or of an
// edit.
//
// The toolkit edits text in one state that every box shares, and its own undo record is small (99
// steps, 999 stored characters: an edit that removes more is not recorded and clears the record). So
// the box that holds the keyboard has a history of the program's own (ui/box_history.hpp), and one
// rule, installed with the toolkit's context, keeps it for every box whichever widget draws it (the
// program's own fields, a slider's or a drag field's box, a direct InputText):
//   - at the end of every frame in which a box holds the keyboard, the edits the toolkit recorded in
//     that frame go into the box's history and the toolkit's record is emptied, so that the toolkit's
//     own undo and redo find nothing to act on;
//   - at the start of every frame in which the box holds the keyboard and Ctrl+Z (Ctrl+Y) is pressed
//     as the toolkit reads it, the history steps back (forward) one edit and the toolkit's copy of the
//     text is the result before any widget is drawn: the box shows it, and the caller's text holds it,
//     in that frame;
//   - a box's history starts from the text the box took the keyboard with. At the end of the first
//     frame in which the box no longer holds the keyboard, its history is kept aside with the text it
//     left, and its view of the text starts again from the text's start, so that a text shorter than
//     the one it left is not shown scrolled out of the box. When the same box takes the keyboard again
//     with the very text it left, it goes on with that history, behind what it recorded in the frame
//     it took the keyboard; otherwise, or once another box took the keyboard, the history is dropped.
//     (The toolkit goes on with a box's cursor and record when the same box takes the keyboard again,
//     though the widget may have put another text in since: a slider's box shows its value rounded,
//     an amount its value clamped, a line is cleared once said.)
// A password box (mark_password_box) is one whatever the toolkit's flags say (it clears its copy of a
// box's flags once it has drawn the box, and a password shown in plain text has none): it has no
// history, and the toolkit's own record of it is all there is while it holds the keyboard. Once it
// lets go of the keyboard, or is no longer drawn, the toolkit's state keeps nothing of it: its text,
// both copies and the one from when it took the keyboard, its record with the characters it deleted,
// and the characters typed into it. A box that takes the state over from it writes only as much as
// its own text; what lies past that is wiped.
//
// Beyond that rule, wherever the program changes the text of a box that holds the keyboard, the
// history starts again from the new text (forget_undo_if_rewritten, at the end of the box's callback;
// and forget_undo where a boxed field puts a text the caller changed into the toolkit's copy).
// On the UI thread, inside the toolkit's frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/box_history.hpp"

namespace kavra::ui {

// How the program put another text into the box that holds the keyboard in this frame.
enum class HistoryRestart : std::uint8_t {
  None,
  // Into the toolkit's copy (forget_undo): the history started again from it at once, and the keys of
  // the frame act on it.
  Done,
  // In the box's callback (forget_undo_if_rewritten), which the toolkit reads once the callback
  // returns: the history starts again from the text the box holds at the frame's end.
  AtFrameEnd,
};

// What the rule keeps between frames.
struct BoxUndoMemory {
  // The box whose history `history` is; 0: none.
  ImGuiID id = 0;
  // The box let go of the keyboard since its history was last recorded: the history is kept aside
  // with the text it left.
  bool kept_aside = false;
  // The program put another text into the box in this frame.
  HistoryRestart restart = HistoryRestart::None;
  BoxHistory history;
  // Room for the text a box took the keyboard with, kept so that it grows once.
  std::vector<ImWchar> scratch;
  // The box whose history stepped at the start of this frame, and its text before the step.
  ImGuiID stepped_box = 0;
  std::vector<ImWchar> stepped_from;
  // The password boxes drawn since the context was made.
  std::vector<ImGuiID> password_boxes;
  // The box whose edit the toolkit's state held at the end of the last frame.
  ImGuiID state_owner = 0;
};

// Installs the rule above on `context`, once, as the context is made. The rule's memory lives as long
// as the context.
void keep_box_undo_in_step(ImGuiContext& context);

// The rule's memory in `context`; none when the rule is not installed there.
BoxUndoMemory* box_undo_memory(ImGuiContext& context);

// The box `id` edits a password, masked or shown: the rule treats it as one (above). Called in every
// frame the box is drawn, inside the toolkit's frame.
void mark_password_box(ImGuiID id);

// The box's history starts again from the state's text, which the toolkit keeps as it is: the
// program has just put that text in.
void forget_undo(ImGuiInputTextState& state);

// Whether the text the toolkit keeps in `state` (its wide copy) is `text`; compared in place, without
// allocating, since fields ask in every frame.
bool holds_text(const ImGuiInputTextState& state, std::string_view text);

// Whether the history of box `id` stepped back or forward at the start of this frame from `text`.
// The caller's text then still is the one the box held before the step (the toolkit writes the new
// one into it as it draws the box): a field that puts the caller's text into the toolkit's copy when
// the two differ leaves it.
bool history_stepped_from(ImGuiID id, std::string_view text);

// In a field's callback, after it may have changed the buffer: when it did, the box's history starts
// again from the text the toolkit takes from the buffer.
void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data);

}  // namespace kavra::ui
