/*
 * Draws a title bar with a menu on secondary click, then one row per name with a button. Nothing
 * is removed here: a press is only copied into the outputs for the caller to act on.
 */
#include "app/windows/ignore_list.hpp"

#include <imgui.h>

#include <cmath>

#include "app/windows/panel_frame.hpp"
#include "app/windows/side_panel_window.hpp"
#include "ui/item_rects.hpp"
#include "ui/opacity_scope.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

constexpr const char* k_window_menu = "ignore_window_menu";

}  // namespace

void ignore_list_window_body(float& opacity, std::span<const std::string> names, IgnoreListOutputs& out) {
  // A NaN or infinite opacity is drawn as fully opaque, without changing the stored value.
  const ui::ScopedOpacity fade(std::isfinite(opacity) ? opacity : 1.0f);
  const PanelTitleBar bar = panel_title_bar(std::nullopt, "Ignored Players");
  out.closed = bar.close_clicked;
  if (bar.bar.secondary_clicked) ImGui::OpenPopup(k_window_menu);
  if (ImGui::BeginPopup(k_window_menu)) {
    window_menu(opacity);
    ImGui::EndPopup();
  }
  ImGui::Separator();
  if (begin_panel_rows("ignore_rows")) {
    if (names.empty()) {
      ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(0x8c, 0x8c, 0x8c, 0xff));
      ImGui::TextUnformatted("No ignored players");
      ImGui::PopStyleColor();
      ui::note_item("No ignored players");
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
      // The buttons share one label, so the row index keeps their toolkit ids apart.
      ImGui::PushID(static_cast<int>(i));
      const std::string_view name = ui::shown_name(names[i]);
      ImGui::TextUnformatted(name.data(), name.data() + name.size());
      ui::note_item("ignored " + names[i]);
      ImGui::SameLine();
      if (ImGui::Button("Remove")) out.remove = names[i];
      ui::note_item("Remove " + names[i]);
      ImGui::PopID();
    }
  }
  // Runs even when begin_panel_rows returned false.
  end_panel_rows();
}

}  // namespace kavra::app
