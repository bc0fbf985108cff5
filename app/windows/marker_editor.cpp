/*
 * Draws the marker editor and edits its state in place: a click on an icon or typing changes the
 * state at once, while the buttons just raise flags. draw_marker_editor sets up the window and
 * marker_editor_body fills it. The flags are never lowered here, so a caller that reuses the
 * struct must clear it.
 */
#include "app/windows/marker_editor.hpp"

#include <fmt/format.h>

#include <string>

#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_front.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::windows {

namespace {

// Lets the text field write straight into a std::string. When the text outgrows the buffer the
// toolkit calls this with the new length; resizing may move the characters, so the field must be
// given the new address, or it would go on writing to freed memory.
int grow_marker_text(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag != ImGuiInputTextFlags_CallbackResize) return 0;
  auto& text = *static_cast<std::string*>(data->UserData);
  text.resize(static_cast<std::size_t>(data->BufTextLen));
  data->Buf = text.data();
  return 0;
}

bool editor_button(const char* label) {
  const bool clicked = ImGui::Button(label);
  ui::note_item(label);
  return clicked;
}

void icon_row(MarkerEditorState& state, std::span<const ui::IconTexture> icons) {
  for (std::size_t i = 0; i < icons.size(); ++i) {
    if (i > 0) ImGui::SameLine();
    // Read once before the click is applied, so that the colour push and pop below stay paired; a
    // newly chosen icon is highlighted from the next frame.
    const bool selected = state.icon == i;
    const std::string id = fmt::format("marker_icon_{}", i);
    if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetColorU32(ImGuiCol_ButtonActive));
    ImGui::PushID(id.c_str());
    const ui::IconTexture& icon = icons[i];
    const bool clicked = ImGui::ImageButton(icon.texture_id, ImVec2(11.0f, 11.0f), ImVec2(icon.uv[0], icon.uv[1]),
                                            ImVec2(icon.uv[2], icon.uv[3]));
    ImGui::PopID();
    if (selected) ImGui::PopStyleColor();
    ui::note_item(selected ? id + " selected" : id);
    if (clicked) state.icon = static_cast<std::uint8_t>(i);
  }
}

}  // namespace

void marker_editor_body(MarkerEditorState& state, std::span<const ui::IconTexture> icons, MarkerEditorClicks& clicks) {
  // An empty item that gives the auto-sized window a content width of at least 230 points.
  ImGui::Dummy(ImVec2(230.0f, 0.0f));
  const char* heading = state.editing ? "Edit Marker" : "Add Marker";
  // Strong text: the toolkit has no bold face, so the heading is drawn in full white.
  ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 255, 255, 255));
  ImGui::TextUnformatted(heading);
  ImGui::PopStyleColor();
  ui::note_item(heading);
  const std::string position = fmt::format("Position: {}, {}, {}", state.x, state.y, static_cast<int>(state.z));
  ImGui::TextUnformatted(position.c_str());
  ui::note_item(position);
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  icon_row(state, icons);
  ImGui::Dummy(ImVec2(0.0f, 6.0f));
  ImGui::SetNextItemWidth(220.0f);
  // A std::string holds one byte more than its capacity, for the terminator, and the field may use
  // that whole buffer before it asks for more.
  ImGui::InputTextWithHint("##marker_description", "Description", state.description.data(),
                           state.description.capacity() + 1, ImGuiInputTextFlags_CallbackResize, grow_marker_text,
                           &state.description);
  ui::note_item("Description");
  ImGui::Dummy(ImVec2(0.0f, 8.0f));
  if (editor_button("OK")) clicks.ok = true;
  if (state.editing) {
    ImGui::SameLine();
    if (editor_button("Delete")) clicks.remove = true;
  }
  ImGui::SameLine();
  if (editor_button("Cancel")) clicks.cancel = true;
}

void draw_marker_editor(MarkerEditorState& state, std::span<const ui::IconTexture> icons, MarkerEditorClicks& clicks) {
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  // The window takes the focus as it appears, and only then: taking it again in every frame would
  // close every other window's pop-ups and take the keys from their text fields.
  const ImGuiWindowFlags flags =
      ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                            ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize);
  const bool shown = ui::begin_window("minimap_marker_editor", nullptr, flags);
  ui::keep_window_in_front();
  if (shown) marker_editor_body(state, icons, clicks);
  // End pairs with begin_window whether or not the body was drawn.
  ImGui::End();
}

}  // namespace kavra::app::windows
