#include "ui/scroll_body.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/window_shadow.hpp"

namespace kavra::ui {

ScrollBody::ScrollBody(const char* id, ImVec2 least) {
  const ImVec2 offered = ImGui::GetContentRegionAvail();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::BeginChild(id, ImVec2(std::max(offered.x, 1.0f), std::max(offered.y, 1.0f)), false,
                    ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_NoBackground);
  ImGui::PopStyleVar();
  // Inside the region, less whatever its scrollbars take. The region's content is the area itself
  // (the destructor reserves it), so the scrollbars come where the area is larger than the region.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 inner = ImGui::GetContentRegionAvail();
  const float width = std::max(inner.x, least.x);
  const float height = std::max(inner.y, least.y);
  area_ = WidgetRect{origin.x, origin.y, origin.x + width, origin.y + height};
}

ScrollBody::~ScrollBody() {
  // The body's whole area is the region's content, so the scrollbars reach its end.
  ImGui::SetCursorScreenPos(ImVec2(area_.min_x, area_.min_y));
  ImGui::Dummy(ImVec2(area_.max_x - area_.min_x, area_.max_y - area_.min_y));
  // The region covers the window's lower corners, where the window's grips are.
  paint_parent_resize_grip();
  ImGui::EndChild();
}

bool body_scrolls() {
  const ImGuiWindow& region = *ImGui::GetCurrentWindow();
  return region.ScrollMax.x > 0.0f || region.ScrollMax.y > 0.0f;
}

}  // namespace kavra::ui
