/*
 * Takes the message slots through one pass per call: stale slots are emptied, each remaining text
 * is measured, the sizes become positions, and the texts are painted there. The arrays of the pass
 * share the slot index, and an empty entry carries over from one to the next, so a slot without a
 * size gets no place and is not painted. The placement works on plain numbers and needs neither
 * font nor painter. The slots belong to the caller and are changed in place.
 */
#include "app/hud/screen_messages.hpp"

#include <algorithm>

namespace kavra::app::hud {

namespace {

constexpr float k_gap = 2.0f;
constexpr float k_status_margin = 4.0f;
constexpr ImU32 k_black = IM_COL32(0, 0, 0, 255);

// Measuring must use the same font size and wrap width as the painting, or the text would not
// match the box placed for it.
ImVec2 wrapped_size(ImFont* font, float wrap, const std::string& text) {
  return font->CalcTextSizeA(kScreenMessageFontSize, FLT_MAX, wrap, text.data(), text.data() + text.size());
}

// The outline is four black copies shifted one unit along the diagonals. The coloured text goes
// last so that it covers them; the outline reaches one unit beyond the measured box.
void paint_outlined(ImDrawList& painter, ImFont* font, float wrap, ImVec2 at, ImU32 colour, const std::string& text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const ImVec2 offset : {ImVec2(-1, -1), ImVec2(1, -1), ImVec2(-1, 1), ImVec2(1, 1)}) {
    painter.AddText(font, kScreenMessageFontSize, ImVec2(at.x + offset.x, at.y + offset.y), k_black, begin, end, wrap);
  }
  painter.AddText(font, kScreenMessageFontSize, at, colour, begin, end, wrap);
}

}  // namespace

void expire_screen_messages(ScreenMessageSlots& slots, std::chrono::steady_clock::time_point now) {
  for (std::optional<ui::ScreenMessage>& slot : slots) {
    // The end is inclusive: a text shown at 10 s for 4 s is gone at 14 s.
    if (slot && now - slot->shown_at >= slot->duration) slot.reset();
  }
}

std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots> layout_screen_messages(
    const std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots>& sizes, const ui::Rect& view) {
  std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots> places{};
  const float centre_x = (view.left + view.right) * 0.5f;
  float block = 0.0f;
  int stacked = 0;
  for (std::size_t slot = 0; slot < 3; ++slot) {
    if (!sizes[slot]) continue;
    block += sizes[slot]->y;
    ++stacked;
  }
  if (stacked > 1) block += k_gap * static_cast<float>(stacked - 1);
  // Boxes 16 and 32 high make a block of 50 with the gap; in a view from 0 to 600 the first starts
  // at 275 and the second at 293.
  float top = (view.top + view.bottom) * 0.5f - block * 0.5f;
  for (std::size_t slot = 0; slot < 3; ++slot) {
    if (!sizes[slot]) continue;
    places[slot] = ui::Vec2f{centre_x - sizes[slot]->x * 0.5f, top};
    top += sizes[slot]->y + k_gap;
  }
  if (sizes[3]) places[3] = ui::Vec2f{centre_x - sizes[3]->x * 0.5f, view.bottom - sizes[3]->y - k_status_margin};
  return places;
}

void draw_screen_messages(ScreenMessageSlots& slots, ImDrawList& painter, const ui::Rect& view, ImFont* font,
                          std::chrono::steady_clock::time_point now) {
  expire_screen_messages(slots, now);
  if (font == nullptr) font = ImGui::GetFont();
  if (font == nullptr) return;
  // ImGui wraps only for a width above 0, so the status line's width is kept at 1 or more even
  // when the view has collapsed.
  std::array<float, ui::kScreenMessageSlots> wraps{kCentredMessageWrap, kCentredMessageWrap, kCentredMessageWrap,
                                                   std::max(view.width(), 1.0f)};
  std::array<std::optional<ui::Vec2f>, ui::kScreenMessageSlots> sizes{};
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    // An empty text gets no size, so it takes neither height nor a gap in the stack.
    if (!slots[slot] || slots[slot]->text.empty()) continue;
    const ImVec2 size = wrapped_size(font, wraps[slot], slots[slot]->text);
    sizes[slot] = ui::Vec2f{size.x, size.y};
  }
  const auto places = layout_screen_messages(sizes, view);
  for (std::size_t slot = 0; slot < slots.size(); ++slot) {
    if (!places[slot]) continue;
    // Colours are stored red in the lowest byte, as the toolkit's own.
    paint_outlined(painter, font, wraps[slot], ImVec2(places[slot]->x, places[slot]->y), slots[slot]->color,
                   slots[slot]->text);
  }
}

}  // namespace kavra::app::hud
