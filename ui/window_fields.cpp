#include "ui/window_fields.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "core/text.hpp"
#include "ui/box_text.hpp"
#include "ui/field_undo.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/insert_room.hpp"
#include "ui/item_rects.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {

namespace {

constexpr std::uint32_t kBoxFill = 0xff161616;
constexpr std::uint32_t kBoxOutline = 0xff454545;
constexpr std::uint32_t kHintGrey = 0xff777777;
constexpr std::uint32_t kFieldText = 0xffe0e0e0;
constexpr std::uint32_t kNoteText = 0xffa8a8a8;
constexpr std::uint32_t kNoteRule = 0xff333333;
constexpr std::uint32_t kCoinFace = 0xffe0b848;
constexpr std::uint32_t kCoinRim = 0xff8a6a1c;
constexpr std::uint32_t kCoinLetters = 0xff4a360c;
// What stands for a character that cannot be shown or held. The built-in fonts carry no glyph for it:
// the toolkit draws their fallback glyph, as for any other character they lack.
constexpr char32_t kReplacementCharacter = 0xFFFD;

bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int char_start_before(const char* text, int end) {
  int start = end - 1;
  while (start > 0 && is_continuation_byte(text[start])) --start;
  return start;
}

// The longest prefix of at most max_bytes bytes that does not split a character.
std::size_t cut_at_char(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  std::size_t n = max_bytes;
  while (n > 0 && is_continuation_byte(text[n])) --n;
  return n;
}

// What a field's edits are held to.
struct FieldLimits {
  std::size_t max_bytes = 0;
  const TextRule* rule = nullptr;
};

// Takes back what an edit brought in beyond the limit: the characters just before the cursor,
// then (for an edit that did not end at the cursor) the characters at the end.
void limit_bytes(ImGuiInputTextCallbackData* data, std::size_t max_bytes) {
  const int limit = static_cast<int>(max_bytes);
  int end = std::min(data->CursorPos, data->BufTextLen);
  int start = end;
  while (data->BufTextLen - (end - start) > limit && start > 0) start = char_start_before(data->Buf, start);
  if (start < end) data->DeleteChars(start, end - start);
  while (data->BufTextLen > limit) {
    const int last = char_start_before(data->Buf, data->BufTextLen);
    data->DeleteChars(last, data->BufTextLen - last);
  }
}

// Makes the toolkit's copy of the edited text hold `bytes` bytes and its end. The callback's buffer
// is that copy, but the size the callback gives is the caller's string's: the copy was sized when the
// field took the keyboard and grows only as the player types, so a longer text the program puts in
// would run past its end. The toolkit refills its wide copy from it after the callback, cut to the
// wide copy's size: that one takes as many characters as there are bytes. False when the buffer is
// not the toolkit's copy, which then takes nothing.
bool make_room(ImGuiInputTextCallbackData* data, std::size_t bytes) {
  ImGuiInputTextState& state = GImGui->InputTextState;
  if (data->Buf != state.TextA.Data) return false;
  const int needed = static_cast<int>(bytes) + 1;
  if (state.TextA.Size < needed) {
    state.TextA.resize(needed);
    data->Buf = state.TextA.Data;
  }
  if (state.TextW.Size < needed) state.TextW.resize(needed);
  return true;
}

// Puts `kept` in place of the field's edited text. Only the part between what the two share at
// their start and at their end is replaced, so the cursor stays by the characters it was by: a
// letter taken out of "1x2" leaves the cursor after the "1".
void replace_edit(ImGuiInputTextCallbackData* data, std::string_view kept) {
  const std::string_view edited(data->Buf, static_cast<std::size_t>(data->BufTextLen));
  std::size_t head = 0;
  while (head < edited.size() && head < kept.size() && edited[head] == kept[head]) ++head;
  while (head > 0 && head < edited.size() && is_continuation_byte(edited[head])) --head;
  std::size_t tail = 0;
  while (tail < edited.size() - head && tail < kept.size() - head &&
         edited[edited.size() - 1 - tail] == kept[kept.size() - 1 - tail]) {
    ++tail;
  }
  while (tail > 0 && is_continuation_byte(edited[edited.size() - tail])) --tail;
  const std::size_t removed = edited.size() - head - tail;
  const std::string_view added = kept.substr(head, kept.size() - head - tail);
  // `edited` points into the copy, which may move.
  if (!make_room(data, std::max(edited.size(), kept.size()))) return;
  if (removed > 0) data->DeleteChars(static_cast<int>(head), static_cast<int>(removed));
  if (!added.empty()) data->InsertChars(static_cast<int>(head), added.data(), added.data() + added.size());
}

// `text` as the toolkit keeps it while a field is edited: it holds each character in one wide unit,
// so a character it cannot hold there (beyond U+FFFF) becomes U+FFFD, as it does for typed text. A
// text put in as it stands would leave the toolkit's byte count above what it holds.
std::string as_edited(std::string_view text) {
  ImVector<ImWchar> wide;
  wide.resize(static_cast<int>(text.size()) + 1);
  ImTextStrFromUtf8(wide.Data, wide.Size, text.data(), text.data() + text.size());
  std::string out(text.size() * 4 + 1, '\0');
  out.resize(static_cast<std::size_t>(ImTextStrToUtf8(out.data(), static_cast<int>(out.size()), wide.Data, nullptr)));
  return out;
}

// Puts a text the caller changed while field `id` holds the keyboard (a server's new value, an amount
// capped by a shrunk offer) into the toolkit's copy, before the toolkit takes the frame's keys: they
// then act on the new text, at the cursor kept by its characters, and the field shows it at once. Put
// in later, a key of the same frame would act on the old copy, which the toolkit then writes back
// over the caller's text. The undo record starts again from the new text. The text the box's history
// stepped from at this frame's start (Ctrl+Z, Ctrl+Y) is not such a change: the toolkit writes the
// step into the caller's text as it draws the box.
void put_in_held_text(ImGuiID id, std::string_view held) {
  ImGuiContext& g = *GImGui;
  ImGuiInputTextState& state = g.InputTextState;
  if (g.ActiveId != id || state.ID != id || holds_text(state, held) || history_stepped_from(id, held)) return;
  const std::string kept = as_edited(held);
  if (holds_text(state, kept)) return;

  // The toolkit's copy as its callbacks see it: its bytes, made from its wide copy, which is what it
  // edits, with room for the longer of the two texts.
  const int edited_chars = std::min(state.CurLenW, state.TextW.Size);
  const int room = std::max(edited_chars * 4, static_cast<int>(kept.size())) + 1;
  if (state.TextA.Size < room) state.TextA.resize(room);
  const int edited_bytes =
      ImTextStrToUtf8(state.TextA.Data, state.TextA.Size, state.TextW.Data, state.TextW.Data + edited_chars);
  const auto bytes_before = [&](int chars) {
    return ImTextCountUtf8BytesFromStr(state.TextW.Data, state.TextW.Data + std::clamp(chars, 0, edited_chars));
  };
  ImGuiInputTextCallbackData data;
  data.Buf = state.TextA.Data;
  data.BufSize = state.TextA.Size;
  data.BufTextLen = edited_bytes;
  data.CursorPos = bytes_before(state.Stb.cursor);
  data.SelectionStart = bytes_before(state.Stb.select_start);
  data.SelectionEnd = bytes_before(state.Stb.select_end);
  replace_edit(&data, kept);

  // Read back as the toolkit reads a callback's changes.
  if (state.TextW.Size < data.BufTextLen + 1) state.TextW.resize(data.BufTextLen + 1);
  state.CurLenW = ImTextStrFromUtf8(state.TextW.Data, state.TextW.Size, data.Buf, nullptr);
  state.CurLenA = data.BufTextLen;
  state.TextAIsValid = true;
  const auto chars_before = [&](int bytes) { return ImTextCountCharsFromUtf8(data.Buf, data.Buf + bytes); };
  state.Stb.cursor = chars_before(data.CursorPos);
  state.Stb.select_start = chars_before(data.SelectionStart);
  state.Stb.select_end = chars_before(data.SelectionEnd);
  state.CursorClamp();
  state.CursorFollow = true;
  state.CursorAnimReset();
  forget_undo(state);
}

// After every edit: the byte limit, then the field's rule. Whatever the program changed, the undo
// record forgets.
int hold_edit(ImGuiInputTextCallbackData* data) {
  const FieldLimits& limits = *static_cast<const FieldLimits*>(data->UserData);
  // A field that took the keyboard with characters beyond U+FFFF counts their bytes as they came but
  // holds them as U+FFFD: the count is set right before anything acts on it.
  const int held_bytes = static_cast<int>(std::strlen(data->Buf));
  if (held_bytes != data->BufTextLen) {
    data->BufTextLen = held_bytes;
    data->BufDirty = true;
  }
  if (data->EventFlag == ImGuiInputTextFlags_CallbackEdit) {
    limit_bytes(data, limits.max_bytes);
    if (limits.rule != nullptr && *limits.rule) {
      std::string kept(data->Buf, static_cast<std::size_t>(data->BufTextLen));
      (*limits.rule)(kept);
      kept.resize(cut_at_char(kept, limits.max_bytes));
      if (kept != std::string_view(data->Buf, static_cast<std::size_t>(data->BufTextLen))) replace_edit(data, kept);
    }
  }
  forget_undo_if_rewritten(*data);
  return 0;
}

// The text size of the field of several lines, and so the height of each of its rows.
constexpr float kLinesFieldTextSize = 13.0f;

// What the field of several lines holds its edits to: the room its byte limit leaves for what the
// player adds, and no limit that cuts after an edit (a text handed in longer only shrinks).
struct LinesEdit {
  InsertRoom room;
  // As many bytes as the toolkit's buffer can count: nothing is cut.
  FieldLimits limits{static_cast<std::size_t>(std::numeric_limits<int>::max()), nullptr};
};

// The callback of the field of several lines: a line break that would come in (Ctrl+Enter, a paste)
// and a character past the byte limit are refused before they are inserted, so no edit is cut back
// behind the undo record; every edit is then held as in a one-line box.
int hold_lines_edit(ImGuiInputTextCallbackData* data) {
  LinesEdit& edit = *static_cast<LinesEdit*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    if (data->EventChar == '\n') {
      // Ctrl+Enter types no line break; one that comes in with a paste is a blank, as in a box of one
      // line, so that the pasted lines are not glued together.
      const bool enter = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)) ||
                         ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter));
      if (enter) return 1;
      data->EventChar = ' ';
    }
    return refuse_insertion(edit.room, data->EventChar) ? 1 : 0;
  }
  data->UserData = &edit.limits;
  const int held = hold_edit(data);
  data->UserData = &edit;
  return held;
}

