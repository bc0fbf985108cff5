/*
 * Builds the HUD's widgets on Dear ImGui's internal item calls. A custom widget works out its
 * rectangle, hands it to interact, which registers it as an item and turns the pointer's state
 * into a HudResponse, and paints into the window's draw list; the caller acts on the response in
 * the same frame. The toolkit's "last item" is the state these calls share, so a check such as
 * IsItemActive or IsItemHovered has to follow the item it is meant for. The text rows build on one
 * another: draw_skill_row adds a bar to draw_skill_value_row, which ends in draw_value_row, where
 * the right alignment is worked out.
 */
#include "app/hud/hud_widgets.hpp"

#include <imgui_internal.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/hud/hud_texts.hpp"
#include "ui/hover_text.hpp"
#include "ui/item_rects.hpp"
#include "ui/short_text.hpp"

namespace kavra::app::hud {

namespace {

constexpr ImU32 k_white = IM_COL32(255, 255, 255, 255);

// Where ItemAdd reports the rectangle as clipped, the response carries only its bounds and every
// flag stays false. Sense::Hover stops after the hover test, so such an item never becomes active
// or reports a click. The other senses go through ButtonBehavior, which keeps the item active from
// press to release.
HudResponse interact(const ImRect& bb, ImGuiID id, Sense sense) {
  HudResponse response;
  response.min = bb.Min;
  response.max = bb.Max;
  if (!ImGui::ItemAdd(bb, id)) return response;
  if (sense == Sense::Hover) {
    response.hovered = ImGui::ItemHoverable(bb, id);
    return response;
  }
  bool held = false;
  const bool pressed = ImGui::ButtonBehavior(bb, id, &response.hovered, &held,
                                             ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  // ButtonBehavior listens to both buttons and reports the press when the button is let go over
  // the item, so the button released in this frame tells a primary click from a secondary one.
  response.clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  response.secondary_clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  response.dragged = sense == Sense::ClickAndDrag && held && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  return response;
}

// Measures without wrapping. The end pointer is passed because a string_view need not end in a
// null character.
ImVec2 text_size(ImFont* font, float size, std::string_view text) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList& painter, ImFont* font, float size, ImVec2 pos, ImU32 colour, std::string_view text) {
  painter.AddText(font, size, pos, colour, text.data(), text.data() + text.size());
}

}  // namespace

// Looks the font up by its configured name on each call. A font merged from several sources has a
// ConfigDataCount above 1 and is passed over.
ImFont* display_font() {
  for (ImFont* font : ImGui::GetIO().Fonts->Fonts) {
    if (font->ConfigDataCount == 1 && std::strcmp(font->ConfigData[0].Name, "Oldenburg") == 0) return font;
  }
  return ImGui::GetFont();
}

TitleBar draw_window_title_bar(std::string_view title, Sense sense) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImRect row(pos, ImVec2(pos.x + width, pos.y + 22.0f));
  // Reserves the whole row once. The close button and the bar then use explicit rectangles inside
  // it and take no further layout space.
  ImGui::ItemSize(row);

  ImDrawList& painter = *ImGui::GetWindowDrawList();
  ImFont* font = display_font();
  const ImVec2 title_size = text_size(font, 16.0f, title);
  paint_text(painter, font, 16.0f, ImVec2(row.Min.x, row.GetCenter().y - title_size.y * 0.5f),
             ImGui::GetColorU32(ImGuiCol_Text), title);

  // The close button comes first so that it, not the bar under it, takes the pointer.
  TitleBar result;
  const ImVec2 centre(row.Max.x - 9.0f, row.GetCenter().y);
  const ImRect close(ImVec2(centre.x - 9.0f, centre.y - 9.0f), ImVec2(centre.x + 9.0f, centre.y + 9.0f));
  const HudResponse close_response = interact(close, window->GetID("custom_title_bar_close"), Sense::Click);
  ui::note_item("custom_title_bar_close");
  result.close_clicked = close_response.clicked;
  painter.AddRectFilled(close.Min, close.Max,
                        close_response.hovered ? IM_COL32(180, 60, 60, 255) : IM_COL32(60, 60, 60, 255), 2.0f);
  const ImVec2 x_size = text_size(ImGui::GetFont(), 12.0f, "x");
  paint_text(painter, ImGui::GetFont(), 12.0f, ImVec2(centre.x - x_size.x * 0.5f, centre.y - x_size.y * 0.5f), k_white,
             "x");

