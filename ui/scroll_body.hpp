#pragma once
// The body of a large window below its title row, for a window the room above the menu bar may
// squeeze below its least size.
//
// The title row is laid out at the window's own width, so its title and close button stay at the
// window's top, on the screen. The body under it keeps its least layout: it is laid out in an area
// at least `least` points large, inside a child region that fills the rest of the window and scrolls
// where the window is smaller (scrollbars and the wheel). Where the window is as large as the least
// layout or larger, the area is the whole region and nothing scrolls.
//
// The region covers the window's lower corners: it paints the window's resize grips over the body
// as it ends, in place of the window's own paint_resize_grip.
//
// Use: lay out the title row, construct a ScrollBody, lay the body out in area(), let it go out of
// scope before the window ends.

#include <imgui.h>

#include "ui/widgets.hpp"

namespace kavra::ui {

class ScrollBody {
 public:
  // Begins the child region `id` from the layout cursor to the window's lower right corner, whose
  // content is at least `least` points on each axis.
  ScrollBody(const char* id, ImVec2 least);
  ~ScrollBody();
  ScrollBody(const ScrollBody&) = delete;
  ScrollBody& operator=(const ScrollBody&) = delete;

  // The area to lay the body out in, in screen coordinates: the child region's own area, grown to
  // the least size.
  WidgetRect area() const { return area_; }

 private:
  WidgetRect area_;
};

// Inside a ScrollBody: whether the body scrolls (the room squeezes its window), in which case the
// wheel is the body's and a part of it that reads the wheel itself (a page turner) leaves it alone.
bool body_scrolls();

}  // namespace kavra::ui
