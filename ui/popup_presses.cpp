#include "ui/popup_presses.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <cstddef>

namespace kavra::ui {

bool popup_holds_input() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return false;
  for (const ImGuiPopupData& popup : context->OpenPopupStack) {
    // A pop-up whose window the program no longer draws holds nothing; one asked for in the last
    // frame has no window until it is drawn.
    if (popup.Window == nullptr || popup.Window->Active) return true;
  }
  return false;
}

bool modal_holds_input() {
  const ImGuiContext* context = ImGui::GetCurrentContext();
  if (context == nullptr) return false;
  for (const ImGuiPopupData& popup : context->OpenPopupStack) {
    if (popup.Window != nullptr && popup.Window->Active && (popup.Window->Flags & ImGuiWindowFlags_Modal) != 0) {
      return true;
    }
  }
  return false;
}

void PopupPresses::note(const ImGuiIO& io, bool popup_open) {
  for (std::size_t b = 0; b < down_.size(); ++b) {
    const bool down = io.MouseDown[b];
    if (down && !down_[b]) {
      held_[b] = popup_open;
    } else if (!down && !down_[b]) {
      // The release was handed over in the last frame.
      held_[b] = false;
    }
    down_[b] = down;
  }
}

bool PopupPresses::holds(int button) const {
  return button >= 0 && button < k_pointer_buttons && held_[static_cast<std::size_t>(button)];
}

}  // namespace kavra::ui
