/*
 * Draws the client's modal dialogs in two ways. The death and logout dialogs are plain windows put
 * in front of the rest in every frame and filled by their body functions. begin_window_modal
 * serves dialogs that may have a question above them: on top they are real toolkit pop-ups,
 * otherwise a look-alike window over a backdrop with its controls disabled. Button presses only
 * raise the caller's flags; nothing here lowers them, and nothing here closes a dialog because a
 * button was pressed.
 */
#include "app/windows/modal_dialogs.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "app/cyclopedia/wrapped_text.hpp"
#include "app/hud/hud_widgets.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::windows {

namespace {

constexpr std::uint32_t k_dialog_text_argb = 0xFFDCDCDC;
const ImVec2 k_row_button(80.0f, 28.0f);

void space(float points) { ImGui::Dummy(ImVec2(0.0f, points)); }

// Moves the layout's cursor so that an element `width` points wide lands in the middle.
void centre_next(float width) {
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + centring_lead(ImGui::GetContentRegionAvail().x, width));
}

bool button(const char* label, ImVec2 size) {
  const bool clicked = ImGui::Button(label, size);
  ui::note_item(label);
  return clicked;
}

void dialog_text(std::string_view text, bool centred) {
  text = ui::drawable_text(text);
  ImGui::PushStyleColor(ImGuiCol_Text, ui::imgui_color(k_dialog_text_argb));
  if (centred) centre_next(ImGui::CalcTextSize(text.data(), text.data() + text.size()).x);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
  ui::note_item(text);
}

// A read-only text wrapped at the dialog's width, each line centred, in the dialog's font and colour.
void dialog_wrapped_text(std::string_view text) {
  const float width = ImGui::GetContentRegionAvail().x;
  const float size = ImGui::GetFontSize();
  // Taken before the Dummy, which reserves the wrapped text's height and moves the cursor past it.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(width, wrapped_height(text, width, size)));
  paint_wrapped(*ImGui::GetWindowDrawList(), at, width, text, size, ui::imgui_color(k_dialog_text_argb), true);
}

void two_button_row(const char* first, bool& first_flag, const char* second, bool& second_flag) {
  // Two buttons and the gap between them: with a spacing of 8 points the row is 2 × 80 + 8 = 168
  // wide, so 240 available points leave a lead of 36.
  const float row = 2.0f * k_row_button.x + ImGui::GetStyle().ItemSpacing.x;
  ImGui::SetCursorPosX(ImGui::GetCursorPosX() + centring_lead(ImGui::GetContentRegionAvail().x, row));
  if (button(first, k_row_button)) first_flag = true;
  ImGui::SameLine();
  if (button(second, k_row_button)) second_flag = true;
}

}  // namespace

// Half of the space left over, or zero for a row wider than the room, which then starts at the
// left edge.
float centring_lead(float available, float row_width) {
  const float lead = std::max(available - row_width, 0.0f) / 2.0f;
  // Snapped to 1/32 of a point: 240 available and a width of 100.1 give 69.95, which becomes 2238
  // / 32 = 69.9375.
  return std::round(lead * 32.0f) / 32.0f;
}

// Paints a dimming rectangle in a window of its own that takes no input, so it darkens what lies
// behind without stopping the pointer.
void modal_backdrop(const char* area_id, ImVec2 min, ImVec2 max, std::uint8_t alpha) {
  ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f), ImGuiCond_Always);
  // The window starts at the origin, so max alone gives its size. It is at least one point per
  // axis, because the toolkit reads a zero as a request to fit the content.
  ImGui::SetNextWindowSize(ImVec2(std::max(max.x, 1.0f), std::max(max.y, 1.0f)), ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  constexpr ImGuiWindowFlags k_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
  ImGui::Begin(area_id, nullptr, k_flags);
  ImGui::PopStyleVar(2);
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::GetWindowDrawList()->AddRectFilled(min, max, IM_COL32(0, 0, 0, alpha));
  ImGui::End();
}

// Opens an auto-sized window centred on the screen, with `width` as its content width and the
// height left to the content. The caller ends it with ImGui::End whatever this returns.
bool begin_modal_dialog(const char* id, float width) {
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowContentSize(ImVec2(width, 0.0f));
  constexpr ImGuiWindowFlags k_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
  const bool shown = ui::begin_window(id, nullptr, k_flags);
  // In front of the HUD's windows and of the backdrop drawn before it, whichever was clicked last.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  return shown;
}

// The id is hashed with the current id stack, so call this where the pop-up was opened.
void close_popup_if_open(const char* id) {
  const ImGuiID popup = ImGui::GetID(id);
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int level = 0; level < g.OpenPopupStack.Size; ++level) {
    if (g.OpenPopupStack[level].PopupId == popup) {
      // Closes this level and the pop-ups stacked above it, and gives the focus back to the window
      // beneath. The stack has shrunk, so the loop must stop here.
      ImGui::ClosePopupToLevel(level, true);
      return;
    }
  }
}

