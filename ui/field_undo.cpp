#include "ui/field_undo.hpp"

#include <algorithm>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace kavra::ui {

bool holds_text(const ImGuiInputTextState& state, std::string_view text) {
  std::size_t at = 0;
  char bytes[5];
  for (int i = 0; i < state.CurLenW && i < state.TextW.Size; ++i) {
    const std::string_view character(ImTextCharToUtf8(bytes, state.TextW[i]));
    if (text.substr(at, character.size()) != character) return false;
    at += character.size();
  }
  return at == text.size();
}

namespace {

using UndoState = ImStb::StbUndoState;
using UndoRecord = ImStb::StbUndoRecord;

bool holds_steps(const UndoState& undo) {
  return undo.undo_point != 0 || undo.redo_point != STB_TEXTEDIT_UNDOSTATECOUNT;
}

// The toolkit restarts the cursor's blink whenever it sets its state up for a box that takes the
// keyboard, as a new edit or going on with the last one, and otherwise moves it on only while a box
// holds the keyboard or its text is scrolled. So the state of a box that let go is marked with a
// blink far out of reach: while the mark stays, the box has not taken the keyboard since (a frame's
// time added to it leaves it as it is). A slider or a drag field that is pressed is the toolkit's
// active item under its box's id without its box taking the keyboard: the mark tells the two apart.
constexpr float k_left_mark = -1.0e30f;

// The text of the box's state, without the terminator.
std::span<const ImWchar> state_text(const ImGuiInputTextState& state) {
  const int length = std::clamp(state.CurLenW, 0, std::max(state.TextW.Size, 0));
  return {state.TextW.Data, static_cast<std::size_t>(length)};
}

// Whether the record of `state` began from `text`: its steps undone in turn, from the newest, turn the
// state's text into `text`. A step that does not fit the text it is undone on tells that it did not.
bool record_began_from(const ImGuiInputTextState& state, std::span<const ImWchar> text, std::vector<ImWchar>& scratch) {
  const std::span<const ImWchar> now = state_text(state);
  scratch.assign(now.begin(), now.end());
  const UndoState& undo = state.Stb.undostate;
  for (int i = undo.undo_point - 1; i >= 0; --i) {
    const UndoRecord& step = undo.undo_rec[i];
    const auto size = static_cast<int>(scratch.size());
    if (step.where < 0 || step.delete_length < 0 || step.insert_length < 0 || step.where > size ||
        step.delete_length > size - step.where) {
      return false;
    }
    const auto at = scratch.begin() + step.where;
    scratch.erase(at, at + step.delete_length);
    if (step.insert_length == 0) continue;
    if (step.char_storage < 0 || step.char_storage > undo.undo_char_point - step.insert_length) return false;
    const ImWchar* stored = undo.undo_char + step.char_storage;
    scratch.insert(scratch.begin() + step.where, stored, stored + step.insert_length);
  }
  return std::ranges::equal(scratch, text);
}

bool is_password_box(const BoxUndoMemory& memory, ImGuiID id) {
  return id != 0 && std::ranges::find(memory.password_boxes, id) != memory.password_boxes.end();
}

// Wipes a buffer's bytes from `keep` elements on, up to its capacity, where the compiler cannot
// leave the writes out.
template <class T>
void wipe_from(ImVector<T>& buffer, int keep) {
  keep = std::clamp(keep, 0, std::max(buffer.Capacity, 0));
  if (buffer.Data != nullptr && keep < buffer.Capacity) {
    explicit_bzero(buffer.Data + keep, static_cast<std::size_t>(buffer.Capacity - keep) * sizeof(T));
  }
}

// A password box let go of the keyboard, or is not drawn: nothing of its edit stays, and the next box
// to be edited starts a fresh state.
void wipe_password_state(ImGuiInputTextState& state) {
  wipe_from(state.TextW, 0);
  wipe_from(state.TextA, 0);
  wipe_from(state.InitialTextA, 0);
  state.ClearFreeMemory();
  explicit_bzero(&state.Stb, sizeof state.Stb);
  state.ID = 0;
  state.CurLenW = state.CurLenA = 0;
  state.TextAIsValid = false;
}

// Another box took the state over from a password box: past its own text, its copies and its record's
// free room still hold the password's.
void wipe_past_new_edit(ImGuiInputTextState& state) {
  wipe_from(state.TextW, state.CurLenW + 1);
  wipe_from(state.TextA, state.TextAIsValid ? state.CurLenA + 1 : 0);
  wipe_from(state.InitialTextA, state.InitialTextA.Size);
  UndoState& undo = state.Stb.undostate;
  const int free_from = std::clamp(undo.undo_char_point, 0, STB_TEXTEDIT_UNDOCHARCOUNT);
  const int free_to = std::clamp(undo.redo_char_point, free_from, STB_TEXTEDIT_UNDOCHARCOUNT);
  explicit_bzero(undo.undo_char + free_from, static_cast<std::size_t>(free_to - free_from) * sizeof(ImWchar));
}

// At the end of every frame of the toolkit: the rule of field_undo.hpp.
void keep_in_step_at_frame_end(ImGuiContext* context, ImGuiContextHook* hook) {
  ImGuiContext& g = *context;
  ImGuiInputTextState& state = g.InputTextState;
  BoxUndoMemory& left = *static_cast<BoxUndoMemory*>(hook->UserData);
  const bool marked = state.CursorAnim == k_left_mark;

  const ImGuiID owner_before = std::exchange(left.state_owner, state.ID);
  const bool password_before = is_password_box(left, owner_before);
  const bool password = is_password_box(left, state.ID);
  // What was typed into a password box in this frame stays in the toolkit's input queue, which it
  // empties without wiping.
  if (password_before || password) wipe_from(g.IO.InputQueueCharacters, g.IO.InputQueueCharacters.Size);
  if (password_before && owner_before != state.ID) {
    // Another box took the state over, or it was given up with the password still in it.
    if (state.ID != 0) {
      wipe_past_new_edit(state);
    } else {
      wipe_password_state(state);
    }
  }

  // Another box took the state, and the left box's record went with it: it starts a new one.
  if (left.id != 0 && state.ID != left.id) left.id = 0;
  if (left.id != 0 && !marked) {
    // The box took the keyboard again. What it recorded since acts on the text it took; the record
    // it left goes in front only when that is the text it left.
    if (record_began_from(state, left.text, left.scratch)) put_kept_undo_in_front(state.Stb.undostate, left.undo);
    left.id = 0;
  }

  if (password) {
    // A password stays nowhere but in its box while it holds the keyboard, and is in the toolkit's
    // state no longer: the box is not drawn (the login screen gave way) or let go.
    if (g.ActiveId != state.ID || g.ActiveIdIsAlive != state.ID) {
      wipe_password_state(state);
      left.state_owner = 0;
    }
    return;
  }
  if (state.ID == 0 || g.ActiveId == state.ID || marked) return;
  // The first frame's end since the box let go of the keyboard: its record is taken out until it
  // takes the keyboard again, so that the keys of that frame cannot act with it on another text.
  left.id = state.ID;
  const std::span<const ImWchar> text = state_text(state);
  left.text.assign(text.begin(), text.end());
  left.undo = state.Stb.undostate;
  forget_undo(state);
  state.CursorAnim = k_left_mark;
  if (state.Stb.single_line != 0) {
    // The text's scroll was the left text's: when the box takes the keyboard, it shows its text from
    // the start, scrolled as far as its cursor needs.
    state.ScrollX = 0.0f;
    state.CursorFollow = true;
  }
}

void free_rule(ImGuiContext*, ImGuiContextHook* hook) { delete static_cast<BoxUndoMemory*>(hook->UserData); }

}  // namespace

