/*
 * Paints the cyclopedia's shapes, texts and portraits into an ImGui draw list at places the caller
 * has worked out. text_at, text_in and button also note their rectangles under the text or label,
 * while bare shapes leave no note. Colours go to the draw list as packed and pass through argb on
 * the way to the shared text helpers. The style guard stands apart: it pushes in its constructor
 * and pops in its destructor, so its lifetime must nest inside the window's.
 */
#include "app/cyclopedia/cyclopedia_paint.hpp"

#include <imgui_internal.h>

#include <algorithm>

#include "ui/item_rects.hpp"

namespace kavra::app::cyclopedia_paint {

namespace {

// Has to equal the number of PushStyleColor calls in the constructor; any other count leaves
// ImGui's colour stack unbalanced.
constexpr int k_style_colours = 9;
constexpr float k_left_pane_width = 172.0f;

ImVec2 min_of(const ui::WidgetRect& r) { return ImVec2(r.min_x, r.min_y); }
ImVec2 max_of(const ui::WidgetRect& r) { return ImVec2(r.max_x, r.max_y); }

}  // namespace

ScopedCyclopediaStyle::ScopedCyclopediaStyle() {
  ImGui::PushStyleColor(ImGuiCol_Text, k_text);
  ImGui::PushStyleColor(ImGuiCol_FrameBg, k_well);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, 0xff3a3a3a);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, 0xff29424a);
  // The alpha of 0x73, about 45 %, lets the field show through the selection.
  ImGui::PushStyleColor(ImGuiCol_TextSelectedBg, 0x73215062);
  ImGui::PushStyleColor(ImGuiCol_Button, 0xff2e2e2e);
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, 0xff3a3a3a);
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, 0xff29424a);
  ImGui::PushStyleColor(ImGuiCol_Border, 0xff454545);
  // The border colour above shows on frames only with a border size above 0.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, 1.0f);
}

ScopedCyclopediaStyle::~ScopedCyclopediaStyle() {
  ImGui::PopStyleVar();
  ImGui::PopStyleColor(k_style_colours);
}

float text_at(ImDrawList& painter, ImVec2 point, ui::TextAnchor anchor, std::string_view text, float size,
              ImU32 colour) {
  const float width = ui::paint_text_at(painter, point, anchor, text, size, argb(colour));
  // The width is known only after painting, so the left edge is worked back from the anchor. At x
  // = 100 with a width of 30, right-anchored text covers 70 to 100 and centred text 85 to 115.
  const float left = anchor.h == ui::HAlign::Left    ? point.x
                     : anchor.h == ui::HAlign::Right ? point.x - width
                                                     : point.x - width / 2;
  // Takes point.y as the vertical middle, as with kLeftCentre.
  ui::note_rect(text, ImVec2(left, point.y - size / 2), ImVec2(left + width, point.y + size / 2));
  return width;
}

void text_in(ImDrawList& painter, const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size,
             ImU32 colour) {
  ui::paint_text(painter, rect, anchor, text, size, argb(colour));
  // Notes the whole rectangle, not just the part the glyphs cover.
  ui::note_rect(text, min_of(rect), max_of(rect));
}

bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, bool enabled, float size) {
  const ui::WidgetResponse response = ui::tab_button(rect, id, label, ui::TabButtonState{false, enabled}, size);
  // Noted for a disabled button too, so the test driver can still find it.
  ui::note_rect(label, min_of(rect), max_of(rect));
  return response.clicked;
}

void fill(ImDrawList& painter, const ui::WidgetRect& rect, ImU32 colour, float rounding, ImDrawFlags flags) {
  painter.AddRectFilled(min_of(rect), max_of(rect), colour, rounding, flags);
}

void outline(ImDrawList& painter, const ui::WidgetRect& rect, ImU32 colour, float rounding) {
  painter.AddRect(min_of(rect), max_of(rect), colour, rounding, 0, 1.0f);
}

void line(ImDrawList& painter, ImVec2 from, ImVec2 to, ImU32 colour) { painter.AddLine(from, to, colour, 1.0f); }

float bar_fill_width(float width, float fraction) {
  if (fraction <= 0.0f) return 0.0f;
  // A fraction of 0.005 on 172 points gives 0.86, raised to 3 so that the first progress is
  // visible. Nothing caps the result, so the caller keeps the fraction at 1 or below.
  return std::max(width * fraction, 3.0f);
}

void progress_bar(ImDrawList& painter, const ui::WidgetRect& rect, float fraction, ImU32 fill_colour) {
  fill(painter, rect, k_well, 3.0f);
  outline(painter, rect, k_rule, 3.0f);
  const float width = bar_fill_width(rect.max_x - rect.min_x, fraction);
  if (width <= 0.0f) return;
  // Painted last, so the fill covers the outline as far as it reaches.
  fill(painter, ui::WidgetRect{rect.min_x, rect.min_y, rect.min_x + width, rect.max_y}, fill_colour, 3.0f);
}

void draw_portrait(ImDrawList& painter, const ui::WidgetRect& box, const PortraitPicture& picture, float max_scale,
                   ImU32 tint) {
  // Besides a missing texture, this keeps the divisions below from a zero or negative size.
  if (picture.texture == nullptr || picture.width <= 0.0f || picture.height <= 0.0f) return;
  const float box_w = box.max_x - box.min_x;
  const float box_h = box.max_y - box.min_y;
  // The tightest limit wins: a 32 x 48 picture in a 64 x 64 box with max_scale 2 gets min(2, 1.33,
  // 2) = 1.33 and is drawn about 43 x 64.
  const float scale = std::min({box_w / picture.width, box_h / picture.height, max_scale});
  // A box without extent gives a scale of 0 or less, and nothing is drawn.
  if (scale <= 0.0f) return;
  const float w = picture.width * scale;
  const float h = picture.height * scale;
  const ImVec2 centre((box.min_x + box.max_x) / 2, (box.min_y + box.max_y) / 2);
  painter.AddImage(picture.texture, ImVec2(centre.x - w / 2, centre.y - h / 2),
                   ImVec2(centre.x + w / 2, centre.y + h / 2), ImVec2(0, 0), ImVec2(1, 1), tint);
}

void side_panes(ImDrawList& painter, const ui::WidgetRect& area, float right_width) {
  const float left_edge = area.min_x + k_left_pane_width;
  // In an area from 0 to 900 with a right_width of 240, the left pane ends at 172 and the right
  // one starts at 660, leaving 488 for the middle.
  const float right_edge = area.max_x - right_width;
  fill(painter, ui::WidgetRect{area.min_x + 0.5f, area.min_y + 0.5f, left_edge - 0.5f, area.max_y - 0.5f}, k_pane, 6.0f,
       ImDrawFlags_RoundCornersBottomLeft);
  fill(painter, ui::WidgetRect{right_edge + 0.5f, area.min_y + 0.5f, area.max_x - 0.5f, area.max_y - 0.5f}, k_pane,
       6.0f, ImDrawFlags_RoundCornersBottomRight);
  // The rules come after both fills so that they lie on top at the panes' inner edges.
  line(painter, ImVec2(left_edge, area.min_y), ImVec2(left_edge, area.max_y), k_pane_line);
  line(painter, ImVec2(right_edge, area.min_y), ImVec2(right_edge, area.max_y), k_pane_line);
}

void pane_label(ImDrawList& painter, float x, float y, std::string_view text) {
  text_at(painter, ImVec2(x, y), ui::kLeftCentre, text, 11.0f, k_grey);
}

}  // namespace kavra::app::cyclopedia_paint
