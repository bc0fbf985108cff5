#include "ui/field_undo.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace kavra::ui {

namespace {

// Whether the wide characters `wide` are `text`.
bool wide_is(std::span<const ImWchar> wide, std::string_view text) {
  std::size_t at = 0;
  char bytes[5];
  for (const ImWchar c : wide) {
    const std::string_view character(ImTextCharToUtf8(bytes, c));
    if (text.substr(at, character.size()) != character) return false;
    at += character.size();
  }
  return at == text.size();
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
  ImStb::StbUndoState& undo = state.Stb.undostate;
  const int free_from = std::clamp(undo.undo_char_point, 0, STB_TEXTEDIT_UNDOCHARCOUNT);
  const int free_to = std::clamp(undo.redo_char_point, free_from, STB_TEXTEDIT_UNDOCHARCOUNT);
  explicit_bzero(undo.undo_char + free_from, static_cast<std::size_t>(free_to - free_from) * sizeof(ImWchar));
}

// The toolkit's own record holds nothing: its undo and redo find nothing to act on.
void empty_toolkit_record(ImGuiInputTextState& state) {
  ImStb::StbUndoState& undo = state.Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

// No box has a history any more.
void drop_history(BoxUndoMemory& memory) {
  memory.id = 0;
  memory.kept_aside = false;
  memory.history.restart({});
}

// The text the box of `state` took the keyboard with, as the toolkit took it from the caller's text.
std::span<const ImWchar> text_taken(const ImGuiInputTextState& state, std::vector<ImWchar>& room) {
  const int bytes = std::max(state.InitialTextA.Size - 1, 0);
  room.resize(static_cast<std::size_t>(bytes) + 1);
  const char* text = state.InitialTextA.Data;
  const int length =
      text == nullptr ? 0 : ImTextStrFromUtf8(room.data(), static_cast<int>(room.size()), text, text + bytes);
  return {room.data(), static_cast<std::size_t>(length)};
}

// At the end of a frame in which the box of `state` held the keyboard: its history takes what the
// frame did, and the toolkit's record is emptied.
void record_frame(ImGuiContext& g, ImGuiInputTextState& state, BoxUndoMemory& memory, HistoryRestart restart) {
  BoxHistory& history = memory.history;
  const std::span<const ImWchar> now = state_text(state);
  if (memory.id == state.ID && restart != HistoryRestart::None) {
    // The program put its own text in during the frame: nothing before it can be undone.
    if (restart == HistoryRestart::AtFrameEnd) history.restart(now);
  } else if (memory.id != state.ID) {
    // Another box took the keyboard: its history starts from the text it took.
    history.restart(text_taken(state, memory.scratch));
  } else if (memory.kept_aside || (g.ActiveIdIsJustActivated && g.ActiveId == state.ID)) {
    // The box took the keyboard again: it goes on with its history from the very text it left.
    const std::span<const ImWchar> taken = text_taken(state, memory.scratch);
    if (!std::ranges::equal(taken, history.text())) history.restart(taken);
  }
  memory.id = state.ID;
  memory.kept_aside = false;

  if (state.Edited || state.Stb.undostate.undo_point > 0) {
    history.record(state.Stb.undostate, now);
  } else if (!std::ranges::equal(now, history.text())) {
    // The text changed without an edit (a read-only box shows its caller's text as it is).
    history.restart(now);
  }
  empty_toolkit_record(state);
}

enum class HistoryKey : std::uint8_t { None, Undo, Redo };

// Ctrl+Z or Ctrl+Y in this frame, as the toolkit's text boxes read the keys. The input feed hands the
// toolkit one editing key a frame (ui/toolkit_input), so no other key comes before it in a box.
HistoryKey history_key_pressed(const ImGuiIO& io) {
  const bool mac = io.ConfigMacOSXBehaviors;
  const bool shortcut =
      (mac ? (io.KeySuper && !io.KeyCtrl) : (io.KeyCtrl && !io.KeySuper)) && !io.KeyAlt && !io.KeyShift;
  const bool mac_shift_shortcut = mac && io.KeySuper && io.KeyShift && !io.KeyCtrl && !io.KeyAlt;
  if (shortcut && ImGui::IsKeyPressedMap(ImGuiKey_Z)) return HistoryKey::Undo;
  if ((shortcut && ImGui::IsKeyPressedMap(ImGuiKey_Y)) || (mac_shift_shortcut && ImGui::IsKeyPressedMap(ImGuiKey_Z))) {
    return HistoryKey::Redo;
  }
  return HistoryKey::None;
}

// Puts `text` into the toolkit's copy of the edited text, with the cursor at `cursor` and nothing
// selected, as the toolkit leaves a box after its own undo. Its copies grow as far as the text needs.
void put_text(ImGuiInputTextState& state, std::span<const ImWchar> text, int cursor) {
  const int length = static_cast<int>(text.size());
  if (state.TextW.Size < length + 1) state.TextW.resize(length + 1);
  std::ranges::copy(text, state.TextW.Data);
  state.TextW[length] = 0;
  state.CurLenW = length;
  state.CurLenA = ImTextCountUtf8BytesFromStr(text.data(), text.data() + length);
  // The toolkit's bytes, with the room it keeps in them for every wide character.
  state.TextA.resize(state.TextW.Size * 4 + 1);
  ImTextStrToUtf8(state.TextA.Data, state.TextA.Size, state.TextW.Data, state.TextW.Data + length);
  state.TextAIsValid = true;
  state.Stb.cursor = state.Stb.select_start = state.Stb.select_end = std::clamp(cursor, 0, length);
  state.Stb.has_preferred_x = 0;
  state.CursorFollow = true;
  state.CursorAnimReset();
}

// At the start of every frame of the toolkit: Ctrl+Z and Ctrl+Y step through the history of the box
// that holds the keyboard.
void step_history_at_frame_start(ImGuiContext* context, ImGuiContextHook* hook) {
  ImGuiContext& g = *context;
  ImGuiInputTextState& state = g.InputTextState;
  BoxUndoMemory& memory = *static_cast<BoxUndoMemory*>(hook->UserData);
  // The box held the keyboard in the last frame (the toolkit lets go of an item not drawn there).
  if (state.ID == 0 || g.ActiveId != state.ID || state.CursorAnim == k_left_mark) return;
  if (memory.id != state.ID || memory.kept_aside || is_password_box(memory, state.ID)) return;
  const HistoryKey key = history_key_pressed(g.IO);
  if (key == HistoryKey::None) return;
  // Only on the text the history ended at.
  if (!std::ranges::equal(state_text(state), memory.history.text())) return;
  memory.stepped_from.assign(memory.history.text().begin(), memory.history.text().end());
  if (key == HistoryKey::Undo) {
    const BoxEdit* edit = memory.history.undo();
    if (edit == nullptr) return;
    put_text(state, memory.history.text(), edit->where + static_cast<int>(edit->removed.size()));
  } else {
    const BoxEdit* edit = memory.history.redo();
    if (edit == nullptr) return;
    put_text(state, memory.history.text(), edit->where + static_cast<int>(edit->inserted.size()));
  }
  memory.stepped_box = state.ID;
}

// At the end of every frame of the toolkit: the rule of field_undo.hpp.
void keep_in_step_at_frame_end(ImGuiContext* context, ImGuiContextHook* hook) {
  ImGuiContext& g = *context;
  ImGuiInputTextState& state = g.InputTextState;
  BoxUndoMemory& memory = *static_cast<BoxUndoMemory*>(hook->UserData);
  const bool marked = state.CursorAnim == k_left_mark;
  // What the program put in during this frame goes into the history now, if at all.
  const HistoryRestart restart = std::exchange(memory.restart, HistoryRestart::None);
  memory.stepped_box = 0;

  const ImGuiID owner_before = std::exchange(memory.state_owner, state.ID);
  const bool password_before = is_password_box(memory, owner_before);
  const bool password = is_password_box(memory, state.ID);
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

  if (password) {
    // A password box has no history. A password stays nowhere but in its box while it holds the
    // keyboard, and is in the toolkit's state no longer: the box is not drawn (the login screen gave
    // way) or let go.
    drop_history(memory);
    if (g.ActiveId != state.ID || g.ActiveIdIsAlive != state.ID) {
      wipe_password_state(state);
      memory.state_owner = 0;
    }
    return;
  }
  if (state.ID == 0) return;
  if (!marked) record_frame(g, state, memory, restart);
  if (g.ActiveId == state.ID || marked) return;
  // The first frame's end since the box let go of the keyboard: its history is kept aside until it
  // takes the keyboard again.
  memory.kept_aside = true;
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

bool holds_text(const ImGuiInputTextState& state, std::string_view text) { return wide_is(state_text(state), text); }

bool history_stepped_from(ImGuiID id, std::string_view text) {
  const BoxUndoMemory* memory = GImGui != nullptr ? box_undo_memory(*GImGui) : nullptr;
  return memory != nullptr && id != 0 && memory->stepped_box == id && wide_is(memory->stepped_from, text);
}

void keep_box_undo_in_step(ImGuiContext& context) {
  auto* memory = new BoxUndoMemory();
  ImGuiContextHook at_frame_start;
  at_frame_start.Type = ImGuiContextHookType_NewFramePost;
  at_frame_start.Callback = step_history_at_frame_start;
  at_frame_start.UserData = memory;
  ImGui::AddContextHook(&context, &at_frame_start);
  ImGuiContextHook at_frame_end;
  at_frame_end.Type = ImGuiContextHookType_EndFramePost;
  at_frame_end.Callback = keep_in_step_at_frame_end;
  at_frame_end.UserData = memory;
  ImGui::AddContextHook(&context, &at_frame_end);
  ImGuiContextHook at_shutdown;
  at_shutdown.Type = ImGuiContextHookType_Shutdown;
  at_shutdown.Callback = free_rule;
  at_shutdown.UserData = memory;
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
  empty_toolkit_record(state);
  BoxUndoMemory* memory = GImGui != nullptr ? box_undo_memory(*GImGui) : nullptr;
  if (memory == nullptr || &state != &GImGui->InputTextState) return;
  if (state.ID == 0 || is_password_box(*memory, state.ID)) {
    drop_history(*memory);
    return;
  }
  memory->id = state.ID;
  memory->kept_aside = false;
  memory->restart = HistoryRestart::Done;
  memory->history.restart(state_text(state));
}

void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data) {
  if (!data.BufDirty) return;
  ImGuiInputTextState& state = GImGui->InputTextState;
  // The toolkit takes the buffer's text into its wide copy once the callback returns.
  empty_toolkit_record(state);
  BoxUndoMemory* memory = box_undo_memory(*GImGui);
  if (memory == nullptr) return;
  if (state.ID == 0 || is_password_box(*memory, state.ID)) {
    drop_history(*memory);
    return;
  }
  memory->id = state.ID;
  memory->kept_aside = false;
  memory->restart = HistoryRestart::AtFrameEnd;
}

}  // namespace kavra::ui
