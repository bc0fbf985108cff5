/*
 * Draws the characters panel anew each frame and turns the frame's input into state changes and
 * intents. While a creation form exists it is drawn in place of the list; otherwise draw_selection
 * gathers the keys, the rows' double-clicks and the buttons into a few flags, and acts on login
 * and cancel only after everything is drawn. `entering` is set when a login is sent, and while it
 * holds the screen is still painted but takes no input.
 */
#include "app/screens/characters_window.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/screens/create_character_form.hpp"
#include "app/screens/screen_style.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

constexpr float k_body_width = 400.0f;
constexpr float k_row_height = 80.0f;
constexpr float k_row_gap = 8.0f;

// Key repeat is off, so a held arrow moves the selection by one row only.
bool key_pressed(SDL_Scancode key) { return ImGui::IsKeyPressed(key, false); }

// Server text painted as a name is shown, anchored at its left-centre.
void paint_text(const UiFonts& fonts, float size, ImVec2 left_centre, ImU32 colour, const std::string& text) {
  ImFont* font = fonts.proportional ? fonts.proportional : ImGui::GetFont();
  const std::string_view shown = ui::shown_name(text);
  const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0.0f, shown.data(), shown.data() + shown.size());
  const ImVec2 at(left_centre.x, left_centre.y - extent.y * 0.5f);
  ImGui::GetWindowDrawList()->AddText(font, size, at, colour, shown.data(), shown.data() + shown.size());
  ui::note_rect(text, at, ImVec2(at.x + extent.x, at.y + extent.y));
}

// One row; true when it was double-clicked.
bool draw_row(CharacterScreen& screen, std::size_t index, const UiFonts& fonts, bool enabled) {
  const net::CharacterEntry& entry = screen.characters[index];
  // Every row's button has the same label, so the index keeps their ids apart.
  ImGui::PushID(static_cast<int>(index));
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  // The button comes first because it reserves the row's space and takes its clicks; the pictures
  // and texts below are only painted over its rectangle.
  const bool clicked = ImGui::InvisibleButton("##row", ImVec2(width, k_row_height));
  const bool hovered = ImGui::IsItemHovered();
  const bool double_clicked = hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  ui::note_item("##character_row_" + std::to_string(index));
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Has to follow the button, as the toolkit scrolls to the last item. Clearing the flag leaves
  // the player free to scroll away afterwards.
  if (screen.selected == index && screen.scroll_to_selected) {
    ImGui::ScrollToItem();  // the least movement that shows the whole row
    screen.scroll_to_selected = false;
  }
  ImGui::PopID();

  // Read before this frame's click is applied at the end, so a clicked row shows as selected from
  // the next frame.
  const bool selected = screen.selected == index;
  const ImU32 fill = selected ? screen_colour_u32(74, 54, 28)
                              : (hovered ? screen_colour_u32(54, 41, 27) : screen_colour_u32(40, 30, 21));
  const ImU32 outline = selected ? screen_colour_u32(201, 158, 74) : screen_colour_u32(90, 70, 40);
  ImDrawList& list = *ImGui::GetWindowDrawList();
  list.AddRectFilled(min, max, fill, 4.0f);
  list.AddRect(min, max, outline, 4.0f, 0, 1.0f);

  const float centre_y = (min.y + max.y) * 0.5f;
  // The 64-point box is centred 40 points from the row's left edge, so it starts 8 in; in a row 80
  // high that also leaves 8 above and below.
  const ImVec2 box_min(min.x + 40.0f - 32.0f, centre_y - 32.0f);
  const ImVec2 box_max(box_min.x + 64.0f, box_min.y + 64.0f);
  list.AddRectFilled(box_min, box_max, screen_colour_u32(20, 15, 10), 3.0f);
  list.AddRect(box_min, box_max, outline, 3.0f, 0, 1.0f);
  // Looked up by name, not by row; a character without a picture keeps the dark box.
  if (const auto portrait = screen.portraits.find(entry.name); portrait != screen.portraits.end()) {
    const auto& uv = portrait->second.uv;
    list.AddImage(portrait->second.texture_id, box_min, box_max, ImVec2(uv[0], uv[1]), ImVec2(uv[2], uv[3]));
  }
  paint_text(fonts, 18.0f, ImVec2(box_max.x + 14.0f, centre_y - 11.0f), screen_colour_u32(238, 226, 200), entry.name);
  paint_text(fonts, 14.0f, ImVec2(box_max.x + 14.0f, centre_y + 13.0f), screen_colour_u32(176, 160, 132),
             character_row_detail(entry));
  ImGui::Dummy(ImVec2(0.0f, k_row_gap));

  // Checked only after painting, so that a locked list still shows its rows.
  if (!enabled) return false;
  if (clicked || double_clicked) screen.selected = index;
  return double_clicked;
}

