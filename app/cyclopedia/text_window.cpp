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
#include "net/encode.hpp"
#include "ui/insert_room.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_fields.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

constexpr float k_min_width = 320.0f;
constexpr float k_icon_side = 32.0f;
constexpr float k_box_max_height = 260.0f;
constexpr int k_box_rows = 10;
constexpr std::string_view k_replacement = "\uFFFD";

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

// While the read-only box is drawn, the toolkit's copy of a selection in it puts the letter's own
// text on the clipboard: the bytes of it that the selected characters show, with the blanks where the
// rows break and without the line feeds the wrap put in. A NUL, which would end the clipboard's
// text, is copied as the U+FFFD the box shows for it.
struct LetterCopy {
  const BoxRows* rows = nullptr;
  std::string_view text;
  ImGuiID box = 0;
  void (*set_clipboard)(void*, const char*) = nullptr;
  void* clipboard = nullptr;
};

void copy_letter_text(void* user, const char*) {
  const auto& copy = *static_cast<const LetterCopy*>(user);
  // As the toolkit copies: the selection, or the whole text when nothing is selected.
  std::size_t first = 0;
  std::size_t last = copy.rows->drawn_at.size();
  if (const ImGuiInputTextState* state = ImGui::GetInputTextState(copy.box);
      state != nullptr && state->HasSelection()) {
    first = static_cast<std::size_t>(std::min(state->Stb.select_start, state->Stb.select_end));
    last = static_cast<std::size_t>(std::max(state->Stb.select_start, state->Stb.select_end));
  }
  const std::string part = box_rows_source(*copy.rows, copy.text, first, last);
  std::string copied;
  copied.reserve(part.size());
  for (const char c : part) {
    if (c == '\0') {
      copied += k_replacement;
    } else {
      copied += c;
    }
  }
  if (copy.set_clipboard != nullptr) copy.set_clipboard(copy.clipboard, copied.c_str());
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
  // A text to write is edited in the form its box shows whole (ui/window_fields.hpp): every line break
  // a line feed, a NUL and a byte that starts no character U+FFFD. The toolkit's box would end the text
  // at a NUL, and OK would send only what comes before it.
  if (writable) text = ui::edited_lines_text(text);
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

std::size_t writable_text_limit(std::uint16_t max_length) {
  return std::min(text_length_limit(max_length), net::write_text_budget());
}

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
    const std::size_t limit = writable_text_limit(state.max_length);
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
      ui::InsertRoom room{limit, ImGui::GetID("##text_window_text"), std::nullopt, false};
      ImGui::InputTextMultiline("##text_window_text", &state.text, box, ImGuiInputTextFlags_CallbackCharFilter,
                                ui::limit_insertion, &room);
    } else {
      // The toolkit's box keeps each line on one row and scrolls sideways; a text to be read is
      // shown broken between words at the box's width, with room left for its scroll bar.
      const ImGuiStyle& style = ImGui::GetStyle();
      const float width = box.x - style.FramePadding.x * 2.0f - style.ScrollbarSize;
      WrappedTextCopy& shown = state.wrapped;
      if (shown.width != width || shown.font_size != ImGui::GetFontSize()) {
        shown = WrappedTextCopy{box_rows(state.text, width, ImGui::GetFontSize()), width, ImGui::GetFontSize()};
      }
      ImGuiIO& clipboard = ImGui::GetIO();
      LetterCopy copy{&shown.rows, state.text, ImGui::GetID("##text_window_text"), clipboard.SetClipboardTextFn,
                      clipboard.ClipboardUserData};
      clipboard.SetClipboardTextFn = copy_letter_text;
      clipboard.ClipboardUserData = &copy;
      ImGui::InputTextMultiline("##text_window_text", &shown.rows.lines, box, ImGuiInputTextFlags_ReadOnly);
      clipboard.SetClipboardTextFn = copy.set_clipboard;
      clipboard.ClipboardUserData = copy.clipboard;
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
  // A changed text that one message cannot carry (the server sent it longer, and it has not shrunk
  // enough yet) stays in the window: closing it would lose what the player wrote.
  if (state.text.size() > net::write_text_budget()) return {};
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
