/*
 * Lays out and draws the right-click menu with the toolkit. Each frame the width is measured from
 * all labels first, then one row is drawn per entry, and a clicked row's action is copied to the
 * caller. Nothing is kept between frames: the caller owns the menu, passes it in again each frame
 * and acts on the two results, which are written only on a click.
 */
#include "app/windows/context_menu_body.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "app/windows/menu_place.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app {

namespace {

constexpr const char* k_menu_window = "kavra_context_menu";

ImVec2 label_size(const std::string& label) {
  // The label is shown whole: "##" in a name is text, not an id marker.
  return ImGui::CalcTextSize(label.data(), label.data() + label.size(), false);
}

// A button whose id is the entry's index and whose label is painted as plain text.
bool entry_button(const std::string& label, float width) {
  const ImGuiStyle& style = ImGui::GetStyle();
  const ImVec2 text = label_size(label);
  const ImVec2 size(width, text.y + style.FramePadding.y * 2.0f);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const bool clicked = ImGui::InvisibleButton("##entry", size);
  // Active is tested before hovered because a button held under the pointer is both, and it should
  // show as pressed.
  const ImGuiCol colour = ImGui::IsItemActive()    ? ImGuiCol_ButtonActive
                          : ImGui::IsItemHovered() ? ImGuiCol_ButtonHovered
                                                   : ImGuiCol_Button;
  const ImVec2 max(min.x + size.x, min.y + size.y);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(min, max, ImGui::GetColorU32(colour), style.FrameRounding);
  const ImVec2 at(min.x + (size.x - text.x) * 0.5f, min.y + style.FramePadding.y);
  draw->AddText(at, ImGui::GetColorU32(ImGuiCol_Text), label.data(), label.data() + label.size());
  ui::note_item(label);
  return clicked;
}

}  // namespace

float context_menu_body_width(std::span<const ContextMenuEntry> entries) {
  // Separators have no label and add nothing, so a list of separators leaves this at 0.
  float widest = 0.0f;
  for (const ContextMenuEntry& entry : entries) {
    if (entry.label) widest = std::max(widest, label_size(*entry.label).x);
  }
  return widest + ImGui::GetStyle().FramePadding.x * 2.0f;
}

void context_menu_body(std::span<const ContextMenuEntry> entries, std::optional<ContextAction>& chosen,
                       bool& entry_chosen) {
  const float width = context_menu_body_width(entries);
  ImGui::BeginGroup();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ContextMenuEntry& entry = entries[i];
    // Every button uses the same "##entry" id, so the pushed index is what keeps two rows apart,
    // even when their labels are equal.
    ImGui::PushID(static_cast<int>(i));
    if (!entry.label) {
      ImGui::Separator();
    } else if (entry_button(*entry.label, width)) {
      chosen = entry.action;
      entry_chosen = true;
    }
    ImGui::PopID();
  }
  // Keeps the body at least as wide as its buttons, also when it holds only separators.
  ImGui::Dummy(ImVec2(width, 0.0f));
  ImGui::EndGroup();
  ui::note_item("##context_menu_body");
}

void show_context_menu(const ContextMenu& menu, std::optional<ContextAction>& chosen, bool& entry_chosen) {
  const ImVec2 at(menu.x, menu.y);
  // The anchor is a rectangle of no size, both corners being the menu's point.
  place_next_menu(k_menu_window, ImRect(at, at));
  constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings;
  if (ImGui::Begin(k_menu_window, nullptr, flags)) context_menu_body(menu.entries, chosen, entry_chosen);
  // End is called whatever Begin returned, as the toolkit requires; only the body is skipped.
  ImGui::End();
}

}  // namespace kavra::app
