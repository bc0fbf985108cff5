/*
 * Draws the key-binding editor as an immediate-mode grid: each frame it reads the bindings and the
 * armed cell from the HUD state and turns clicks into calls that change them. A left click arms a
 * cell, a right click clears it and the reset button restores the defaults; the key press itself
 * is not read here. The scroll area is sized by arithmetic before the rows exist, so those sums
 * must follow what the grid body draws.
 */
#include "app/hud/keybindings_grid.hpp"

#include <imgui.h>

#include <fmt/format.h>

#include <algorithm>

#include "app/hud/key_capture.hpp"
#include "ui/item_rects.hpp"
#include "ui/item_rects_fmt.hpp"
#include "ui/key_combo_text.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

namespace {

const ImVec2 k_button_size{120.0f, 20.0f};
const ImVec2 k_cell_spacing{8.0f, 3.0f};
const ImVec4 k_message_colour{230 / 255.0f, 190 / 255.0f, 90 / 255.0f, 1.0f};

bool capturing(const ui::GameHud& hud, ui::KeyAction action, std::size_t slot) {
  // With no capture running the optional action is empty and equals no action, so the slot's reset
  // value of 0 marks no cell.
  return hud.capture_action == action && hud.capture_slot == slot;
}

}  // namespace

ui::ShortText<40> key_binding_button_text(const ui::GameHud& hud, ui::KeyAction action, std::size_t slot) {
  if (capturing(hud, action, slot)) return ui::ShortText<40>("Press a key...");
  return ui::key_combo_text(hud.key_bindings[action][slot]);
}

namespace {

void binding_button(ui::GameHud& hud, ui::KeyAction action, std::size_t slot) {
  // Read once, before a click can arm this cell: the push and the pop of the colour must agree
  // within the frame.
  const bool selected = capturing(hud, action, slot);
  // The button's text and its id suffix in one buffer: the text part is what gets measured.
  const ui::ShortText<48> label("{}##key", key_binding_button_text(hud, action, slot).view());
  // Cuts the 5 characters of "##key", which the toolkit does not display. The suffix also keeps
  // the label from being empty for an unbound cell.
  const std::string_view text = label.view().substr(0, label.size() - 5);
  ImGui::PushID(static_cast<int>(slot));
  if (selected) ImGui::PushStyleColor(ImGuiCol_Button, ImGui::GetStyleColorVec4(ImGuiCol_ButtonActive));
  // A long combo widens its button: text 150 wide gives 158, while text up to 112 keeps the 120
  // minimum.
  const ImVec2 size{std::max(k_button_size.x, ImGui::CalcTextSize(text.data(), text.data() + text.size()).x + 8.0f),
                    k_button_size.y};
  const bool clicked = ImGui::Button(label.c_str(), size);
  ui::note_item_fmt("{} {}", ui::key_action_label(action), slot == 0 ? "primary" : "secondary");
  if (clicked) arm_key_capture(hud, action, slot);
  if (selected) ImGui::PopStyleColor();
  // The button itself reacts to the left mouse button, so the right click is tested separately on
  // the same item.
  if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Right)) unbind_key_cell(hud, action, slot);
  ImGui::PopID();
}

}  // namespace

void key_binding_grid_body(ui::GameHud& hud) {
  for (const KeyBindingSection& section : k_key_binding_sections) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_PlotLinesHovered));
    ImGui::TextUnformatted(section.heading.data(), section.heading.data() + section.heading.size());
    ImGui::PopStyleColor();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Primary");
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("Secondary");
    for (std::size_t i = 0; i < section.count; ++i) {
      // Needs each section's actions to be consecutive in the enumeration, from `first` on.
      const auto action = static_cast<ui::KeyAction>(static_cast<std::size_t>(section.first) + i);
      const std::string_view label = ui::key_action_label(action);
      ImGui::PushID(static_cast<int>(action));
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(label.data(), label.data() + label.size());
      for (std::size_t slot = 0; slot < 2; ++slot) {
        ImGui::TableNextColumn();
        binding_button(hud, action, slot);
      }
      ImGui::PopID();
    }
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("");
  }
}

void draw_keyboard_shortcuts(ui::GameHud& hud) {
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  ImGui::TextUnformatted("Click a key to change it, right-click to remove it.");
  ImGui::Dummy(ImVec2(0.0f, 4.0f));
  // The parent window fits its contents, so the scroll area gets its size from the grid's.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float row = std::max(k_button_size.y, ImGui::GetFrameHeight()) + 2.0f * k_cell_spacing.y;
  // Each section adds a heading row and a blank row to its action rows: 12 more for six sections.
  const float rows = static_cast<float>(ui::kKeyActionCount + 2 * k_key_binding_sections.size());
  // A screen 720 high allows 540; one below 300 still gets 120.
  const float max_height = std::max(ImGui::GetMainViewport()->Size.y - 180.0f, 120.0f);
  const float width = ImGui::CalcTextSize("Report a rule violation").x + 2.0f * k_button_size.x +
                      6.0f * k_cell_spacing.x + style.ScrollbarSize + 2.0f * style.WindowPadding.x;
  const ImVec2 area{width, std::min(rows * row + 2.0f * style.WindowPadding.y, max_height)};
  if (ImGui::BeginChild("keybindings_scroll", area, false, ImGuiWindowFlags_AlwaysUseWindowPadding)) {
    ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, k_cell_spacing);
    if (ImGui::BeginTable("keybindings_grid", 3, ImGuiTableFlags_SizingFixedFit)) {
      key_binding_grid_body(hud);
      ImGui::EndTable();
    }
    ImGui::PopStyleVar();
  }
  // Needed whatever BeginChild returned, unlike EndTable, which goes only with a table that began.
  ImGui::EndChild();
  ImGui::Separator();
  if (hud.binding_message) {
    ImGui::PushStyleColor(ImGuiCol_Text, k_message_colour);
    ImGui::TextUnformatted(hud.binding_message->c_str());
    ImGui::PopStyleColor();
  }
  const bool reset = ImGui::Button("Reset to defaults");
  ui::note_item("Reset to defaults");
  // The message was already drawn above, so its clearing shows in the next frame.
  if (reset) reset_key_bindings(hud);
  ImGui::SameLine();
  ImGui::TextUnformatted(
      "Hold Ctrl, Alt or Shift while pressing a key to bind a combination. Enter, Esc, Page Up/Down and F1 to F12 "
      "(also with Shift or Ctrl: the Hotkeys) are fixed.");
  ui::note_item("keybindings_hint");
}

}  // namespace kavra::app::hud