  // The bar has to be the last item registered before move_window_by_title_bar, which asks
  // IsItemActive about it; registering the close button in between would make the drag test look
  // at the button.
  result.bar = interact(row, window->GetID("custom_title_bar"), sense);
  move_window_by_title_bar(sense, result.bar);
  ui::note_item("custom_title_bar");
  return result;
}

void move_window_by_title_bar(Sense sense, const HudResponse& bar) {
  // The toolkit moves a window only from a spot where no item is hovered, and the bar is an item:
  // a press on it that turns into a drag hands the window to the toolkit's own move (a window that
  // is not movable, locked or moved by its owner, stays).
  // A bar that only senses the hover never becomes active: the press itself starts the move.
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // The flag is read from the root window because a drag begun in a child window moves its root.
  const bool movable = (window->RootWindow->Flags & ImGuiWindowFlags_NoMove) == 0;
  // In the Hover case GetActiveID() == 0 leaves alone a press that another widget has already
  // taken. In the other case the drag counts only once the pointer has passed the toolkit's drag
  // threshold, so a plain click does not move the window.
  const bool drag_started =
      sense == Sense::Hover ? bar.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left) && ImGui::GetActiveID() == 0
                            : ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  if (movable && drag_started) ImGui::StartMouseMovingWindow(window);
}

// The anchor shifts the text by a share of its own size: a 40 x 14 text at pos (100, 50) with
// anchor (0.5, 0.5) starts at (80, 43). The returned rectangle leaves out the outline, which
// reaches one point further on each side.
TextRect draw_outlined_text(ImDrawList& painter, ImVec2 pos, ImVec2 anchor, std::string_view text, ImFont* font,
                            float size, ImU32 colour) {
  const ImVec2 extent = text_size(font, size, text);
  const ImVec2 at(pos.x - extent.x * anchor.x, pos.y - extent.y * anchor.y);
  constexpr ImU32 k_black = IM_COL32(0, 0, 0, 255);
  for (const ImVec2 offset : {ImVec2(-1, -1), ImVec2(1, -1), ImVec2(-1, 1), ImVec2(1, 1)}) {
    paint_text(painter, font, size, ImVec2(at.x + offset.x, at.y + offset.y), k_black, text);
  }
  paint_text(painter, font, size, at, colour, text);
  return {at, ImVec2(at.x + extent.x, at.y + extent.y)};
}

// The zero check comes before the division. 30 of 120 gives 0.25; 150 of 100 is capped at 1, which
// keeps the fill in draw_stat_bar inside its row.
float stat_bar_fraction(std::uint16_t current, std::uint16_t maximum) {
  if (maximum == 0) return 0.0f;
  return std::min(static_cast<float>(current) / static_cast<float>(maximum), 1.0f);
}

std::string stat_bar_text(std::string_view label, std::uint16_t current, std::uint16_t maximum) {
  return fmt::format("{}: {}/{}", label, current, maximum);
}

void draw_stat_bar(std::string_view label, std::uint16_t current, std::uint16_t maximum, ImU32 colour) {
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImRect row(pos, ImVec2(pos.x + width, pos.y + 18.0f));
  ImGui::ItemSize(row);
  // Id 0 registers the row for layout and clipping without making it interactive.
  ImGui::ItemAdd(row, 0);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(row.Min, row.Max, IM_COL32(30, 30, 30, 255), 2.0f);
  const float fraction = stat_bar_fraction(current, maximum);
  if (fraction > 0.0f) {
    painter.AddRectFilled(row.Min, ImVec2(row.Min.x + width * fraction, row.Max.y), colour, 2.0f);
  }
  // Uses the same format as stat_bar_text, so a change to one needs the same change in the other.
  const ui::ShortText<64> text("{}: {}/{}", label, current, maximum);
  draw_outlined_text(painter, row.GetCenter(), ImVec2(0.5f, 0.5f), text.view(), ImGui::GetFont(), 14.0f, k_white);
  ui::note_item(text.view());
}

