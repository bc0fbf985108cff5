/*
 * Notes how many vertices and child regions the current window has when a scope begins, and when
 * it ends scales the colours of those added since.
 */
#include "ui/opacity_scope.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace kavra::ui {

namespace {

ImU32 faded(ImU32 colour, float opacity) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Adding a half makes the cast round: 255 at opacity 0.5 gives 127.5, then 128.
    const float channel = static_cast<float>((colour >> shift) & 0xFFu) * opacity + 0.5f;
    out |= static_cast<ImU32>(std::min(channel, 255.0f)) << shift;
  }
  return out;
}

// A child region and the regions inside it, whole.
void fade_child(ImGuiWindow& child, float opacity) {
  if (child.DrawList != nullptr) fade_vertices(*child.DrawList, 0, opacity);
  for (ImGuiWindow* inner : child.DC.ChildWindows) fade_child(*inner, opacity);
}

}  // namespace

void fade_vertices(ImDrawList& list, int first, float opacity) {
  for (int i = first; i < list.VtxBuffer.Size; ++i) list.VtxBuffer[i].col = faded(list.VtxBuffer[i].col, opacity);
}

ScopedOpacity::ScopedOpacity(float opacity) : window_(ImGui::GetCurrentWindow()) {
  // Tested apart because clamp's comparisons would let a NaN through.
  opacity_ = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
  first_vertex_ = window_->DrawList->VtxBuffer.Size;
  first_child_ = window_->DC.ChildWindows.Size;
}

ScopedOpacity::~ScopedOpacity() {
  if (opacity_ >= 1.0f) return;
  fade_vertices(*window_->DrawList, first_vertex_, opacity_);
  // Children begun before the scope lie below first_child_ and keep their colours.
  for (int i = first_child_; i < window_->DC.ChildWindows.Size; ++i) fade_child(*window_->DC.ChildWindows[i], opacity_);
}

}  // namespace kavra::ui
