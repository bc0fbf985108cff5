#pragma once
// Keeping a text field's undo record in step with its text.
//
// The toolkit records a field's own edits by position, and keeps that record (with the cursor) when
// the field takes the keyboard again. It is told of no other change: a text that a field's rule, its
// byte limit or the program put in its place leaves the record pointing at text that is gone, and an
// undo or redo then acts on positions past the end. So wherever the program changes a field's text,
// the record starts again from the new text:
//   forget_stale_undo     before a field is drawn, for a text the program changed while the field
//                         did not hold the keyboard (cleared after a send, filled by a button);
//   forget_undo_if_rewritten  at the end of a field's callback that may change the toolkit's buffer.
// On the UI thread, inside the toolkit's frame.

#include <imgui.h>

#include <string_view>

struct ImGuiInputTextState;

namespace kavra::ui {

// The record starts again from the state's text, which the toolkit keeps as it is.
void forget_undo(ImGuiInputTextState& state);

// Whether the text the toolkit keeps in `state` (its wide copy) is `text`; compared in place, without
// allocating, since fields ask in every frame.
bool holds_text(const ImGuiInputTextState& state, std::string_view text);

// `field` is the id of the text field about to be drawn (ImGui::GetID of its label) and `text` the
// text the program hands it. When the toolkit's kept state is that field's, the field does not hold
// the keyboard, and the kept text is not `text`, the record is forgotten.
void forget_stale_undo(ImGuiID field, std::string_view text);

// In a field's callback, after it may have changed the buffer: when it did, the record is forgotten.
void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data);

}  // namespace kavra::ui