// The list inside its scroll area; true when a row was double-clicked.
bool draw_character_list(CharacterScreen& screen, const UiFonts& fonts, bool enabled) {
  const float spacing = ImGui::GetStyle().ItemSpacing.y;
  const float text_height = ImGui::GetTextLineHeight();
  // Each row submits two items, the button and the gap, and the toolkit adds its spacing after
  // both: with a spacing of 4, a row takes 80 + 8 + 8 = 96, and three take 288, so the list
  // scrolls even at its greatest height of 264.
  const float content = screen.characters.empty() ? 48.0f + text_height + 2.0f * spacing
                                                  : static_cast<float>(screen.characters.size()) *
                                                        (k_row_height + k_row_gap + 2.0f * spacing);
  const float height =
      std::min(content + ImGui::GetStyle().WindowPadding.y * 2.0f, character_list_height(ImGui::GetIO().DisplaySize.y));
  ImGui::BeginChild("##character_list", ImVec2(std::max(k_body_width, 382.0f), height), false);
  ui::note_item("##character_list");
  bool login = false;
  if (screen.characters.empty()) {
    const std::string empty = "This account has no characters yet.";
    ImGui::Dummy(ImVec2(0.0f, 24.0f));
    const float width = ImGui::CalcTextSize(empty.c_str()).x;
    ImGui::SetCursorPosX(std::max((ImGui::GetContentRegionAvail().x - width) * 0.5f, 0.0f));
    panel_text(empty, 176, 160, 132);
    ImGui::Dummy(ImVec2(0.0f, 24.0f));
  }
  ui::begin_disabled(!enabled);
  // draw_row stands left of the `||` so that the rows after a double-clicked one are still drawn.
  for (std::size_t i = 0; i < screen.characters.size(); ++i) login = draw_row(screen, i, fonts, enabled) || login;
  ui::end_disabled();
  ImGui::EndChild();
  return login;
}

void draw_selection(CharacterScreen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents) {
  const bool enabled = !screen.entering;
  draw_panel_heading("Character Selection", fonts);
  ImGui::Dummy(ImVec2(0.0f, 12.0f));
  const PanelBody body("##character_selection_body");

  bool login = key_pressed(SDL_SCANCODE_RETURN) || key_pressed(SDL_SCANCODE_KP_ENTER);
  const bool escape = key_pressed(SDL_SCANCODE_ESCAPE);
  // Moved before the list is drawn, so that the new row is highlighted and scrolled to in this
  // same frame.
  if (enabled) move_character_selection(screen, key_pressed(SDL_SCANCODE_UP), key_pressed(SDL_SCANCODE_DOWN));

  // The call comes first here and at the Login button too: with `login` on the left, pressing
  // Enter would skip the drawing.
  login = draw_character_list(screen, fonts, enabled) || login;

  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  ui::begin_disabled(!enabled);
  const bool create = panel_button("Create new character", k_body_width, 30.0f);
  ui::end_disabled();
  // The form opens with an empty name and is first drawn in the next frame, since the choice
  // between form and list is already made for this one.
  if (create && enabled) {
    screen.error.reset();
    screen.create_form = new_create_character_form(fresh_name_seed());
  }

  if (screen.entering) {
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    panel_text("Entering the world...", 176, 160, 132);
  } else if (screen.error) {
    ImGui::Dummy(ImVec2(0.0f, 6.0f));
    panel_text(*screen.error, 232, 110, 90);
  }

  ImGui::Dummy(ImVec2(0.0f, 10.0f));
  // With a spacing of 8 each button is 196 wide, and 196 + 8 + 196 fills the body's 400.
  const float half = (k_body_width - ImGui::GetStyle().ItemSpacing.x) / 2.0f;
  ui::begin_disabled(!enabled || screen.characters.empty());
  login = panel_button("Login", half, 34.0f) || login;
  ui::end_disabled();
  ImGui::SameLine();
  ui::begin_disabled(!enabled);
  const bool cancel = panel_button("Cancel", half, 34.0f);
  ui::end_disabled();

  // Disabling the widgets does not stop Enter and Escape, which are read straight from the
  // keyboard; this return drops them while the world is being entered.
  if (!enabled) return;
  // Leaving wins over logging in when both come in one frame.
  if (cancel || escape) {
    intents.push_back(intent::BackToLogin{});
    return;
  }
  // Enter can ask for a login on an empty list, where size() - 1 would wrap around.
  if (login && !screen.characters.empty()) {
    screen.selected = std::min(screen.selected, screen.characters.size() - 1);
    screen.error.reset();
    // Set together with the intent, so that the next frame cannot send a second one.
    screen.entering = true;
    intents.push_back(intent::SelectCharacter{screen.selected});
  }
}

}  // namespace

void draw_characters_window(CharacterScreen& screen, const UiFonts& fonts, std::vector<UiIntent>& intents) {
  draw_version_caption(fonts);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  if (begin_screen_panel("##characters_panel", ImVec2(display.x * 0.5f, display.y * 0.5f), k_body_width)) {
    ScreenPalette palette;
    if (screen.create_form) {
      draw_create_character_form(screen, fonts, intents);
    } else {
      draw_selection(screen, fonts, intents);
    }
  }
  // Outside the condition, because the toolkit wants a window ended even when its contents are
  // skipped.
  ImGui::End();
}

}  // namespace kavra::app
