#include "ui/window_front.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace kavra::ui {

void keep_window_in_front() {
  ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  // Outer pop-ups first, so that a menu opened from another one stays over it.
  for (const ImGuiPopupData& popup : ImGui::GetCurrentContext()->OpenPopupStack) {
    if (popup.Window != nullptr) ImGui::BringWindowToDisplayFront(popup.Window);
  }
}

}  // namespace kavra::ui
