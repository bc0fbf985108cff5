#include "app/hud/chat_window.hpp"

#include <SDL_scancode.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/hud/chat_input.hpp"
#include "app/hud/chat_model.hpp"
#include "app/hud/side_window.hpp"
#include "core/text.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/field_undo.hpp"
#include "ui/hover_text.hpp"
#include "ui/insert_room.hpp"
#include "ui/item_rects.hpp"
#include "ui/item_rects_fmt.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/range_controls.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_front.hpp"

namespace kavra::app::hud {

namespace {

constexpr float k_tab_step = 60.0f;
constexpr float k_strip_reserve = 48.0f;
constexpr float k_channel_list_height = 180.0f;
constexpr std::size_t k_dialog_name_limit = 30;
constexpr ImU32 k_unread_colour = IM_COL32(245, 94, 94, 255);
constexpr ImU32 k_on_colour = IM_COL32(90, 200, 90, 255);
constexpr ImU32 k_off_colour = IM_COL32(160, 160, 160, 255);

// A selectable row that paints `text` instead of taking it as a label, so that server text never
// reaches a label or an id; the id is `id` inside the caller's id scope. With a `wrap_width` above
// zero the text breaks between words at that width and the row is as tall as its rows of text.
bool text_selectable(std::string_view text, const char* id, bool selected, ImU32 colour, ImGuiSelectableFlags flags = 0,
                     float wrap_width = 0.0f) {
  // What the callers show is cut where it is made (a line's display text, a name); this keeps any
  // text within what one call of the toolkit may draw.
  text = ui::drawable_text(text);
  const ImVec2 size = ImGui::CalcTextSize(text.data(), text.data() + text.size(), false, wrap_width);
  // The selectable's frame reaches half an item spacing beyond the cursor; the text starts at it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::Selectable(id, selected, flags, ImVec2(std::max(size.x, 1.0f), size.y));
  ImGui::GetWindowDrawList()->AddText(ImGui::GetFont(), ImGui::GetFontSize(), at, colour, text.data(),
                                      text.data() + text.size(), wrap_width);
  ui::note_item(text);
  return clicked;
}

bool noted_button(const char* label) {
  const bool clicked = ImGui::Button(label);
  ui::note_item(label);
  return clicked;
}

bool noted_menu_item(const char* label) {
  const bool chosen = ImGui::MenuItem(label);
  ui::note_item(label);
  return chosen;
}

// Refuses typed characters once the field holds the limit; `used` counts the characters of the
// text as of the frame's start and those accepted since.
struct CharLimit {
  std::size_t used = 0;
  std::size_t limit = 0;
};
int limit_chars(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackCharFilter) return 0;
  auto& limit = *static_cast<CharLimit*>(data->UserData);
  if (limit.used >= limit.limit) return 1;
  ++limit.used;
  return 0;
}

bool limited_field(const char* id, std::string& text, ImGuiInputTextFlags flags) {
  CharLimit limit{core::char_count(text), k_dialog_name_limit};
  return ImGui::InputText(id, &text, flags | ImGuiInputTextFlags_CallbackCharFilter, limit_chars, &limit);
}

// Where the chat line's cursor and selection stood the last frame it held the keyboard, and the text
// it held then. Taking the focus it asked for back selects the whole text; the line puts them back
// instead, so that the keys kept for it while it waited act where they would have (ui/kept_keys.hpp).
// A draft changed since (a hotkey's text) shows with the cursor at its end.
struct LineCursor {
  ImGuiID text_hash = 0;
  int cursor = 0;
  int selection_start = 0;
  int selection_end = 0;
};

struct LineCursorCall {
  // The focus asked for arrives in this frame: put the cursor back (or at the end).
  bool arriving = false;
  std::optional<LineCursor> kept;
  // What the field holds after its frame.
  std::optional<LineCursor> now;
  // The line takes no more than its request carries; the limit is worked out when something is
  // typed or pasted.
  const ui::ChatState* chat = nullptr;
  ui::InsertRoom room;
};

int follow_line_cursor(ImGuiInputTextCallbackData* data) {
  auto& call = *static_cast<LineCursorCall*>(data->UserData);
  if (data->EventFlag == ImGuiInputTextFlags_CallbackCharFilter) {
    if (!call.room.kept) call.room.limit = chat_line_limit(*call.chat);
    return ui::refuse_insertion(call.room, data->EventChar) ? 1 : 0;
  }
  if (data->EventFlag != ImGuiInputTextFlags_CallbackAlways) return 0;
  if (std::exchange(call.arriving, false)) {
    const bool same_text = call.kept && call.kept->text_hash == ImHashStr(data->Buf, data->BufTextLen);
    const auto within = [&](int at) { return std::clamp(at, 0, data->BufTextLen); };
    data->CursorPos = same_text ? within(call.kept->cursor) : data->BufTextLen;
    data->SelectionStart = same_text ? within(call.kept->selection_start) : data->CursorPos;
    data->SelectionEnd = same_text ? within(call.kept->selection_end) : data->CursorPos;
  }
  call.now =
      LineCursor{ImHashStr(data->Buf, data->BufTextLen), data->CursorPos, data->SelectionStart, data->SelectionEnd};
  return 0;
}

// The line's cursor in the toolkit's memory of the window the line is drawn in.
struct LineCursorKeys {
  ImGuiID kept = ImGui::GetID("chat_draft_cursor_kept");
  ImGuiID text_hash = ImGui::GetID("chat_draft_cursor_text");
  ImGuiID cursor = ImGui::GetID("chat_draft_cursor");
  ImGuiID selection_start = ImGui::GetID("chat_draft_selection_start");
  ImGuiID selection_end = ImGui::GetID("chat_draft_selection_end");
};

std::optional<LineCursor> kept_line_cursor(const ImGuiStorage& storage, const LineCursorKeys& keys) {
  if (!storage.GetBool(keys.kept, false)) return std::nullopt;
  return LineCursor{static_cast<ImGuiID>(storage.GetInt(keys.text_hash)), storage.GetInt(keys.cursor),
                    storage.GetInt(keys.selection_start), storage.GetInt(keys.selection_end)};
}

void keep_line_cursor(ImGuiStorage& storage, const LineCursorKeys& keys, const LineCursor& at) {
  storage.SetBool(keys.kept, true);
  storage.SetInt(keys.text_hash, static_cast<int>(at.text_hash));
  storage.SetInt(keys.cursor, at.cursor);
  storage.SetInt(keys.selection_start, at.selection_start);
  storage.SetInt(keys.selection_end, at.selection_end);
}

bool has_own_channel(const ui::ChatState& chat) {
  return std::ranges::any_of(chat.tabs, [](const ui::ChatTab& tab) {
    const auto* channel = std::get_if<ui::chat_tab::Channel>(&tab.kind);
    return channel && channel->own;
  });
}

bool shown_tab_is_rule_violations(const ui::ChatState& chat) {
  const ui::ChatTab* tab = shown_tab(chat);
  return tab && std::holds_alternative<ui::chat_tab::RuleViolations>(tab->kind);
}

const char* speak_mode_label(ui::SpeakMode mode) {
  switch (mode) {
    case ui::SpeakMode::Whisper:
      return "Whisper";
    case ui::SpeakMode::Yell:
      return "Yell";
    case ui::SpeakMode::Say:
      break;
  }
  return "Say";
}

// -- Tab strip ---------------------------------------------------------------------------------

struct StripResult {
  std::optional<std::size_t> clicked;
  std::optional<std::size_t> close;
  std::optional<std::uint8_t> name_dialog_mode;
};

StripResult draw_tab_strip(ui::ChatState& chat, bool death_dialog_open, std::vector<UiIntent>& intents) {
  StripResult result;
  ui::begin_disabled(chat.tab_scroll <= 0.0f);
  if (noted_button("<")) chat.tab_scroll = std::max(chat.tab_scroll - k_tab_step, 0.0f);
  ui::end_disabled();
  ImGui::SameLine();

  const float strip_width = std::max(ImGui::GetContentRegionAvail().x - k_strip_reserve, 0.0f);
  const float strip_height = ImGui::GetFrameHeight() + ImGui::GetStyle().ScrollbarSize;
  ImGui::SetNextWindowScroll(ImVec2(chat.tab_scroll, 0.0f));
  ImGui::BeginChild("chat_tab_scroll", ImVec2(std::max(strip_width, 1.0f), strip_height), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  const ImU32 text_colour = ImGui::GetColorU32(ImGuiCol_Text);
  ImGui::PushID("fixed_tabs");
  if (text_selectable("Local", "##local", chat.selected_tab == ui::kLocalTab, text_colour)) {
    chat.selected_tab = ui::kLocalTab;
  }
  ImGui::SameLine();
  if (text_selectable("Server Log", "##server_log", chat.selected_tab == ui::kServerLogTab, text_colour)) {
    chat.selected_tab = ui::kServerLogTab;
  }
  ImGui::PopID();
  for (std::size_t i = 0; i < chat.tabs.size(); ++i) {
    const ui::ChatTab& tab = chat.tabs[i];
    ImGui::SameLine();
    ImGui::PushID(static_cast<int>(i));
    const bool selected = chat.selected_tab == i + ui::kFirstOwnTab;
    if (text_selectable(ui::shown_name(tab.name), "##tab", selected, tab.unread ? k_unread_colour : text_colour))
      result.clicked = i;
    if (ImGui::BeginPopupContextItem("tab_menu")) {
      const auto* channel = std::get_if<ui::chat_tab::Channel>(&tab.kind);
      if (channel && channel->own) {
        if (noted_menu_item("Invite Player...")) result.name_dialog_mode = 1;
        if (noted_menu_item("Exclude Player...")) result.name_dialog_mode = 0;
      }
      if (noted_menu_item("Close")) result.close = i;
      ImGui::EndPopup();
    }
    ImGui::SameLine();
    if (ImGui::SmallButton("x")) result.close = i;
    ui::note_item_fmt("x {}", i);
    ImGui::PopID();
  }
  const float largest = std::max(ImGui::GetScrollMaxX(), 0.0f);
  chat.tab_scroll = std::clamp(ImGui::GetScrollX(), 0.0f, largest);
  ImGui::EndChild();

  ImGui::SameLine();
  ui::begin_disabled(chat.tab_scroll >= largest);
  if (noted_button(">")) chat.tab_scroll = std::min(chat.tab_scroll + k_tab_step, largest);
  ui::end_disabled();
  ImGui::SameLine();
  ui::begin_disabled(death_dialog_open);
  if (noted_button("+")) intents.emplace_back(intent::RequestChannels{});
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ui::hover_text("Open a channel");
  ui::end_disabled();
  return result;
}

void apply_strip(ui::ChatState& chat, const StripResult& strip, std::vector<UiIntent>& intents) {
  if (strip.clicked) select_tab(chat, *strip.clicked);
  if (strip.name_dialog_mode) {
    chat.name_dialog = std::string();
    chat.name_dialog_mode = *strip.name_dialog_mode;
  }
  if (strip.close) {
    if (std::optional<UiIntent> request = close_chat_tab(chat, *strip.close)) intents.push_back(std::move(*request));
  }
}

// -- Lines -------------------------------------------------------------------------------------

struct LineResult {
  std::optional<std::string> ignore;
  std::optional<std::size_t> answer;
  std::optional<std::string> message_to;
};

void draw_line_menu(const ui::ChatLine& line, bool rule_violations, bool own_channel, std::size_t index,
                    std::vector<UiIntent>& intents, LineResult& result) {
  if (rule_violations && noted_menu_item("Answer")) result.answer = index;
  if (line.speaker) {
    const std::string message_to = fmt::format("Message to {}", ui::shown_name(*line.speaker));
    if (text_selectable(message_to, "##message_to", false, ImGui::GetColorU32(ImGuiCol_Text))) {
      result.message_to = *line.speaker;
    }
    if (own_channel) {
      if (noted_menu_item("Invite to private chat")) intents.emplace_back(intent::InviteToChannel{*line.speaker});
      if (noted_menu_item("Exclude from private chat")) intents.emplace_back(intent::ExcludeFromChannel{*line.speaker});
    }
    if (noted_menu_item("Copy Name")) ImGui::SetClipboardText(line.speaker->c_str());
  }
  if (noted_menu_item("Copy Message")) ImGui::SetClipboardText(line.text.c_str());
  if (line.speaker && noted_menu_item("Ignore Player")) result.ignore = *line.speaker;
}

// The text a line shows: its display text, after its time while the times are shown. The timed
// text is put together in `timed`.
std::string_view shown_text(const ui::ChatLine& line, bool show_times, std::string& timed) {
  if (!show_times) return line.display;
  timed.clear();
  fmt::format_to(std::back_inserter(timed), "{} {}", line.time, line.display);
  return timed;
}

// The first line to lay out so that the lines from it to the newest fill a view `view_height`
// high: counted upwards from the newest line by the height each line really takes, wrapped at
// `wrap_width`.
std::size_t first_line_filling(const std::vector<ui::ChatLine>& lines, bool show_times, float wrap_width,
                               float view_height, float spacing, std::string& timed) {
  std::size_t first = lines.size();
  float filled = 0.0f;
  while (first > 0 && filled < view_height) {
    --first;
    const std::string_view shown = shown_text(lines[first], show_times, timed);
    filled += ImGui::CalcTextSize(shown.data(), shown.data() + shown.size(), false, wrap_width).y + spacing;
  }
  return first;
}

LineResult draw_lines(const ui::ChatState& chat, float height, std::vector<UiIntent>& intents) {
  LineResult result;
  const std::vector<ui::ChatLine>& lines = shown_lines(chat);
  const bool rule_violations = shown_tab_is_rule_violations(chat);
  const bool own_channel = has_own_channel(chat);
  ImGui::BeginChild("chat_scroll", ImVec2(0.0f, std::max(height, 1.0f)), false);
  // A line with its time is put together here; kept from frame to frame, so that it stops growing.
  static std::string timed;
  // A line longer than the view breaks between words at its right edge, so that every word shows.
  const float wrap_width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const auto draw_line = [&](std::size_t index) {
    const ui::ChatLine& line = lines[index];
    const std::string_view shown = shown_text(line, chat.show_times, timed);
    ImGui::PushID(static_cast<int>(index));
    text_selectable(shown, "##line", false, line.color, ImGuiSelectableFlags_AllowDoubleClick, wrap_width);
    if (rule_violations && ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
      result.answer = index;
    }
    if (ImGui::BeginPopupContextItem("line_menu")) {
      draw_line_menu(line, rule_violations, own_channel, index, intents, result);
      ImGui::EndPopup();
    }
    ImGui::PopID();
  };
  // Only the lines in view are laid out: a tab may hold every line of a long session. Lines out of
  // view count one text row each; a text with line breaks or wider than the view takes its real
  // height while it is laid out. At the end the view is filled upwards from the newest line, so
  // that it ends with that line whatever the heights; scrolled up, the first line in view is found
  // by rows.
  const float origin = ImGui::GetCursorPosY();
  const float row = ImGui::GetTextLineHeightWithSpacing();
  const float view_top = ImGui::GetScrollY();
  const float view_bottom = view_top + ImGui::GetWindowHeight();
  const bool at_end = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
  std::size_t first = 0;
  if (at_end) {
    first = first_line_filling(lines, chat.show_times, wrap_width, ImGui::GetWindowHeight(),
                               ImGui::GetStyle().ItemSpacing.y, timed);
  } else if (view_top > origin) {
    first = std::min(lines.size(), static_cast<std::size_t>((view_top - origin) / row));
  }
  ImGui::SetCursorPosY(origin + static_cast<float>(first) * row);
  std::size_t next = first;
  for (; next < lines.size() && (at_end || ImGui::GetCursorPosY() < view_bottom); ++next) draw_line(next);
  if (next < lines.size()) ImGui::SetCursorPosY(ImGui::GetCursorPosY() + static_cast<float>(lines.size() - next) * row);
  // At the end, new lines keep the view at the end; scrolled up, it stays.
  if (at_end) ImGui::SetScrollY(ImGui::GetCursorPosY());
  ImGui::EndChild();
  return result;
}

void answer_report(ui::ChatState& chat, const ui::ChatLine& answered, std::vector<UiIntent>& intents) {
  for (ui::ChatTab& tab : chat.tabs) {
    if (!std::holds_alternative<ui::chat_tab::RuleViolations>(tab.kind)) continue;
    const auto it = std::ranges::find(tab.lines, answered);
    if (it == tab.lines.end()) return;
    ui::ChatLine line = std::move(*it);
    tab.lines.erase(it);
    if (!line.speaker) return;
    const std::string reporter = *line.speaker;
    intents.emplace_back(intent::ProcessReport{reporter});
    const std::size_t i = report_conversation_tab(chat, reporter);
    chat.tabs[i].lines.push_back(std::move(line));
    select_tab(chat, i);
    chat.chat_on = true;
    return;
  }
}

void apply_lines(ui::ChatState& chat, const LineResult& lines, std::vector<UiIntent>& intents) {
  if (lines.ignore) ignore(chat, *lines.ignore);
  if (lines.answer) {
    const std::vector<ui::ChatLine>& shown = shown_lines(chat);
    if (*lines.answer < shown.size()) answer_report(chat, ui::ChatLine(shown[*lines.answer]), intents);
  }
  if (lines.message_to) intents.emplace_back(intent::OpenPrivateChat{*lines.message_to});
}

// -- Input row ---------------------------------------------------------------------------------

// Arrow Up / Down while the input line holds the keyboard: the draft becomes a line of the history,
// which the line then shows (show_draft_changed_elsewhere).
void browse_history_keys(ui::ChatState& chat) {
  const bool up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow));
  const bool down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow));
  if (up || down) browse_history(chat, up, down);
}