// The ids differ by direction, so an up and a down button can share a window, but two buttons of
// the same direction need separate id scopes around them. When the button is not visible the
// painting is skipped and the response is still returned.
HudResponse draw_arrow_button(bool up) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const float side = ImGui::GetFrameHeight();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const ImRect bb(pos, ImVec2(pos.x + side, pos.y + side));
  ImGui::ItemSize(bb);
  const HudResponse response = interact(bb, window->GetID(up ? "arrow_up" : "arrow_down"), Sense::Click);
  if (!ImGui::IsItemVisible()) return response;
  const bool held = ImGui::IsItemActive();
  const ImGuiCol fill = held ? ImGuiCol_ButtonActive : response.hovered ? ImGuiCol_ButtonHovered : ImGuiCol_Button;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(bb.Min, bb.Max, ImGui::GetColorU32(fill), ImGui::GetStyle().FrameRounding);
  const ImVec2 c = bb.GetCenter();
  const float half_base = side * 0.25f;
  const float half_height = side * 0.2f;
  const ImU32 ink = ImGui::GetColorU32(ImGuiCol_Text);
  // Both triangles list their corners clockwise, the order the toolkit's anti-aliased fill
  // expects. With a side of 20 the triangle is 10 wide and 8 high.
  if (up) {
    painter.AddTriangleFilled(ImVec2(c.x, c.y - half_height), ImVec2(c.x + half_base, c.y + half_height),
                              ImVec2(c.x - half_base, c.y + half_height), ink);
  } else {
    painter.AddTriangleFilled(ImVec2(c.x - half_base, c.y - half_height), ImVec2(c.x + half_base, c.y - half_height),
                              ImVec2(c.x, c.y + half_height), ink);
  }
  return response;
}

// Works on the rectangle the caller gives and does not advance the layout cursor. Without icons a
// grey square inset by 8 points stands in for the picture, which is otherwise inset by 4.
HudResponse draw_combat_button(ImVec2 min, ImVec2 max, const std::optional<IconPair>& icons, bool selected,
                               std::string_view tooltip) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(min, max, IM_COL32(20, 20, 20, 255), 2.0f);
  painter.AddRect(min, max, IM_COL32(90, 90, 90, 255), 2.0f, 0, 1.0f);
  if (!icons) {
    painter.AddRectFilled(ImVec2(min.x + 8, min.y + 8), ImVec2(max.x - 8, max.y - 8), IM_COL32(90, 90, 90, 255), 2.0f);
  } else {
    const ui::IconTexture& icon = selected ? icons->selected : icons->normal;
    painter.AddImage(icon.texture_id, ImVec2(min.x + 4, min.y + 4), ImVec2(max.x - 4, max.y - 4),
                     ImVec2(icon.uv[0], icon.uv[1]), ImVec2(icon.uv[2], icon.uv[3]));
  }
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  ImGui::PushID("combat_button");
  // The tooltip text is the button's identity, so buttons in the same id scope need different
  // tooltips, and a text that changes while the button is held gives it a new id and loses the
  // press.
  const ImGuiID id = window->GetID(tooltip.data(), tooltip.data() + tooltip.size());
  ImGui::PopID();
  const HudResponse response = interact(ImRect(min, max), id, Sense::Click);
  if (response.hovered) ui::hover_text(tooltip);
  return response;
}

void draw_stat_row(std::string_view name, std::string_view value, std::optional<ImU32> colour) {
  // The empty extra piece makes draw_value_row return before it uses the extra colour, so 0 is
  // never drawn.
  draw_value_row(name, value, colour.value_or(ImGui::GetColorU32(ImGuiCol_Text)), {}, 0);
}