// Whether `text` is in the form of edited_lines_text; asked in every frame, without allocating.
bool is_edited_lines_text(std::string_view text) {
  return std::ranges::none_of(text,
                              [](char c) { return c == '\r' || c == '\0' || static_cast<unsigned char>(c) >= 0xF0; }) &&
         core::is_valid_utf8(text) && is_box_text(text);
}

}  // namespace

void boxed_text_field(const WidgetRect& rect, const WidgetId& id, std::string& text, std::string_view hint,
                      std::size_t max_bytes, const TextRule& rule) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 min(rect.min_x, rect.min_y);
  const ImVec2 max(rect.max_x, rect.max_y);
  painter.AddRectFilled(min, max, imgui_color(kBoxFill), 4.0f);
  painter.AddRect(min, max, imgui_color(kBoxOutline), 4.0f, 0, 1.0f);

  // A text the caller filled from elsewhere is held in the form the box draws, and obeys the same
  // limit and rule as typed text.
  if (!is_box_text(text)) text = box_text(text);
  if (rule) rule(text);
  text.resize(cut_at_char(text, max_bytes));

  // The toolkit wants the hint as a terminated string; hints are short texts of the program.
  std::array<char, 128> hint_text{};
  const std::size_t hint_bytes = cut_at_char(hint, hint_text.size() - 1);
  std::memcpy(hint_text.data(), hint.data(), hint_bytes);

  const ImVec2 restore = ImGui::GetCursorScreenPos();
  {
    const ScopedTextSize sized(13.0f);
    const float height = ImGui::GetFrameHeight();
    ImGui::SetCursorScreenPos(ImVec2(rect.min_x + 10.0f, (rect.min_y + rect.max_y - height) * 0.5f));
    ImGui::SetNextItemWidth(std::max(rect.max_x - rect.min_x - 20.0f, 1.0f));
    // The box is the field's frame; the toolkit's own frame is left transparent.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, imgui_color(kFieldText));
    ImGui::PushStyleColor(ImGuiCol_TextDisabled, imgui_color(kHintGrey));
    ImGui::PushOverrideID(id.resolve());
    // The toolkit edits its own copy of the text while the field holds the keyboard: the rule acts
    // on that copy as it is edited, so what it shows is what `text` holds.
    FieldLimits limits{max_bytes, &rule};
    const ImGuiID field = ImGui::GetID("##field");
    put_in_held_text(field, text);
    ImGui::InputTextWithHint("##field", hint_text.data(), &text,
                             ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways, hold_edit, &limits);
    ImGui::PopID();
    ImGui::PopStyleColor(5);
    note_item(hint);
  }
  // The field takes no room of its own: the caller placed the box.
  ImGui::SetCursorScreenPos(restore);
}