// The line holding the keyboard edits its own copy of the draft and writes it back every frame, so
// a draft changed by anything else (a hotkey's text, a line of the history) would be written over.
// The line lets go instead; it takes the keyboard back at once, showing the new draft with the cursor
// at its end, and what is typed meanwhile is kept for it (ui/kept_keys.hpp). A draft that the line's
// history stepped away from in this frame (Ctrl+Z, Ctrl+Y) is not such a change.
void show_draft_changed_elsewhere(const ui::ChatState& chat, ImGuiID line_id) {
  if (ImGui::GetActiveID() != line_id) return;
  const ImGuiInputTextState* state = ImGui::GetInputTextState(line_id);
  if (state != nullptr && std::string_view(state->TextA.Data != nullptr ? state->TextA.Data : "") != chat.draft &&
      !ui::history_stepped_from(line_id, chat.draft)) {
    ImGui::ClearActiveID();
  }
}

// A pointer button went down or up in this frame.
bool pointer_pressed() {
  const ImGuiIO& io = ImGui::GetIO();
  for (int button = 0; button < IM_ARRAYSIZE(io.MouseDown); ++button) {
    if (io.MouseClicked[button] || io.MouseReleased[button]) return true;
  }
  return false;
}

// The toolkit hands a focus asked for in the last frame to the field as it is drawn (a keyboard
// activation that prefers typing); dropped here, the field stays as it is.
void withdraw_focus_request(ImGuiID field) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  if (g.NavActivateInputId == field) g.NavActivateInputId = 0;
  if (g.NavActivateId == field) g.NavActivateId = g.NavActivateDownId = g.NavActivatePressedId = 0;
}

