/*
 * Turns a style and an opacity into a panel's frame, applies it through ImGui's style stacks, and
 * lays out a title bar by hand. The bar claims its height in the layout first; icon, title and
 * close square are then painted at coordinates taken from its rectangle. Two hit-tested items, the
 * close square and then the whole bar, give the clicks that the caller gets back. The frame has to
 * be pushed before the window begins and popped by the matching call, or its colours and sizes
 * leak into other windows.
 */
#include "app/windows/panel_frame.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>

#include "app/hud/side_window.hpp"
#include "ui/item_rects.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

constexpr ImU32 k_close_idle = IM_COL32(60, 60, 60, 255);
constexpr ImU32 k_close_hovered = IM_COL32(180, 60, 60, 255);
constexpr ImU32 k_white = IM_COL32(255, 255, 255, 255);
constexpr float k_bar_height = 22.0f;
constexpr float k_icon_size = 18.0f;
// An 18-wide icon leaves a gap of 4 before a title that starts at 22.
constexpr float k_title_indent = 22.0f;
constexpr float k_close_size = 18.0f;

// Measures on a single line: no width limit and no wrapping. The explicit end pointer means the
// view need not be zero-terminated.
ImVec2 text_size(ImFont* font, float size, std::string_view text) {
  return font->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

}  // namespace

PanelFrame panel_window_frame(const ImGuiStyle& style, float opacity) {
  const hud::WindowFrame colours = hud::hud_window_frame(style, opacity);
  return PanelFrame{colours.fill, colours.outline, style.WindowBorderSize, style.WindowRounding, style.WindowPadding};
}

void push_panel_frame(const PanelFrame& frame) {
  ImGui::PushStyleColor(ImGuiCol_WindowBg, frame.fill);
  ImGui::PushStyleColor(ImGuiCol_Border, frame.stroke);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, frame.stroke_width);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, frame.rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, frame.inner_margin);
}

// The counts must match push_panel_frame: three variables and two colours. Adding a push there
// means raising the count here.
void pop_panel_frame() {
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor(2);
}

PanelTitleBar panel_title_bar(const std::optional<ui::IconTexture>& icon, std::string_view title) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImVec2 pos = ImGui::GetCursorScreenPos();
  const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
  const ImRect bar(pos, ImVec2(pos.x + width, pos.y + k_bar_height));
  // Moves the layout cursor past the bar, so what follows starts below it; the painting further
  // down does not move the cursor.
  ImGui::ItemSize(bar);
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float centre_y = bar.GetCenter().y;

  float title_x = bar.Min.x;
  if (icon) {
    const ImVec2 icon_max(bar.Min.x + k_icon_size, bar.Min.y + k_icon_size);
    painter.AddImage(icon->texture_id, bar.Min, icon_max, ImVec2(icon->uv[0], icon->uv[1]),
                     ImVec2(icon->uv[2], icon->uv[3]), k_white);
    ui::note_rect("panel_icon", bar.Min, icon_max);
    title_x = bar.Min.x + k_title_indent;
  }
  // A container's title is its item's name, as the server gave it.
  title = ui::shown_name(title);
  ImFont* font = hud::display_font();
  const ImVec2 title_extent = text_size(font, 16.0f, title);
  // Centres the text's height on the bar: a 16-high title in the 22-high bar starts 11 - 8 = 3
  // below the top.
  const ImVec2 title_pos(title_x, centre_y - title_extent.y * 0.5f);
  painter.AddText(font, 16.0f, title_pos, ImGui::GetColorU32(ImGuiCol_Text), title.data(), title.data() + title.size());
  ui::note_rect("panel_title", title_pos, ImVec2(title_pos.x + title_extent.x, title_pos.y + title_extent.y));

  // The close square is added before the bar so that it, not the bar under it, takes the pointer.
  PanelTitleBar result;
  // Flush with the right edge and centred in height, so 2 stay free above and below. In a bar from
  // x 0 to 200 the square covers 182 to 200.
  const ImRect close(ImVec2(bar.Max.x - k_close_size, centre_y - k_close_size * 0.5f),
                     ImVec2(bar.Max.x, centre_y + k_close_size * 0.5f));
  const ImGuiID close_id = window->GetID("custom_title_bar_close");
  bool close_hovered = false;
  // False when the square is clipped away; it then counts as neither hovered nor clicked.
  if (ImGui::ItemAdd(close, close_id)) {
    bool held = false;
    result.close_clicked = ImGui::ButtonBehavior(close, close_id, &close_hovered, &held);
  }
  ui::note_item("custom_title_bar_close");
  painter.AddRectFilled(close.Min, close.Max, close_hovered ? k_close_hovered : k_close_idle, 2.0f);
  ImFont* body = ImGui::GetFont();
  const ImVec2 x_extent = text_size(body, 11.0f, "x");
  const ImVec2 centre = close.GetCenter();
  painter.AddText(body, 11.0f, ImVec2(centre.x - x_extent.x * 0.5f, centre.y - x_extent.y * 0.5f), k_white, "x");

  const ImGuiID bar_id = window->GetID("custom_title_bar");
  result.bar.min = bar.Min;
  result.bar.max = bar.Max;
  if (ImGui::ItemAdd(bar, bar_id)) {
    bool held = false;
    // With both buttons accepted, a press is reported in the frame the button is let go over the
    // bar. Only the button released in that same frame tells a left click from a right one.
    const bool pressed = ImGui::ButtonBehavior(bar, bar_id, &result.bar.hovered, &held,
                                               ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
    result.bar.clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
    result.bar.secondary_clicked = pressed && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  }
  // The bar is the window's handle: a drag from it (not from the close button or a control laid
  // on the bar before it) moves the window.
  hud::move_window_by_title_bar(hud::Sense::Click, result.bar);
  ui::note_item("custom_title_bar");
  ImGui::Separator();
  return result;
}

void window_menu(float& opacity) { hud::draw_opacity_menu(opacity); }

}  // namespace kavra::app
