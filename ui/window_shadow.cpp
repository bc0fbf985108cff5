#include "ui/window_shadow.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "ui/imgui_renderer.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_room.hpp"

namespace kavra::ui {

namespace {

// Rings of one faint colour, each a little larger than the one before: where k of them overlap the
// shadow is 1 − (1 − a)^k of its darkest, so it fades from the darkest half a blur inside the
// shadow's edge to nothing half a blur outside.
constexpr int k_shadow_rings = 12;

}  // namespace

PaintedFrameStyle::PaintedFrameStyle() {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_PopupBorderSize, 0.0f);
}

PaintedFrameStyle::~PaintedFrameStyle() { pop(); }

void PaintedFrameStyle::pop() {
  if (!pushed_) return;
  pushed_ = false;
  ImGui::PopStyleVar(2);
}

void paint_window_frame(ImDrawList& painter, ImVec2 min, ImVec2 max, const WindowFrameLook& look) {
  const DropShadow& shadow = look.shadow;
  const float darkest = static_cast<float>(shadow.argb >> 24) / 255.0f;
  if (shadow.blur > 0.0f && darkest > 0.0f) {
    const float ring_alpha = 1.0f - std::pow(1.0f - std::min(darkest, 0.999f), 1.0f / k_shadow_rings);
    // The colour is premultiplied: every channel shrinks with the alpha.
    const float factor = ring_alpha / darkest;
    std::uint32_t ring = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const float channel = static_cast<float>((shadow.argb >> shift) & 0xffu) * factor;
      ring |= static_cast<std::uint32_t>(std::clamp(std::lround(channel), 0L, 255L)) << shift;
    }
    painter.PushClipRectFullScreen();
    for (int k = 1; k <= k_shadow_rings; ++k) {
      const float grow = shadow.blur * (static_cast<float>(k) / k_shadow_rings - 0.5f);
      const ImVec2 ring_min(min.x + shadow.offset_x - grow, min.y + shadow.offset_y - grow);
      const ImVec2 ring_max(max.x + shadow.offset_x + grow, max.y + shadow.offset_y + grow);
      if (ring_max.x <= ring_min.x || ring_max.y <= ring_min.y) continue;
      painter.AddRectFilled(ring_min, ring_max, imgui_color(ring), std::max(look.rounding + grow, 0.0f));
    }
    painter.PopClipRect();
  }
  painter.AddRectFilled(min, max, imgui_color(look.fill), look.rounding);
  if (look.border_width > 0.0f) {
    painter.AddRect(min, max, imgui_color(look.border), look.rounding, 0, look.border_width);
  }
}

void paint_current_window_frame(const WindowFrameLook& look) {
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  paint_window_frame(*ImGui::GetWindowDrawList(), pos, ImVec2(pos.x + size.x, pos.y + size.y), look);
}

bool begin_painted_window(const char* name, const WindowFrameLook& look) {
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  PaintedFrameStyle frame_style;
  const bool shown = ui::begin_window(
      name, nullptr,
      apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoScrollbar |
                        ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground));
  frame_style.pop();
  ImGui::PopStyleVar(2);
  if (shown) paint_current_window_frame(look);
  return shown;
}

namespace {

// The grips of `window`, painted into `painter`.
void paint_grips(ImGuiWindow& window, ImDrawList& painter) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  if ((window.Flags & (ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize)) != 0 || window.Collapsed) return;
  // The toolkit's grips: the lower right corner always, the lower left one (when windows resize
  // from their edges) only while the pointer is on it or holds it.
  struct Grip {
    ImVec2 corner;
    ImVec2 inner;
    int arc_min;
    int arc_max;
  };
  const ImVec2 min = window.Pos;
  const ImVec2 max(window.Pos.x + window.Size.x, window.Pos.y + window.Size.y);
  const Grip grips[] = {{ImVec2(max.x, max.y), ImVec2(-1.0f, -1.0f), 0, 3},
                        {ImVec2(min.x, max.y), ImVec2(1.0f, -1.0f), 3, 6}};
  const int count = g.IO.ConfigWindowsResizeFromEdges ? 2 : 1;
  const float size = IM_FLOOR(std::max(g.FontSize * 1.10f, window.WindowRounding + 1.0f + g.FontSize * 0.2f));
  const float border = window.WindowBorderSize;
  const float rounding = window.WindowRounding;
  painter.PushClipRect(min, max, false);
  for (int n = 0; n < count; ++n) {
    const ImGuiID id = ImGui::GetWindowResizeCornerID(&window, n);
    const bool held = g.ActiveId == id;
    const bool hovered = g.HoveredId == id;
    if (n > 0 && !held && !hovered) continue;
    const ImGuiCol colour = held      ? ImGuiCol_ResizeGripActive
                            : hovered ? ImGuiCol_ResizeGripHovered
                                      : ImGuiCol_ResizeGrip;
    const Grip& grip = grips[n];
    const ImVec2 along_x = (n & 1) ? ImVec2(border, size) : ImVec2(size, border);
    const ImVec2 along_y = (n & 1) ? ImVec2(size, border) : ImVec2(border, size);
    painter.PathLineTo(ImVec2(grip.corner.x + grip.inner.x * along_x.x, grip.corner.y + grip.inner.y * along_x.y));
    painter.PathLineTo(ImVec2(grip.corner.x + grip.inner.x * along_y.x, grip.corner.y + grip.inner.y * along_y.y));
    painter.PathArcToFast(
        ImVec2(grip.corner.x + grip.inner.x * (rounding + border), grip.corner.y + grip.inner.y * (rounding + border)),
        rounding, grip.arc_min, grip.arc_max);
    painter.PathFillConvex(ImGui::GetColorU32(colour));
  }
  painter.PopClipRect();
}

}  // namespace

void paint_resize_grip() {
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  paint_grips(window, *window.DrawList);
}

void paint_parent_resize_grip() {
  ImGuiWindow& region = *ImGui::GetCurrentWindow();
  IM_ASSERT(region.ParentWindow != nullptr);  // Called outside a child region.
  // The toolkit draws a child region after its window, so the grip goes into the region's own list.
  paint_grips(*region.ParentWindow, *region.DrawList);
}

}  // namespace kavra::ui