// What the input row tells after it: whether its line is the active text field, and the line's id.
struct InputRowResult {
  bool line_active = false;
  ImGuiID line_id = 0;
};

InputRowResult draw_input_row(ui::ChatState& chat, bool enabled, bool history_keys, bool keys_captured,
                              std::vector<UiIntent>& intents) {
  ImGui::BeginChild("chat_input_row", ImVec2(0.0f, ImGui::GetFrameHeightWithSpacing()), false,
                    ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  ui::begin_disabled(!enabled);
  if (chat.selected_tab == ui::kLocalTab) {
    if (noted_button(speak_mode_label(chat.speak_mode))) chat.speak_mode = next_speak_mode(chat.speak_mode);
    ImGui::SameLine();
  }
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetNextItemWidth(std::max(ImGui::GetContentRegionAvail().x - 2.0f * spacing - 100.0f, 40.0f));
  const bool dialogs_absent = !chat.channel_dialog && !chat.name_dialog;
  const ImGuiID line_id = ImGui::GetID("##chat_draft");
  // The history keys belong to the line only while it is the active field: arrows typed into
  // another field are that field's.
  if (history_keys && chat.chat_on && ImGui::GetActiveID() == line_id) browse_history_keys(chat);
  show_draft_changed_elsewhere(chat, line_id);
  // Asked only while nothing else is active, so that a held button (Send) keeps its click, and
  // while no pop-up, drop-down or context menu is open: the field taking the focus would close it.
  // Once it has closed, the field asks again.
  // Nor in a frame in which a pointer button went down or up: the press or release may still reach
  // an item drawn after the line (a button to hold, a menu to open), which the focus arriving in the
  // next frame would take it from.
  // Nor while a field that asked for the keyboard as its window opened waits for it (a letter the
  // server opens): the keys typed since are that field's, and the line asks again once the window
  // has let go of the keyboard.
  const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  if (enabled && chat.chat_on && dialogs_absent && !popup_open && ImGui::GetActiveID() == 0 && !pointer_pressed() &&
      !ui::keyboard_asked_elsewhere(line_id)) {
    // The field takes the focus only in the next frame: what is typed until then is kept for it.
    // A request repeated while the first is pending would select the whole text.
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const ImGuiID asked = ImGui::GetID("chat_draft_focus_asked");
    const int frame = ImGui::GetFrameCount();
    if (storage.GetInt(asked, -2) != frame - 1) {
      ui::ask_keyboard_back(line_id, chat.draft);
      storage.SetInt(asked, frame);
    }
  }
  // Taking the focus asked for selects the whole text; the cursor goes back where it stood instead
  // (follow_line_cursor).
  bool focus_arrives =
      ImGui::GetStateStorage()->GetInt(ImGui::GetID("chat_draft_focus_asked"), -2) == ImGui::GetFrameCount() - 1;
  // The focus asked for in the last frame does not arrive when, since, a pop-up opened or another
  // item took the pointer's press: it would close the one and take the press from the other. Nor in
  // a frame in which a pointer button went down or up: a press on another window's body, which
  // brings that window to the front once everything is drawn, would find the line holding the
  // keyboard and leave the window where it stands.
  if (focus_arrives &&
      (popup_open || pointer_pressed() || (ImGui::GetActiveID() != 0 && ImGui::GetActiveID() != line_id))) {
    withdraw_focus_request(line_id);
    focus_arrives = false;
  }
  // Enter sends and clears the draft while the field still holds the keyboard; an active field
  // writes its own copy back into the draft every frame, so it lets go before it is drawn.
  if (!chat.chat_on && ImGui::GetActiveID() == ImGui::GetID("##chat_draft")) ImGui::ClearActiveID();
  const bool asked_focus_arrives = focus_arrives;
  {
    // The focus the line asked for gives it the keyboard where the Chat stands: a window the player
    // opened or clicked since stays in front of it. A click on the line brings the Chat forward.
    std::optional<ui::FocusInPlace> in_place;
    if (asked_focus_arrives) in_place.emplace();
    ImGuiStorage& storage = *ImGui::GetStateStorage();
    const LineCursorKeys keys;
    LineCursorCall cursor{focus_arrives, kept_line_cursor(storage, keys), std::nullopt, &chat,
                          ui::InsertRoom{0, line_id, std::nullopt, false}};
    ImGui::InputText("##chat_draft", &chat.draft,
                     ImGuiInputTextFlags_CallbackAlways | ImGuiInputTextFlags_CallbackCharFilter, follow_line_cursor,
                     &cursor);
    if (cursor.now) keep_line_cursor(storage, keys, *cursor.now);
  }
  // A click on the line that already holds the keyboard brings the Chat in front, as a click on any
  // other part of a window does.
  ui::raise_window_of_clicked_active_item();
  ui::note_item("chat_draft");
  // A click turns the line on; the focus it asked for itself arriving after the line was sent (a
  // slow frame with Enter, a line and Enter) leaves it off.
  if (ImGui::IsItemActivated() && dialogs_absent && !asked_focus_arrives) chat.chat_on = true;
  if (!chat.chat_on && ImGui::IsItemActive()) ImGui::ClearActiveID();
  const bool line_active = ImGui::IsItemActive();
  // With the line on, what is typed is the line's whatever the pointer does: while it has lost the
  // keyboard to a click (also in this very frame), or waits for the focus it asks for, the keys are
  // kept for it and act in it once it holds the keyboard again. Not under a modal dialog nor while
  // the key-binding editor captures a key: those take the keys themselves.
  if (enabled && chat.chat_on && dialogs_absent && !keys_captured && !line_active &&
      ImGui::GetTopMostPopupModal() == nullptr) {
    ui::wait_for_keyboard(line_id);
  }
  ImGui::SameLine();
  if (noted_button("Send")) {
    if (std::optional<UiIntent> request = send_chat_input(chat)) intents.push_back(std::move(*request));
  }
  ImGui::SameLine();
  ImGui::PushStyleColor(ImGuiCol_Text, chat.chat_on ? k_on_colour : k_off_colour);
  if (noted_button(chat.chat_on ? "[ON]" : "[OFF]")) chat.chat_on = !chat.chat_on;
  ImGui::PopStyleColor();
  ui::end_disabled();
  ImGui::EndChild();
  return {line_active, line_id};
}

}  // namespace

