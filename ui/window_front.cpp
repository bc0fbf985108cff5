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

void raise_window_of_clicked_active_item() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID item = g.LastItemData.ID;
  if (item == 0 || g.ActiveId != item || !ImGui::IsItemClicked(ImGuiMouseButton_Left)) return;
  ImGui::FocusWindow(ImGui::GetCurrentWindow());
}

// The toolkit brings the window that takes the focus to the front unless the window it stands in
// says otherwise; that flag is its only effect in between.
FocusInPlace::FocusInPlace() : root_(ImGui::GetCurrentWindow()->RootWindow) {
  stays_anyway_ = (root_->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) != 0;
  root_->Flags |= ImGuiWindowFlags_NoBringToFrontOnFocus;
}

FocusInPlace::~FocusInPlace() {
  if (!stays_anyway_) root_->Flags &= ~ImGuiWindowFlags_NoBringToFrontOnFocus;
}

}  // namespace kavra::ui
