/*
 * Paints texts, shapes and buttons into the current toolkit window and notes a rectangle for the
 * texts and buttons. Shapes pass their packed colour on as it is, while texts turn it into ARGB
 * first, because the shared text painters expect that.
 */
#include "app/cyclopedia/guild_paint.hpp"

#include <imgui_internal.h>

#include "ui/item_rects.hpp"

namespace kavra::app::guild_paint {

namespace {

// Asked anew for each call, since the current window changes inside a child window such as the
// member list's.
ImDrawList& painter() { return *ImGui::GetWindowDrawList(); }

}  // namespace

float text_at(ImVec2 at, ui::TextAnchor anchor, std::string_view text, float size, ImU32 colour) {
  const float width = ui::paint_text_at(painter(), at, anchor, text, size, argb(colour));
  // Turns the anchor's point back into the text's left edge: a text 40 wide at x 100 starts at
  // 100, 60 or 80 for left, right or centre.
  const float left = anchor.h == ui::HAlign::Left    ? at.x
                     : anchor.h == ui::HAlign::Right ? at.x - width
                                                     : at.x - width / 2;
  ui::note_rect(text, ImVec2(left, at.y - size / 2), ImVec2(left + width, at.y + size / 2));
  return width;
}

void text_in(const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size, ImU32 colour) {
  ui::paint_text(painter(), rect, anchor, text, size, argb(colour));
  ui::note_rect(text, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
}

void fill(const ui::WidgetRect& rect, ImU32 colour, float rounding, ImDrawFlags flags) {
  painter().AddRectFilled(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), colour, rounding, flags);
}

void outline(const ui::WidgetRect& rect, ImU32 colour, float rounding) {
  painter().AddRect(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), colour, rounding, 0, 1.0f);
}

void line(ImVec2 from, ImVec2 to, ImU32 colour) { painter().AddLine(from, to, colour, 1.0f); }

bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, ButtonStyle style, bool enabled,
            float size, std::string_view note) {
  const ui::WidgetResponse response =
      ui::tab_button(rect, id, label, ui::TabButtonState{style == ButtonStyle::Selected, enabled}, size);
  // Noted for a disabled button as well.
  ui::note_rect(note.empty() ? label : note, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
  return response.clicked;
}

}  // namespace kavra::app::guild_paint