ChatWindowResult draw_chat_window_body(ui::ChatState& chat, const ChatWindowInput& input,
                                       std::vector<UiIntent>& intents) {
  ChatWindowResult result;
  // Kept in the side windows' range, so that the chat cannot vanish for good.
  if (input.opacity) *input.opacity = ui::side_window_opacity(*input.opacity);
  const ui::ScopedOpacity fade(input.opacity ? *input.opacity : 1.0f);

  result.title = draw_window_title_bar("Chat", Sense::ClickAndDrag);
  if (input.opacity && result.title.bar.secondary_clicked) ImGui::OpenPopup("chat_opacity");
  if (input.opacity && ImGui::BeginPopup("chat_opacity")) {
    ImGui::SetNextItemWidth(120.0f);
    ui::range_slider("Opacity", *input.opacity, ui::kMinWindowOpacity, ui::kMaxWindowOpacity, "%.2f");
    note_slider_box("Opacity", 120.0f);
    ImGui::EndPopup();
  }

  const StripResult strip = draw_tab_strip(chat, input.death_dialog_open, intents);
  apply_strip(chat, strip, intents);

  const bool input_enabled =
      !input.death_dialog_open && chat.selected_tab != ui::kServerLogTab && !shown_tab_is_rule_violations(chat);
  const float row_height = ImGui::GetFrameHeightWithSpacing() + ImGui::GetStyle().ItemSpacing.y;
  const LineResult lines = draw_lines(chat, ImGui::GetContentRegionAvail().y - row_height, intents);
  const InputRowResult row =
      draw_input_row(chat, input_enabled, !input.death_dialog_open, input.keys_captured, intents);
  result.line_active = row.line_active;
  result.line_id = row.line_id;
  apply_lines(chat, lines, intents);
  return result;
}

