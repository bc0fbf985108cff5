#pragma once
// What the cyclopedia's window, tabs and creature page share to paint: their colours, the widget
// style of the window's content, texts and buttons the test driver can find, clickable areas,
// progress bars, portraits and the side panes. UI thread, inside the window.
//
// The cyclopedia's colours are packed with red in the lowest byte (the toolkit's own packing) and
// go to the draw list as written; the shared text and widget helpers take ARGB, so they get them
// through `argb`.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/cyclopedia/cyclopedia_view.hpp"
#include "ui/widgets.hpp"
#include "ui/window_text.hpp"

namespace kavra::app::cyclopedia_paint {

inline constexpr ImU32 k_text = 0xffd6d6d6;
inline constexpr ImU32 k_grey = 0xff8a8a8a;
inline constexpr ImU32 k_dim = 0xff777777;
inline constexpr ImU32 k_accent = 0xffa0d9e8;
inline constexpr ImU32 k_gold = 0xff4ab2d9;
inline constexpr ImU32 k_green = 0xff5f9a6a;
inline constexpr ImU32 k_well = 0xff161616;
inline constexpr ImU32 k_rule = 0xff333333;
inline constexpr ImU32 k_pane = 0xff202020;
inline constexpr ImU32 k_pane_line = 0xff3a3a3a;
inline constexpr ImU32 k_dimmed_picture = 0xff555555;
inline constexpr ImU32 k_white = 0xffffffff;

// The same colour with red and blue exchanged: ARGB for the shared helpers.
constexpr std::uint32_t argb(ImU32 packed) {
  return (packed & 0xff00ff00u) | ((packed & 0xffu) << 16) | ((packed >> 16) & 0xffu);
}

// The window's widget style (text, fields, selection, buttons) while alive.
class ScopedCyclopediaStyle {
 public:
  ScopedCyclopediaStyle();
  ~ScopedCyclopediaStyle();
  ScopedCyclopediaStyle(const ScopedCyclopediaStyle&) = delete;
  ScopedCyclopediaStyle& operator=(const ScopedCyclopediaStyle&) = delete;
};

// A text with its anchor's point at `point`, noted for the test driver; returns its width.
float text_at(ImDrawList& painter, ImVec2 point, ui::TextAnchor anchor, std::string_view text, float size,
              ImU32 colour);
// A text inside `rect`, cut with "…" when too wide, noted under the whole text.
void text_in(ImDrawList& painter, const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size,
             ImU32 colour);

// A tab_button noted under its label; true when clicked.
bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, bool enabled, float size);

void fill(ImDrawList& painter, const ui::WidgetRect& rect, ImU32 colour, float rounding = 0.0f, ImDrawFlags flags = 0);
void outline(ImDrawList& painter, const ui::WidgetRect& rect, ImU32 colour, float rounding = 0.0f);
void line(ImDrawList& painter, ImVec2 from, ImVec2 to, ImU32 colour);

// The width of a bar's fill: none for a fraction of 0 or less, else at least 3 points.
float bar_fill_width(float width, float fraction);

// A bar: the well (corners 3, outlined) and, for a fraction above 0, the fill from the left edge,
// at least 3 points wide.
void progress_bar(ImDrawList& painter, const ui::WidgetRect& rect, float fraction, ImU32 fill_colour);

// The portrait centred in `box`, scaled uniformly to fit it and by at most `max_scale`.
void draw_portrait(ImDrawList& painter, const ui::WidgetRect& box, const PortraitPicture& picture, float max_scale,
                   ImU32 tint);

// The left pane (x0 .. x0 + 172) and a right pane of `right_width` over the tab area, each with its
// outer lower corner rounded and a rule at its inner edge.
void side_panes(ImDrawList& painter, const ui::WidgetRect& area, float right_width);

// A section label of the left pane: 11 points, grey, left at x, centred on y.
void pane_label(ImDrawList& painter, float x, float y, std::string_view text);

}  // namespace kavra::app::cyclopedia_paint
