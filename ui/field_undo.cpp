#include "ui/field_undo.hpp"

#include <imgui_internal.h>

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

void forget_undo(ImGuiInputTextState& state) {
  ImStb::StbUndoState& undo = state.Stb.undostate;
  undo.undo_point = 0;
  undo.undo_char_point = 0;
  undo.redo_point = STB_TEXTEDIT_UNDOSTATECOUNT;
  undo.redo_char_point = STB_TEXTEDIT_UNDOCHARCOUNT;
}

void forget_stale_undo(ImGuiID field, std::string_view text) {
  ImGuiContext& g = *GImGui;
  ImGuiInputTextState& state = g.InputTextState;
  if (state.ID == field && g.ActiveId != field && !holds_text(state, text)) forget_undo(state);
}

void forget_undo_if_rewritten(const ImGuiInputTextCallbackData& data) {
  if (data.BufDirty) forget_undo(GImGui->InputTextState);
}

}  // namespace kavra::ui