// Begins the dialog in the form its standing asks for. Pass the same standing and this result to
// end_window_modal, which undoes what was begun.
bool begin_window_modal(const char* id, ImGuiWindowFlags flags, ModalStanding standing) {
  // On top or under a question, the dialog stands in the middle of the room above the menu bar, no
  // larger than the room (its content scrolls where it is larger).
  const std::optional<ui::Rect> room = ui::current_window_room();
  const ImVec2 centre = room ? ImVec2((room->left + room->right) / 2.0f, (room->top + room->bottom) / 2.0f)
                             : ImGui::GetMainViewport()->GetCenter();
  if (standing == ModalStanding::OnTop) {
    if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
    // Placed as it appears, and again whenever it no longer lies in the room (the client area or
    // the interface size changed); its buttons stay put while its content changes.
    const ImGuiWindow* shown = ImGui::FindWindowByName(id);
    // Without a room, or before the window exists, the dialog counts as inside and is placed only
    // as it appears.
    const bool outside =
        room && shown != nullptr && !ImRect(room->left, room->top, room->right, room->bottom).Contains(shown->Rect());
    ImGui::SetNextWindowPos(centre, outside ? ImGuiCond_Always : ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    if (room) ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(room->width(), room->height()));
    return ImGui::BeginPopupModal(id, nullptr, flags);
  }
  close_popup_if_open(id);
  // A name of its own keeps this window apart from the pop-up's, whose toolkit window is found
  // under the plain id.
  const std::string name = fmt::format("{}_under_question", id);
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  // The backdrop senses the pointer, as a modal's dimming does: the windows behind it stay deaf.
  ImGui::SetNextWindowPos(screen->Pos, ImGuiCond_Always);
  ImGui::SetNextWindowSize(screen->Size, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_ModalWindowDimBg));
  constexpr ImGuiWindowFlags k_backdrop = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                          ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoNav;
  ImGui::Begin(fmt::format("{}_backdrop", name).c_str(), nullptr, k_backdrop);
  // Raised before the dialog is, which then ends up above it.
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImGui::End();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  ImGui::SetNextWindowPos(centre, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // A pop-up is filled with the pop-up colour; the same dialog as a plain window keeps it.
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
  const bool shown = ui::begin_window(name.c_str(), nullptr,
                                      flags | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                                          ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav);
  ImGui::PopStyleColor();
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ui::begin_disabled();
  return shown;
}

// A pop-up is ended only when it began, whereas a window's End is due in either case. The disabled
// scope was opened inside the window, so it closes first.
void end_window_modal(ModalStanding standing, bool began) {
  if (standing == ModalStanding::OnTop) {
    if (began) ImGui::EndPopup();
    return;
  }
  ui::end_disabled();
  ImGui::End();
}

void death_modal_body(bool& ok) {
  space(16.0f);
  ImFont* font = hud::display_font();
  constexpr float k_title_size = 28.0f;
  const std::string_view title = k_death_title;
  const ImVec2 size = font->CalcTextSizeA(k_title_size, FLT_MAX, 0.0f, title.data(), title.data() + title.size());
  centre_next(size.x);
  // The title is painted through the draw list in its own font and size, which does not advance
  // the layout; the Dummy reserves its space and note_rect is given the same rectangle.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(size);
  ImGui::GetWindowDrawList()->AddText(font, k_title_size, at, ui::imgui_color(k_death_title_argb), title.data(),
                                      title.data() + title.size());
  ui::note_rect(title, at, ImVec2(at.x + size.x, at.y + size.y));
  space(10.0f);
  dialog_wrapped_text("Your character has been taken back to the temple.");
  space(18.0f);
  centre_next(100.0f);
  if (button("OK", ImVec2(100.0f, 32.0f))) ok = true;
  space(14.0f);
}

void logout_confirm_body(std::string_view question, bool& yes, bool& no) {
  space(12.0f);
  dialog_text(question, false);
  space(14.0f);
  yes_no_row(yes, no);
  space(10.0f);
}

void yes_no_row(bool& yes, bool& no) { two_button_row("Yes", yes, "No", no); }

void ok_cancel_row(bool& ok, bool& cancel) { two_button_row("Ok", ok, "Cancel", cancel); }

// The backdrop comes first so that the dialog, raised after it, stays undimmed.
void show_death_dialog(bool& ok) {
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  modal_backdrop("death_modal_backdrop", screen->Pos,
                 ImVec2(screen->Pos.x + screen->Size.x, screen->Pos.y + screen->Size.y), k_death_backdrop_alpha);
  if (begin_modal_dialog("death_modal", 260.0f)) death_modal_body(ok);
  ImGui::End();
}

// No backdrop is drawn here, so the windows behind keep their brightness.
void show_logout_confirm(bool quit, bool& yes, bool& no) {
  if (begin_modal_dialog("logout_confirm", 240.0f))
    logout_confirm_body(quit ? k_quit_question : k_logout_question, yes, no);
  ImGui::End();
}

}  // namespace kavra::app::windows
