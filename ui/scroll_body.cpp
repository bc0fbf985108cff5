#include "ui/scroll_body.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "ui/window_room.hpp"
#include "ui/window_shadow.hpp"

namespace kavra::ui {

namespace {

// Which axes of a body scroll, with a scrollbar each.
struct BodyBars {
  bool vertical = false;
  bool sideways = false;
};

// The scrollbars of a region of `region` points holding a body of `least` points, with bars `bar`
// points thick.
BodyBars body_bars(ImVec2 region, ImVec2 least, float bar) {
  BodyBars bars;
  bars.vertical = least.y > region.y;
  bars.sideways = least.x > region.x - (bars.vertical ? bar : 0.0f);
  // The bar across takes room from the height.
  if (bars.sideways && !bars.vertical) bars.vertical = least.y > region.y - bar;
  return bars;
}

// The width of the region that a body starting at `region_left` gets in the next frame of `window`, a
// window that fits its content and is at most `most_width` wide: the width the toolkit fits the window
// to on the screen, within that limit. The toolkit applies a window's size constraints only as the
// window begins, so the fitted width it works out here, after the fact, does not count them.
float next_region_width(ImGuiWindow& window, float region_left, float most_width) {
  const float width = std::min(ImGui::CalcWindowNextAutoFitSize(&window).x, std::floor(most_width));
  return std::floor(width - (region_left - window.Pos.x) - window.WindowPadding.x);
}

}  // namespace

ScrollBody::ScrollBody(const char* id, ImVec2 least) { begin(id, least); }

ScrollBody::ScrollBody(const char* id, FitsBody fits) : most_width_(fits.most_width) {
  if (const std::optional<Rect> room = current_window_room()) most_width_ = std::min(most_width_, room->width());
  const ImGuiID region = ImGui::GetID(id);
  laid_x_key_ = ImHashStr("laid width", 0, region);
  laid_y_key_ = ImHashStr("laid height", 0, region);
  const ImGuiStorage& storage = *ImGui::GetStateStorage();
  begin(id, ImVec2(storage.GetFloat(laid_x_key_), storage.GetFloat(laid_y_key_)));
}

void ScrollBody::begin(const char* id, ImVec2 least) {
  // The region's size as the toolkit gives it: whole points.
  const ImVec2 offered = ImGui::GetContentRegionAvail();
  const ImVec2 region(std::max(std::floor(offered.x), 1.0f), std::max(std::floor(offered.y), 1.0f));
  const float bar = ImGui::GetStyle().ScrollbarSize;
  const BodyBars bars = body_bars(region, least, bar);
  // The region's content: what it shows less its scrollbars, grown to the least size, so an axis
  // without a bar has nothing to scroll.
  const ImVec2 content(std::max({region.x - (bars.vertical ? bar : 0.0f), least.x, 1.0f}),
                       std::max({region.y - (bars.sideways ? bar : 0.0f), least.y, 1.0f}));
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoBackground;
  if (bars.vertical) flags |= ImGuiWindowFlags_AlwaysVerticalScrollbar;
  if (bars.sideways) flags |= ImGuiWindowFlags_AlwaysHorizontalScrollbar;
  region_min_ = ImGui::GetCursorScreenPos();
  ImGui::SetNextWindowContentSize(content);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0.0f, 0.0f));
  ImGui::BeginChild(id, region, false, flags);
  ImGui::PopStyleVar();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  area_ = WidgetRect{origin.x, origin.y, origin.x + content.x, origin.y + content.y};
}

ScrollBody::~ScrollBody() {
  // What the body's own layout took, from the area's corner.
  const ImGuiWindow& region = *ImGui::GetCurrentWindow();
  const ImVec2 laid(std::ceil(region.DC.CursorMaxPos.x - area_.min_x),
                    std::ceil(region.DC.CursorMaxPos.y - area_.min_y));
  // The region covers the window's lower corners, where the window's grips are.
  paint_parent_resize_grip();
  ImGui::EndChild();
  if (laid_x_key_ == 0) return;
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  storage.SetFloat(laid_x_key_, laid.x);
  storage.SetFloat(laid_y_key_, laid.y);
  // The window fits the body as laid out, not the region it gave the body (the toolkit widens a
  // window that fits its content by the vertical scrollbar the room makes it need).
  const ImVec2 fitted(region_min_.x + laid.x, region_min_.y + laid.y);
  ImGuiWindow& window = *ImGui::GetCurrentWindow();
  window.DC.CursorMaxPos = ImMin(window.DC.CursorMaxPos, fitted);
  window.DC.IdealMaxPos = ImMax(window.DC.IdealMaxPos, fitted);
  // Where the window cannot take the body's width, the bar across the body takes room under its last
  // row: the window asks for that room too, so the last row shows whole above the bar wherever the
  // room is tall enough (the toolkit counts the room of a bar down itself).
  if (laid.x > next_region_width(window, region_min_.x, most_width_)) {
    window.DC.IdealMaxPos.y = std::max(window.DC.IdealMaxPos.y, fitted.y + ImGui::GetStyle().ScrollbarSize);
  }
}

float wheel_left_to_body() {
  const ImGuiWindow& region = *ImGui::GetCurrentWindow();
  const ImGuiIO& io = ImGui::GetIO();
  if (region.ScrollbarY) return 0.0f;
  if (region.ScrollbarX) return io.KeyShift ? 0.0f : io.MouseWheel;
  return io.MouseWheel + io.MouseWheelH;
}

}  // namespace kavra::ui
