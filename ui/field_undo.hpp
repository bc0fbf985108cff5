#pragma once
// Keeping a text box's undo record in step with its text.
//
// The toolkit edits text in one state that every box shares. It records a box's edits by position
// and, when the same box takes the keyboard again, goes on with that record (and the cursor) though
// the widget may have put another text in since: a slider's box shows its value rounded, an amount
// its value clamped, a line is cleared once said. An undo or redo would then act on positions past
// the end of the text, and the toolkit ends the program. So one rule, installed with the toolkit's
// context, holds for every box whichever widget draws it (the program's own fields, a slider's or a
// drag field's box, a direct InputText):
//   - at the end of the first frame in which a box no longer holds the keyboard, its record is taken
//     out of the toolkit's state and kept aside with the text the box left: no box that does not hold
//     the keyboard carries a record, so the keys of the frame in which it takes the keyboard back act
//     on an empty one; and its view of the text starts again from the text's start, so that a text
//     shorter than the one it left is not shown scrolled out of the box;
//   - at the end of the frame in which the same box takes the keyboard again, the record kept aside
//     goes back in front of what that frame recorded when the box went on from the very text it left,
//     so a box keeps its history when it takes the keyboard back; otherwise it is dropped.
// A password box (mark_password_box) is one whatever the toolkit's flags say (it clears its copy of a
// box's flags once it has drawn the box, and a password shown in plain text has none): its text and
// record are never kept aside, and once it lets go of the keyboard, or is no longer drawn, the
// toolkit's state keeps nothing of it: its text, both copies and the one from when it took the
// keyboard, its record with the characters it deleted, and the characters typed into it. A box that
// takes the state over from it writes only as much as its own text; what lies past that is wiped.
//
// Beyond that rule, wherever the program changes the text of a box that holds the keyboard, the record
// starts again from the new text (forget_undo_if_rewritten, at the end of the box's callback; and
// forget_undo where a boxed field puts a text the caller changed into the toolkit's copy).
// On the UI thread, inside the toolkit's frame.

#include <imgui.h>
#include <imgui_internal.h>

#include <string_view>
#include <vector>

namespace kavra::ui {

// What the rule keeps between frames.
struct BoxUndoMemory {
  // The box that let go of the keyboard last: the text it left and its record then, which the rule
  // took out of the toolkit's state. `id` 0: none, or the record went with the state to another box.
  ImGuiID id = 0;
  std::vector<ImWchar> text;
  ImStb::StbUndoState undo{};
  // Room to work out the text a record began from, kept so that it grows once.
  std::vector<ImWchar> scratch;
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

// The record starts again from the state's text, which the toolkit keeps as it is.
void forget_undo(ImGuiInputTextState& state);

// Whether the text the toolkit keeps in `state` (its wide copy) is `text`; compared in place, without
// allocating, since fields ask in every frame.
bool holds_text(const ImGuiInputTextState& state, std::string_view text);

// In a field's callback, after it may have changed the buffer: when it did, the record is forgotten.
void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data);

// `kept`, a record that ended at the text from which `now` began, goes in front of `now`: its undo
// steps before those of `now`, as many of its newest as there is room for beside them. When `now`
// holds nothing, `kept` comes back whole, its redo steps too; otherwise `now`'s redo steps stay, as a
// new edit ends what could be redone before it. Exposed for its tests.
void put_kept_undo_in_front(ImStb::StbUndoState& now, const ImStb::StbUndoState& kept);

}  // namespace kavra::ui