const char* name_dialog_title(const ui::ChatState& chat) {
  return chat.name_dialog_mode == 1 ? "Invite Player" : "Exclude Player";
}

void open_dialog_channel(ui::ChatState& chat, std::uint16_t channel_id, std::vector<UiIntent>& intents) {
  chat.channel_dialog.reset();
  if (channel_id == 0xFFFF) {
    intents.emplace_back(intent::CreatePrivateChannel{});
  } else if (const std::optional<std::size_t> tab = channel_tab(chat, channel_id)) {
    select_tab(chat, *tab);
  } else {
    intents.emplace_back(intent::OpenChannel{channel_id});
  }
}

void open_dialog_private(ui::ChatState& chat, std::vector<UiIntent>& intents) {
  if (!chat.channel_dialog) return;
  const std::string_view name = core::trim(chat.channel_dialog->private_name);
  if (name.empty()) return;
  intents.emplace_back(intent::OpenPrivateChat{std::string(name)});
  chat.channel_dialog.reset();
}

void draw_channel_dialog_body(ui::ChatState& chat, std::vector<UiIntent>& intents) {
  if (!chat.channel_dialog) return;
  ui::ChannelDialog& dialog = *chat.channel_dialog;
  std::optional<std::uint16_t> open;
  ImGui::TextUnformatted("Open a channel:");
  const float rows = static_cast<float>(dialog.channels.size()) * ImGui::GetTextLineHeightWithSpacing() +
                     2.0f * ImGui::GetStyle().WindowPadding.y;
  ImGui::BeginChild("channel_list", ImVec2(0.0f, std::clamp(rows, 1.0f, k_channel_list_height)), true);
  for (std::size_t i = 0; i < dialog.channels.size(); ++i) {
    const ui::ChannelEntry& entry = dialog.channels[i];
    ImGui::PushID(static_cast<int>(i));
    if (text_selectable(ui::shown_name(entry.name), "##channel", dialog.selected == entry.id,
                        ImGui::GetColorU32(ImGuiCol_Text), ImGuiSelectableFlags_AllowDoubleClick)) {
      dialog.selected = entry.id;
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) open = entry.id;
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  ImGui::TextUnformatted("Open a private message channel:");
  const bool enter = limited_field("##private_name", dialog.private_name, ImGuiInputTextFlags_EnterReturnsTrue);
  ui::note_item("private_name");
  const bool has_name = !core::trim(dialog.private_name).empty();

  ui::begin_disabled(!dialog.selected);
  if (noted_button("Open")) open = dialog.selected;
  ui::end_disabled();
  ImGui::SameLine();
  ui::begin_disabled(!has_name);
  const bool open_private = noted_button("Open private");
  ui::end_disabled();
  ImGui::SameLine();
  const bool cancel = noted_button("Cancel");

  if (enter || open_private) {
    open_dialog_private(chat, intents);
    if (!chat.channel_dialog) return;
  }
  if (open) {
    open_dialog_channel(chat, *open, intents);
    return;
  }
  if (cancel) chat.channel_dialog.reset();
}

void draw_name_dialog_body(ui::ChatState& chat, std::vector<UiIntent>& intents) {
  if (!chat.name_dialog) return;
  // The field takes the focus once, as the dialog appears; asking again would close every other
  // window's pop-up and take the keys from its text fields.
  if (ImGui::IsWindowAppearing()) ui::ask_keyboard(ImGui::GetID("##name_dialog"));
  ui::keep_window_in_front();
  const bool enter = limited_field("##name_dialog", *chat.name_dialog, ImGuiInputTextFlags_EnterReturnsTrue);
  ui::note_item("name_dialog");
  const bool ok = noted_button("Ok");
  ImGui::SameLine();
  const bool cancel = noted_button("Cancel");
  if (enter || ok) {
    const std::string name(core::trim(*chat.name_dialog));
    if (!name.empty()) {
      if (chat.name_dialog_mode == 1) {
        intents.emplace_back(intent::InviteToChannel{name});
      } else {
        intents.emplace_back(intent::ExcludeFromChannel{name});
      }
    }
    chat.name_dialog.reset();
    return;
  }
  if (cancel) chat.name_dialog.reset();
}

bool take_chat_dialog_escape(ui::ChatState& chat, ui::InputEvents& events) {
  if (!chat.channel_dialog && !chat.name_dialog) return false;
  bool taken = false;
  events.take_if([&](const ui::InputEvent& event) {
    const ui::KeyInput* key = ui::key_press_of(event);
    if (taken || key == nullptr || key->scancode != SDL_SCANCODE_ESCAPE) return false;
    if (key->modifiers.ctrl || key->modifiers.alt || key->modifiers.shift) return false;
    taken = true;
    return true;
  });
  if (!taken) return false;
  if (chat.name_dialog) {
    chat.name_dialog.reset();
  } else {
    chat.channel_dialog.reset();
  }
  return true;
}

void chat_enter_key(ui::ChatState& chat, bool window_open, std::vector<UiIntent>& intents) {
  if (chat.chat_on) {
    std::optional<UiIntent> request = send_chat_input(chat);
    // A line that went nowhere (the shown tab sends nothing, or one message cannot carry it) stays
    // as it is, on too: back on a tab that sends, Enter says it.
    if (!request && !core::trim(chat.draft).empty()) return;
    if (request) intents.push_back(std::move(*request));
    chat.chat_on = false;
  } else if (window_open) {
    chat.chat_on = true;
  }
}

}  // namespace kavra::app::hud