void keep_box_undo_in_step(ImGuiContext& context) {
  auto* left = new BoxUndoMemory();
  ImGuiContextHook at_frame_end;
  at_frame_end.Type = ImGuiContextHookType_EndFramePost;
  at_frame_end.Callback = keep_in_step_at_frame_end;
  at_frame_end.UserData = left;
  ImGui::AddContextHook(&context, &at_frame_end);
  ImGuiContextHook at_shutdown;
  at_shutdown.Type = ImGuiContextHookType_Shutdown;
  at_shutdown.Callback = free_rule;
  at_shutdown.UserData = left;
  ImGui::AddContextHook(&context, &at_shutdown);
}

BoxUndoMemory* box_undo_memory(ImGuiContext& context) {
  for (const ImGuiContextHook& hook : context.Hooks) {
    if (hook.Callback == keep_in_step_at_frame_end) return static_cast<BoxUndoMemory*>(hook.UserData);
  }
  return nullptr;
}

void mark_password_box(ImGuiID id) {
  BoxUndoMemory* memory = box_undo_memory(*GImGui);
  if (memory == nullptr || id == 0 || is_password_box(*memory, id)) return;
  memory->password_boxes.push_back(id);
}

void forget_undo(ImGuiInputTextState& state) {
  ImStb::StbUndoState& undo = state.Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data) {
  if (data.BufDirty) forget_undo(GImGui->InputTextState);
}

void put_kept_undo_in_front(UndoState& now, const UndoState& kept) {
  if (!holds_steps(now)) {
    now = kept;
    return;
  }
  const int own_steps = now.undo_point;
  const int own_chars = now.undo_char_point;
  // The newest of the kept steps that fit beside the new ones, in steps and in stored characters
  // (the redo steps of `now` keep theirs at the far end).
  const int room_steps = now.redo_point - own_steps;
  const int room_chars = now.redo_char_point - own_chars;
  int first = kept.undo_point;
  int chars = 0;
  while (first > 0 && kept.undo_point - first < room_steps) {
    const UndoRecord& step = kept.undo_rec[first - 1];
    const int stored = step.char_storage >= 0 ? step.insert_length : 0;
    if (chars + stored > room_chars) break;
    chars += stored;
    --first;
  }
  const int steps = kept.undo_point - first;
  if (steps == 0) return;
  const int kept_from = kept.undo_char_point - chars;

  std::copy_backward(now.undo_rec, now.undo_rec + own_steps, now.undo_rec + own_steps + steps);
  std::copy_backward(now.undo_char, now.undo_char + own_chars, now.undo_char + own_chars + chars);
  for (int i = steps; i < steps + own_steps; ++i) {
    if (now.undo_rec[i].char_storage >= 0) now.undo_rec[i].char_storage += chars;
  }
  std::copy(kept.undo_rec + first, kept.undo_rec + kept.undo_point, now.undo_rec);
  std::copy(kept.undo_char + kept_from, kept.undo_char + kept.undo_char_point, now.undo_char);
  for (int i = 0; i < steps; ++i) {
    if (now.undo_rec[i].char_storage >= 0) now.undo_rec[i].char_storage -= kept_from;
  }
  now.undo_point = static_cast<short>(own_steps + steps);
  now.undo_char_point = own_chars + chars;
}

}  // namespace kavra::ui
