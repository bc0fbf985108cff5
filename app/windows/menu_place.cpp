#include "app/windows/menu_place.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace kavra::app {

void place_next_menu(const char* window_name, const ImRect& anchor) {
  ImGuiWindow* window = ImGui::FindWindowByName(window_name);
  if (window == nullptr) {
    // A new window stays hidden in its first frame while the toolkit measures it.
    ImGui::SetNextWindowPos(ImVec2(anchor.Min.x, anchor.Max.y));
    return;
  }
  const bool appearing = window->LastFrameActive < ImGui::GetFrameCount() - 1;
  if (appearing && (window->Flags & ImGuiWindowFlags_Popup) == 0) {
    // The toolkit counts this down once before it decides whether the window shows, hence two
    // for one hidden frame.
    window->HiddenFramesCannotSkipItems = 2;
  }
  ImGuiDir direction = ImGuiDir_None;
  const ImVec2 pos = ImGui::FindBestWindowPosForPopupEx(anchor.Min, ImGui::CalcWindowNextAutoFitSize(window),
                                                        &direction, ImGui::GetPopupAllowedExtentRect(window), anchor,
                                                        ImGuiPopupPositionPolicy_ComboBox);
  ImGui::SetNextWindowPos(pos);
}

void place_next_popup(const char* str_id, const ImRect& anchor) {
  const ImGuiID id = ImGui::GetID(str_id);
  if (!ImGui::IsPopupOpen(id, ImGuiPopupFlags_None)) return;
  // The name under which the toolkit keeps a pop-up's window.
  char name[20];
  ImFormatString(name, IM_ARRAYSIZE(name), "##Popup_%08x", id);
  place_next_menu(name, anchor);
}

}  // namespace kavra::app
