#include "ui/box_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>

#include "ui/box_text.hpp"
#include "ui/glyph_text.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::ui {

namespace {

// A character the toolkit holds that stands on the one before it (a combining mark).
bool stands_on_letter_before(ImWchar c) {
  char utf8[5] = {};
  ImTextCharToUtf8(utf8, c);
  return starts_on_letter_before(utf8);
}

// `inserted` in the form the box of `state` holds, going in at its selection (or cursor). Where it
// joins the letter before that point, the letter is added to the selection, so that the toolkit puts
// the joined letter in its place.
std::string insert_into(ImGuiInputTextState& state, std::string_view inserted) {
  if (!starts_on_letter_before(inserted)) return box_text(inserted);
  const int length = std::min(state.CurLenW, state.TextW.Size);
  // Without a selection the text goes in at the cursor (the selection's ends are left where they were).
  const ImStb::STB_TexteditState& stb = state.Stb;
  const bool selected = stb.select_start != stb.select_end;
  const int from = std::clamp(selected ? std::min(stb.select_start, stb.select_end) : stb.cursor, 0, length);
  const int to = std::clamp(selected ? std::max(stb.select_start, stb.select_end) : stb.cursor, 0, length);
  // The letter before the point with the marks on it: only they can join what comes in.
  int start = from;
  while (start > 0 && stands_on_letter_before(state.TextW[start - 1])) --start;
  if (start > 0) --start;
  std::string before(static_cast<std::size_t>(from - start) * 3 + 1, '\0');
  before.resize(static_cast<std::size_t>(ImTextStrToUtf8(before.data(), static_cast<int>(before.size()),
                                                         state.TextW.Data + start, state.TextW.Data + from)));
  DrawnInsertion insertion = drawn_insertion(before, inserted);
  if (insertion.replaced > 0) {
    state.Stb.select_start = from - static_cast<int>(std::min<std::size_t>(insertion.replaced, from));
    state.Stb.select_end = to;
    state.Stb.cursor = to;
  }
  return std::move(insertion.text);
}

// The box the toolkit edits text in now, if any.
ImGuiInputTextState* edited_box() {
  ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return nullptr;
  ImGuiInputTextState& state = context->InputTextState;
  return context->ActiveId != 0 && state.ID == context->ActiveId ? &state : nullptr;
}

// The box that pastes now is one of several lines. The toolkit keeps no flags of the box in its edit
// state; a box of several lines draws in a region of its own, under the box's id, which is the
// window being drawn while it pastes.
bool pastes_into_lines(const ImGuiInputTextState& box) {
  const ImGuiWindow* window = GImGui->CurrentWindow;
  return window != nullptr && window->ChildId == box.ID;
}

}  // namespace

std::string typed_into_box(ImGuiIO& io, std::string_view typed) {
  // A box ignores what is typed with Ctrl (but for AltGr, which is Ctrl and Alt).
  const bool ignored = io.KeyCtrl && !io.KeyAlt;
  ImGuiInputTextState* box = !ignored && text_field_holds_keyboard() ? edited_box() : nullptr;
  return box != nullptr ? insert_into(*box, typed) : box_text(typed);
}

void BoxClipboard::install(ImGuiIO& io) {
  read_ = io.GetClipboardTextFn;
  write_ = io.SetClipboardTextFn;
  user_data_ = io.ClipboardUserData;
  io.GetClipboardTextFn = &BoxClipboard::read;
  io.SetClipboardTextFn = &BoxClipboard::write;
  io.ClipboardUserData = this;
}

void BoxClipboard::uninstall(ImGuiIO& io) const {
  if (io.ClipboardUserData != this) return;
  io.GetClipboardTextFn = read_;
  io.SetClipboardTextFn = write_;
  io.ClipboardUserData = user_data_;
}

const char* BoxClipboard::read(void* self) {
  BoxClipboard& clipboard = *static_cast<BoxClipboard*>(self);
  const char* text = clipboard.read_ != nullptr ? clipboard.read_(clipboard.user_data_) : nullptr;
  ImGuiInputTextState* box = edited_box();
  if (text == nullptr || box == nullptr) return text;
  clipboard.text_ = insert_into(*box, pastes_into_lines(*box) ? pasted_lines(text) : pasted_line(text));
  return clipboard.text_.c_str();
}

void BoxClipboard::write(void* self, const char* text) {
  const BoxClipboard& clipboard = *static_cast<const BoxClipboard*>(self);
  if (clipboard.write_ != nullptr) clipboard.write_(clipboard.user_data_, text);
}

}  // namespace kavra::ui