void draw_value_row(std::string_view name, std::string_view value, ImU32 value_colour, std::string_view extra,
                    ImU32 extra_colour) {
  ImGui::TextUnformatted(name.data(), name.data() + name.size());
  const float gap = extra.empty() ? 0.0f : ImGui::CalcTextSize(" ").x;
  const float value_width = ImGui::CalcTextSize(value.data(), value.data() + value.size()).x;
  const float extra_width = ImGui::CalcTextSize(extra.data(), extra.data() + extra.size()).x;
  const float right = ImGui::GetWindowContentRegionMax().x - kValueInset;
  // The start is counted back from the right edge: with a content edge at 200, a value 20 wide, a
  // gap of 4 and an extra of 16, it is 190 - 40 = 150. A group too wide for the window is held at
  // 0, which SameLine takes as "directly after the previous item".
  ImGui::SameLine(std::max(right - value_width - gap - extra_width, 0.0f));
  ImGui::PushStyleColor(ImGuiCol_Text, value_colour);
  ImGui::TextUnformatted(value.data(), value.data() + value.size());
  ImGui::PopStyleColor();
  if (extra.empty()) return;
  // The gap is passed explicitly because the default item spacing would differ from the width
  // measured above and push the extra piece off its right edge.
  ImGui::SameLine(0.0f, gap);
  ImGui::PushStyleColor(ImGuiCol_Text, extra_colour);
  ImGui::TextUnformatted(extra.data(), extra.data() + extra.size());
  ImGui::PopStyleColor();
}

void draw_skill_value_row(std::string_view name, std::uint16_t level, std::int16_t bonus) {
  const ui::ShortText<16> value("{}", level);
  if (bonus == 0) return draw_stat_row(name, value.view());
  // Only a positive bonus needs its sign added; a negative one formats with its own: 5 becomes
  // "+5", -3 becomes "-3".
  const ui::ShortText<16> extra("{}{}", bonus > 0 ? "+" : "", bonus);
  draw_value_row(name, value.view(), ImGui::GetColorU32(ImGuiCol_Text), extra.view(), kBonusGreen);
}

void draw_skill_row(std::string_view name, std::uint16_t hundredths, std::uint16_t level, std::int16_t bonus) {
  draw_skill_value_row(name, level, bonus);
  const float done = static_cast<float>(std::min<unsigned>(hundredths, 10000)) / 10000.0f;
  ImGui::PushStyleColor(ImGuiCol_PlotHistogram, IM_COL32(76, 175, 80, 255));
  // The empty overlay string suppresses the percentage the toolkit would otherwise print on the
  // bar.
  ImGui::ProgressBar(done, ImVec2(120.0f, 6.0f), "");
  ImGui::PopStyleColor();
  // Asks about the progress bar, the last item, so pointing at the name or the level shows no
  // hover text.
  if (ImGui::IsItemHovered()) ui::hover_text(skill_percent_text(hundredths));
}

// The flags are matched to k_skill_names by index, so both must keep the same order. Choosing an
// entry clears its flag in the caller's array at once.
void draw_show_hidden_skills_menu(std::array<bool, 8>& hidden) {
  std::size_t hidden_count = 0;
  for (std::size_t i = 0; i < hidden.size(); ++i) {
    if (!hidden[i]) continue;
    ++hidden_count;
    const ui::ShortText<32> label("Show {}", k_skill_names[i]);
    ImGui::PushID(static_cast<int>(i));
    const bool chosen = ImGui::MenuItem(label.c_str());
    ui::note_item(label.view());
    ImGui::PopID();
    if (chosen) {
      hidden[i] = false;
      ImGui::CloseCurrentPopup();
    }
  }
  // The count was taken before any flag was cleared in this pass, so "Show all" does not vanish in
  // the frame in which one of two entries is chosen.
  if (hidden_count >= 2) {
    const bool chosen = ImGui::MenuItem("Show all");
    ui::note_item("Show all");
    if (chosen) {
      hidden.fill(false);
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace kavra::app::hud
