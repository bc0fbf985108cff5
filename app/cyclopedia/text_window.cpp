#include "app/cyclopedia/text_window.hpp"

#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "app/cyclopedia/wrapped_text.hpp"
#include "net/client.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

constexpr float k_min_width = 320.0f;
constexpr float k_icon_side = 32.0f;
constexpr float k_box_max_height = 260.0f;
constexpr int k_box_rows = 10;

std::string author_line(std::string_view writer, std::string_view date) {
  // A name and a date each take a row of the header; the server may send longer ones.
  writer = ui::shown_name(writer);
  date = ui::shown_name(date);
  if (!writer.empty() && !date.empty())
    return fmt::format("You read the following, written by\n{}\non {}.", writer, date);
  if (!writer.empty()) return fmt::format("You read the following, written by\n{}.", writer);
  if (!date.empty()) return fmt::format("You read the following, written on\n{}.", date);
  return {};
}

std::size_t utf8_bytes(unsigned int code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

// The room left for insertions into the box in this frame. The toolkit offers a frame's typed or
// pasted characters in order; the first one replaces the selection, so the room is counted from what
// the box holds then less its selected bytes, and each character let through takes its bytes. Once
// one character does not fit, the rest of the insertion is dropped with it.
struct InsertRoom {
  std::size_t limit = 0;
  ImGuiID box = 0;
  std::optional<std::size_t> kept;  // bytes the box keeps, counted at the frame's first character
  bool exhausted = false;
};

int limit_insertion(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  InsertRoom& room = *static_cast<InsertRoom*>(data->UserData);
  if (!room.kept) {
    const ImGuiInputTextState* edit = ImGui::GetInputTextState(room.box);
    if (edit == nullptr) return 1;
    const ImStb::STB_TexteditState& stb = edit->Stb;
    const int from = std::clamp(std::min(stb.select_start, stb.select_end), 0, edit->CurLenW);
    const int to = std::clamp(std::max(stb.select_start, stb.select_end), 0, edit->CurLenW);
    const auto selected =
        static_cast<std::size_t>(ImTextCountUtf8BytesFromStr(edit->TextW.Data + from, edit->TextW.Data + to));
    const auto length = static_cast<std::size_t>(std::max(edit->CurLenA, 0));
    room.kept = length - std::min(selected, length);
  }
  const std::size_t free = *room.kept >= room.limit ? 0 : room.limit - *room.kept;
  const std::size_t bytes = utf8_bytes(data->EventChar);
  if (room.exhausted || bytes > free) {
    room.exhausted = true;
    return 1;
  }
  *room.kept += bytes;
  return 0;
}

void icon_space(const std::optional<ui::IconTexture>& icon) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(k_icon_side, k_icon_side));
  if (!icon) return;
  ImGui::GetWindowDrawList()->AddImage(icon->texture_id, min, ImVec2(min.x + k_icon_side, min.y + k_icon_side),
                                       ImVec2(icon->uv[0], icon->uv[1]), ImVec2(icon->uv[2], icon->uv[3]));
}

}  // namespace

TextWindowState open_text_window(std::uint32_t window_id, std::uint16_t item_id, std::uint16_t max_length,
                                 bool writable, std::string text, std::string_view writer, std::string_view date) {
  const std::string author = author_line(writer, date);
  TextWindowState state;
  if (writable) {
    state.header = author.empty() ? "You can enter new text." : author + "\nYou can enter new text.";
  } else if (text.empty()) {
    state.header = "It is empty.";
  } else {
    state.header = author.empty() ? "You read the following." : author;
  }
  state.initial_text = text;
  state.text = std::move(text);
  state.window_id = window_id;
  state.item_id = item_id;
  state.max_length = max_length;
  state.writable = writable;
  state.focus_pending = writable;
  return state;
}

std::size_t text_length_limit(std::uint16_t max_length) { return max_length == 0 ? 0 : max_length - 1u; }