std::string edited_lines_text(std::string_view text) {
  const std::string valid = core::utf8_lossy(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    if (byte == '\r') {
      out += '\n';
      i += i + 1 < valid.size() && valid[i + 1] == '\n' ? 2 : 1;
    } else if (byte == '\0') {
      core::append_utf8(out, kReplacementCharacter);
      i += 1;
    } else if (byte >= 0xF0) {
      // In valid UTF-8 such a byte starts a character of four bytes, beyond U+FFFF.
      core::append_utf8(out, kReplacementCharacter);
      i += 4;
    } else {
      out += valid[i];
      i += 1;
    }
  }
  return box_text(out);
}

float boxed_lines_height(std::string_view text, std::size_t max_rows, float one_row) {
  const auto lines = static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1;
  const std::size_t rows = std::min(lines, std::max<std::size_t>(max_rows, 1));
  return one_row + static_cast<float>(rows - 1) * kLinesFieldTextSize;
}

void boxed_lines_field(const WidgetRect& rect, const WidgetId& id, std::string& text, std::string_view hint,
                       std::size_t max_bytes) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 min(rect.min_x, rect.min_y);
  const ImVec2 max(rect.max_x, rect.max_y);
  painter.AddRectFilled(min, max, imgui_color(kBoxFill), 4.0f);
  painter.AddRect(min, max, imgui_color(kBoxOutline), 4.0f, 0, 1.0f);
  if (!is_edited_lines_text(text)) text = edited_lines_text(text);

  const ImVec2 restore = ImGui::GetCursorScreenPos();
  {
    const ScopedTextSize sized(kLinesFieldTextSize);
    // As many whole rows as the box holds, the field centred in it: a box of one row's height shows
    // its text where boxed_text_field does.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = ImGui::GetTextLineHeight();
    const float rows = std::max(1.0f, std::floor((rect.max_y - rect.min_y - style.FramePadding.y * 2.0f) / row));
    const ImVec2 size(std::max(rect.max_x - rect.min_x - 20.0f, 1.0f), rows * row + style.FramePadding.y * 2.0f);
    const ImVec2 at(rect.min_x + 10.0f, (rect.min_y + rect.max_y - size.y) * 0.5f);
    ImGui::SetCursorScreenPos(at);
    // The box is the field's frame; the toolkit's own frame is left transparent.
    ImGui::PushStyleColor(ImGuiCol_FrameBg, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_FrameBgActive, IM_COL32(0, 0, 0, 0));
    ImGui::PushStyleColor(ImGuiCol_Text, imgui_color(kFieldText));
    ImGui::PushOverrideID(id.resolve());
    const ImGuiID field = ImGui::GetID("##field");
    LinesEdit edit{InsertRoom{max_bytes, field, std::nullopt, false}};
    put_in_held_text(field, text);
    // Enter leaves the field as it leaves a one-line box; the line break that Ctrl+Enter would type
    // is refused by the callback.
    ImGui::InputTextMultiline("##field", &text, size,
                              ImGuiInputTextFlags_CallbackEdit | ImGuiInputTextFlags_CallbackAlways |
                                  ImGuiInputTextFlags_CallbackCharFilter | ImGuiInputTextFlags_CtrlEnterForNewLine,
                              hold_lines_edit, &edit);
    note_item(hint);
    ImGui::PopID();
    ImGui::PopStyleColor(4);
    // The toolkit's box of several lines has no hint of its own: it is painted where the first row
    // starts, under the field, while the text is empty.
    if (text.empty()) {
      const WidgetRect first_row{at.x + style.FramePadding.x, at.y + style.FramePadding.y,
                                 at.x + size.x - style.FramePadding.x, at.y + style.FramePadding.y + row};
      paint_text(painter, first_row, kLeftCentre, hint, kLinesFieldTextSize, kHintGrey);
    }
  }
  // The field takes no room of its own: the caller placed the box.
  ImGui::SetCursorScreenPos(restore);
}

