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
// The layout is a function of the region's size alone: the scrollbars come from the region's size
// and the least size (an axis has one where the least size does not fit, counting the room the other
// axis's bar takes), never from what an earlier frame laid out, and the region's content is exactly
// the area, so with nothing changing every frame lays the body out alike, and an axis without a bar
// does not scroll.
//
// A body's content must fit its least layout: anything drawn past it is cut, with no scrollbar to
// reach it.
//
// A window that fits its body also counts the room the bar across the body takes: where the window
// cannot take the body's width (the room, or the window's own size constraints, hold it narrower), it
// is as much taller, so the body's last row shows whole above the bar wherever the room is tall enough
// (else the body scrolls down to it).
//
// The region covers the window's lower corners: it paints the window's resize grips over the body
// as it ends, in place of the window's own paint_resize_grip.
//
// Use: lay out the title row, construct a ScrollBody, lay the body out in area(), let it go out of
// scope before the window ends.

#include <imgui.h>

#include <cfloat>

#include "ui/widgets.hpp"

namespace kavra::ui {

// For a window that fits its body (ImGuiWindowFlags_AlwaysAutoResize): the body's least size is the
// size its own layout took in the last frame, and the window takes that size wherever the room
// allows.
struct FitsBody {
  // The widest the window's own size constraints let it be, where they hold it narrower than the room
  // does: the body counts it when it works out whether the window will have room for its rows.
  float most_width = FLT_MAX;
};

class ScrollBody {
 public:
  // Begins the child region `id` from the layout cursor to the window's lower right corner, whose
  // content is at least `least` points on each axis.
  ScrollBody(const char* id, ImVec2 least);
  // The same for a body laid out by the toolkit's flow from the area's upper left corner, in a window
  // that fits it.
  ScrollBody(const char* id, FitsBody fits);
  ~ScrollBody();
  ScrollBody(const ScrollBody&) = delete;
  ScrollBody& operator=(const ScrollBody&) = delete;

  // The area to lay the body out in, in screen coordinates: the child region's own area, grown to
  // the least size.
  WidgetRect area() const { return area_; }

 private:
  void begin(const char* id, ImVec2 least);

  // The region's upper left corner, in screen coordinates.
  ImVec2 region_min_;
  WidgetRect area_;
  // The window's storage keys of the laid-out size, for a body its window fits; 0 otherwise.
  ImGuiID laid_x_key_ = 0;
  ImGuiID laid_y_key_ = 0;
  // The widest the window may be, for a body its window fits: the room's width, or less where the
  // window's own constraints hold it narrower.
  float most_width_ = FLT_MAX;
};

// Inside a ScrollBody: the turn of the wheel left to a part of the body that reads the wheel itself
// (a page turner). None where the body scrolls up and down, as the wheel is the body's; where it
// scrolls only sideways, the wheel without Shift (Shift with the wheel, and a sideways wheel, scroll
// the body across); else the wheel on either axis.
float wheel_left_to_body();

}  // namespace kavra::ui