TextWindowOutcome draw_text_window(TextWindowState& state, const std::optional<ui::IconTexture>& icon) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Appearing,
                          ImVec2(0.5f, 0.5f));
  bool open = true;
  bool ok = false;
  bool cancel = false;
  const bool shown = ui::begin_window(state.writable ? k_edit_text_window_name : k_show_text_window_name, &open,
                                      ui::apply_window_lock(ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                                                            ImGuiWindowFlags_AlwaysAutoResize));
  if (shown) {
    ImGui::Dummy(ImVec2(k_min_width, 0.0f));
    icon_space(icon);
    ImGui::SameLine();
    ImGui::TextUnformatted(state.header.data(), state.header.data() + state.header.size());
    ui::note_item(state.header);
    ImGui::Dummy(ImVec2(0.0f, 4.0f));

    const float rows = ImGui::GetTextLineHeight() * k_box_rows + ImGui::GetStyle().FramePadding.y * 2.0f;
    const ImVec2 box(std::max(ImGui::GetContentRegionAvail().x, k_min_width), std::min(rows, k_box_max_height));
    const std::size_t limit = text_length_limit(state.max_length);
    if (state.writable) {
      if (state.focus_pending) {
        // A box still being edited belongs to a window this one replaced: neither its edits nor its
        // caret and undo history carry over into this text.
        const ImGuiID box_id = ImGui::GetID("##text_window_text");
        if (ImGui::GetActiveID() == box_id) ImGui::ClearActiveID();
        if (ImGuiInputTextState* old = ImGui::GetInputTextState(box_id)) old->ID = 0;
        ui::ask_keyboard(box_id);
        state.focus_pending = false;
      }
      InsertRoom room{limit, ImGui::GetID("##text_window_text"), std::nullopt, false};
      ImGui::InputTextMultiline("##text_window_text", &state.text, box, ImGuiInputTextFlags_CallbackCharFilter,
                                limit_insertion, &room);
    } else {
      // The toolkit's box keeps each line on one row and scrolls sideways; a text to be read is
      // shown broken between words at the box's width, with room left for its scroll bar.
      const ImGuiStyle& style = ImGui::GetStyle();
      const float width = box.x - style.FramePadding.x * 2.0f - style.ScrollbarSize;
      WrappedTextCopy& shown = state.wrapped;
      if (shown.width != width || shown.font_size != ImGui::GetFontSize()) {
        shown = WrappedTextCopy{wrapped_lines(state.text, width, ImGui::GetFontSize()), width, ImGui::GetFontSize()};
      }
      ImGui::InputTextMultiline("##text_window_text", &shown.lines, box, ImGuiInputTextFlags_ReadOnly);
    }
    ui::note_item("text_window_text");
    ImGui::Dummy(ImVec2(0.0f, 4.0f));

    ok = ImGui::Button("OK");
    ui::note_item("OK");
    if (state.writable) {
      ImGui::SameLine();
      cancel = ImGui::Button("Cancel");
      ui::note_item("Cancel");
      ImGui::SameLine();
      const std::string counter = fmt::format("{}/{}", state.text.size(), limit);
      ImGui::TextUnformatted(counter.data(), counter.data() + counter.size());
      ui::note_item(counter);
    }
  }
  ImGui::End();

  if (!open || cancel || ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) return {TextWindowOutcomeKind::Close, {}, 0};
  if (!ok) return {};
  if (!state.writable || state.text == state.initial_text) return {TextWindowOutcomeKind::Close, {}, 0};
  return {TextWindowOutcomeKind::Write, state.text, state.window_id};
}

void apply_text_window_event(std::optional<TextWindowState>& window, const net::NetEventPayload& event) {
  if (const auto* request = std::get_if<net::ev::TextWindow>(&event)) {
    window = open_text_window(request->window_id, request->item_id, request->max_length, request->writable,
                              request->text, request->writer, request->date);
  } else if (std::holds_alternative<net::ev::EnteredWorld>(event) ||
             std::holds_alternative<net::ev::Disconnected>(event)) {
    window.reset();
  }
}

void act_on_text_window(const TextWindowOutcome& outcome, std::optional<TextWindowState>& window,
                        net::NetClient& client) {
  if (outcome.kind == TextWindowOutcomeKind::Stay) return;
  if (outcome.kind == TextWindowOutcomeKind::Write) client.write_text(outcome.window_id, outcome.text);
  window.reset();
}

}  // namespace kavra::app
