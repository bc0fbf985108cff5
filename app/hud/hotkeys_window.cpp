/*
 * Draws a caption row and then a scrolling list with one row per hotkey slot: key label, send
 * checkbox and text field. The widgets write straight into the bar.
 */
#include "app/hud/hotkeys_window.hpp"

#include <fmt/format.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include "core/log.hpp"
#include "ui/insert_room.hpp"
#include "ui/item_rects.hpp"

namespace kavra::app::hud {

namespace {

const ImVec2 k_key_cell{64.0f, 20.0f};
const ImVec2 k_check_cell{20.0f, 20.0f};

// The slot's dozen picks the prefix and the remainder the key: 0 is F1, 13 is Shift+F2, 35 is
// Ctrl+F12. A slot above 35 would read past the prefixes.
std::string hotkey_label(std::size_t slot) {
  constexpr const char* prefixes[] = {"", "Shift+", "Ctrl+"};
  return fmt::format("{}F{}", prefixes[slot / 12], slot % 12 + 1);
}

}  // namespace

void draw_hotkeys_body(ui::HotkeyBar& hotkeys, bool& field_focused) {
  ImGui::Dummy(k_key_cell);
  ImGui::SameLine();
  ImGui::Dummy(k_check_cell);
  ImGui::SameLine();
  ImGui::TextUnformatted("Send automatically");
  if (ImGui::BeginChild("hotkeys_scroll")) {
    for (std::size_t slot = 0; slot < hotkeys.size(); ++slot) {
      if (slot == 12 || slot == 24) ImGui::Separator();
      const std::string label = hotkey_label(slot);
      // Every row reuses the same widget names, so the slot number keeps their ids apart.
      ImGui::PushID(static_cast<int>(slot));
      const ImVec2 at = ImGui::GetCursorPos();
      ImGui::TextUnformatted(label.c_str());
      ImGui::SetCursorPos(ImVec2(at.x + k_key_cell.x, at.y));
      ImGui::Checkbox("##send", &hotkeys[slot].flag);
      ui::note_item(label + " send");
      ImGui::SameLine();
      ImGui::SetNextItemWidth(-1.0f);
      // The text takes no more than its say carries: a character that would pass that is refused as
      // it is typed or pasted, so a paste keeps its start.
      ui::InsertRoom room{ui::hotkey_text_limit(), ImGui::GetID("##text"), std::nullopt, false};
      ImGui::InputTextWithHint("##text", "unbound", &hotkeys[slot].text, ImGuiInputTextFlags_CallbackCharFilter,
                               ui::limit_insertion, &room);
      ui::note_item(label + " text");
      if (ImGui::IsItemActivated()) log::info("kavra_app", "hotkeys window: the {} text has the keyboard", label);
      // The flag is only raised here, never cleared.
      if (ImGui::IsItemActive()) field_focused = true;
      ImGui::PopID();
    }
  }
  // ImGui wants EndChild even when BeginChild returned false, so it stands outside the condition.
  ImGui::EndChild();
}

}  // namespace kavra::app::hud