void horizontal_fmt(std::string_view key, std::string_view value, std::uint32_t value_argb) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;
  const float height = ImGui::GetFrameHeight();
  const float centre_y = start.y + height * 0.5f;
  const float key_width = paint_text_at(painter, ImVec2(start.x, centre_y), kLeftCentre, key, 12.0f, kHeaderGrey);
  note_rect(key, ImVec2(start.x, centre_y - 6.0f), ImVec2(start.x + key_width, centre_y + 6.0f));
  const float right = start.x + width;
  const float value_width = paint_text_at(painter, ImVec2(right, centre_y), kRightCentre, value, 12.0f, value_argb);
  note_rect(value, ImVec2(right - value_width, centre_y - 6.0f), ImVec2(right, centre_y + 6.0f));
  ImGui::Dummy(ImVec2(width, height));
}

void draw_note_block(std::string_view text) {
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const float width = ImGui::GetContentRegionAvail().x;

  ImGui::SetCursorScreenPos(ImVec2(start.x, start.y + 4.0f));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  sized_label(text.empty() ? std::string_view("-") : text, 12.0f, kNoteText);
  ImGui::PopTextWrapPos();
  const float bottom = ImGui::GetItemRectMax().y + 4.0f;

  // The block as one item of the layout, spaces included.
  ImGui::SetCursorScreenPos(start);
  ImGui::Dummy(ImVec2(width, bottom - start.y));

  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const ImU32 rule = imgui_color(kNoteRule);
  painter.AddLine(ImVec2(start.x, start.y - 1.0f), ImVec2(start.x + width, start.y - 1.0f), rule, 1.0f);
  painter.AddLine(ImVec2(start.x, bottom + 1.0f), ImVec2(start.x + width, bottom + 1.0f), rule, 1.0f);
}

void draw_coin_badge(ImDrawList& painter, const WidgetRect& rect) {
  painter.AddRectFilled(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), imgui_color(kBoxFill), 4.0f);
  const float width = rect.max_x - rect.min_x;
  const float height = rect.max_y - rect.min_y;
  const ImVec2 c((rect.min_x + rect.max_x) * 0.5f, (rect.min_y + rect.max_y) * 0.5f);
  const float r = 0.36f * (std::isnan(height) ? width : std::min(width, height));
  if (!(r > 0.0f)) return;
  painter.AddCircleFilled(c, r, imgui_color(kCoinFace));
  painter.AddCircle(c, r, imgui_color(kCoinRim), 0, 1.5f);
  painter.AddCircle(c, 0.72f * r, imgui_color(kCoinRim), 0, 1.0f);
  paint_text_at(painter, c, kCentre, "PC", 0.8f * r, kCoinLetters);
}

}  // namespace kavra::ui
