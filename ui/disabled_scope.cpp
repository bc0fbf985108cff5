#include "ui/disabled_scope.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <vector>

#include "ui/opacity_scope.hpp"

namespace kavra::ui {

namespace {

// One begin_disabled not yet ended: what it fades when it ends.
struct DisabledLevel {
  bool fades = false;  // it disabled what was enabled; a scope inside a disabled one fades nothing
  ImGuiWindow* window = nullptr;
  int first_vertex = 0;
  int first_begun = 0;  // the begin order the next window begun this frame takes
};

// The open levels, innermost last. Its room stays from frame to frame, so a frame adds none.
std::vector<DisabledLevel>& open_levels() {
  static std::vector<DisabledLevel> levels;
  return levels;
}

// A window first begun in this frame after `level` began, and not a hover text nor inside one.
bool begun_inside(const ImGuiWindow& window, const DisabledLevel& level, int frame) {
  if (&window == level.window || window.LastFrameActive != frame) return false;
  if (window.BeginOrderWithinContext < level.first_begun) return false;
  return (window.RootWindow->Flags & ImGuiWindowFlags_Tooltip) == 0;
}

}  // namespace

void begin_disabled(bool disabled) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  DisabledLevel level;
  level.fades = disabled && (g.CurrentItemFlags & ImGuiItemFlags_Disabled) == 0;
  ImGui::BeginDisabled(disabled);
  if (level.fades) {
    // The toolkit has just lowered the style's alpha; it goes back, and this level fades instead.
    g.Style.Alpha = g.DisabledAlphaBackup;
    level.window = g.CurrentWindow;
    level.first_vertex = level.window->DrawList->VtxBuffer.Size;
    level.first_begun = g.WindowsActiveCount;
  }
  open_levels().push_back(level);
}

void end_disabled() {
  std::vector<DisabledLevel>& levels = open_levels();
  IM_ASSERT(!levels.empty() && "end_disabled without its begin_disabled");
  const DisabledLevel level = levels.back();
  levels.pop_back();
  if (level.fades) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    const float opacity = g.Style.DisabledAlpha;
    fade_vertices(*level.window->DrawList, level.first_vertex, opacity);
    for (ImGuiWindow* window : g.Windows) {
      if (begun_inside(*window, level, g.FrameCount)) fade_vertices(*window->DrawList, 0, opacity);
    }
  }
  ImGui::EndDisabled();
}

}  // namespace kavra::ui
