#pragma once
// The frame of a large window (store, send-coins dialog, cyclopedia) painted by the program instead
// of the toolkit, so that a drop shadow can lie under the window and over whatever is behind it:
// the toolkit paints a window's background as the window begins and has no blurred shapes.
//
// Use: push the style of PaintedFrameStyle, begin the window with ImGuiWindowFlags_NoBackground,
// pop the style, and call paint_window_frame with the window's rectangle before its contents.

#include <imgui.h>

#include <cstdint>

namespace kavra::ui {

// A shadow: the window's rectangle moved by (offset_x, offset_y) and blurred over `blur` points
// (half of it inside that rectangle's edge, half outside), in `argb` at its darkest.
struct DropShadow {
  float offset_x = 0.0f;
  float offset_y = 0.0f;
  float blur = 0.0f;
  std::uint32_t argb = 0;
};

// Colours are premultiplied ARGB, sizes in points.
struct WindowFrameLook {
  std::uint32_t fill = 0;
  std::uint32_t border = 0;
  float border_width = 1.0f;
  float rounding = 0.0f;
  DropShadow shadow;
};

// While alive, the toolkit draws no border of its own around the next window (ours is painted).
class PaintedFrameStyle {
 public:
  PaintedFrameStyle();
  ~PaintedFrameStyle();
  void pop();
  PaintedFrameStyle(const PaintedFrameStyle&) = delete;
  PaintedFrameStyle& operator=(const PaintedFrameStyle&) = delete;

 private:
  bool pushed_ = true;
};

// Paints the shadow (unclipped by the window), then the fill and the border inside [min, max],
// into `painter`, the window's own draw list, before anything else of the window.
void paint_window_frame(ImDrawList& painter, ImVec2 min, ImVec2 max, const WindowFrameLook& look);

// The same for the current window, over its whole rectangle.
void paint_current_window_frame(const WindowFrameLook& look);

// Begins a large window with no title bar, no padding and rounded corners whose frame is painted
// with `look` (the store, the cyclopedia), under the window lock. Returns what ImGui::Begin returns; ImGui::End follows
// in every case.
bool begin_painted_window(const char* name, const WindowFrameLook& look);

// Paints the current window's resize grip again, as the toolkit paints it, over what the window
// painted since it began: the toolkit paints the grip as the window begins, so a painted frame or a
// body that fills the window would hide it. Call last before End; nothing for a window that cannot
// be resized.
void paint_resize_grip();

// The same for the window of the current child region, painted over the region's content and
// scrollbars: for a region that reaches the window's lower corners. Call last before EndChild.
void paint_parent_resize_grip();

}  // namespace kavra::ui
