#include "ui/widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <charconv>
#include <limits>

#include "ui/item_rects.hpp"

namespace kavra::ui {

namespace {

// Colours are packed premultiplied RGBA, red in the lowest byte (IM_COL32).
constexpr ImU32 rgb(int r, int g, int b) { return IM_COL32(r, g, b, 255); }

struct TabColours {
  ImU32 fill;
  ImU32 outline;
  ImU32 label;
};

// Indexed by [selected][hovered].
constexpr TabColours kTabColours[2][2] = {
    {{rgb(46, 46, 46), rgb(69, 69, 69), rgb(207, 207, 207)}, {rgb(58, 58, 58), rgb(69, 69, 69), rgb(207, 207, 207)}},
    {{rgb(58, 52, 33), rgb(85, 80, 47), rgb(232, 217, 160)}, {rgb(74, 66, 41), rgb(107, 100, 64), rgb(232, 217, 160)}},
};

// A disabled button fades its colours; premultiplied, so alpha fades too.
constexpr float kDisabledShapeFade = 0.6f;
constexpr float kDisabledLabelFade = 0.4f;

constexpr float kTabRounding = 4.0f;
constexpr float kTabOutlineWidth = 1.0f;

constexpr ImU32 kRowSelectedFill = rgb(51, 48, 31);
constexpr ImU32 kRowHoveredFill = rgb(46, 46, 46);
constexpr ImU32 kRowSelectedLabel = rgb(232, 217, 160);
constexpr ImU32 kRowLabel = rgb(192, 192, 192);
constexpr ImU32 kRowEmptyLabel = rgb(119, 119, 119);
constexpr ImU32 kRowCount = rgb(122, 122, 122);

constexpr float kRowRounding = 3.0f;
constexpr float kRowPadding = 8.0f;
constexpr float kRowLabelSize = 13.0f;
constexpr float kRowCountSize = 12.0f;

// Every channel times the factor, plus 0.5, truncated to 0..255.
ImU32 fade(ImU32 colour, float factor) {
  ImU32 out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float channel = static_cast<float>((colour >> shift) & 0xffu) * factor + 0.5f;
    const auto value = static_cast<ImU32>(std::clamp(channel, 0.0f, 255.0f));
    out |= value << shift;
  }
  return out;
}

ImVec2 text_size(const ImFont& font, float size, std::string_view text) {
  return font.CalcTextSizeA(size, std::numeric_limits<float>::max(), 0.0f, text.data(), text.data() + text.size());
}

void paint_text(ImDrawList& painter, const ImFont& font, float size, ImVec2 top_left, ImU32 colour,
                std::string_view text) {
  painter.AddText(&font, size, top_left, colour, text.data(), text.data() + text.size());
}

}  // namespace

ImGuiID WidgetId::resolve() const {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  IM_ASSERT(window != nullptr && "widgets draw inside a window: call ImGui::Begin first");
  const std::string_view name = name_.text();
  ImGuiID id = ImHashStr(name.data(), name.size(), window->IDStack.back());
  switch (kind_) {
    case Kind::Name:
      id = ImHashStr(detail_.data(), detail_.size(), id);
      break;
    case Kind::Number:
      id = ImHashData(&number_, sizeof(number_), id);
      break;
    case Kind::NameAndNumber:
      id = ImHashStr(detail_.data(), detail_.size(), id);
      id = ImHashData(&number_, sizeof(number_), id);
      break;
    case Kind::None:
      break;
  }
  // The toolkit keeps an active item (a button held down) only while its id is asked for in every
  // frame; its own id look-ups say so as they hash, and this one must too, or a press held longer
  // than a frame loses the button before its release.
  ImGui::KeepAliveID(id);
  return id;
}

WidgetResponse tab_button(const WidgetRect& rect, const WidgetId& id, std::string_view label, TabButtonState state,
                          float font_size) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect bb(rect.min_x, rect.min_y, rect.max_x, rect.max_y);
  const ImGuiID widget_id = id.resolve();

  WidgetResponse response;
  if (state.enabled) {
    ImGui::ItemAdd(bb, widget_id);
    bool held = false;
    response.clicked = ImGui::ButtonBehavior(bb, widget_id, &response.hovered, &held);
    response.secondary_clicked = response.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Right);
  } else {
    // Hover-sensing only: no click, no keyboard focus. The button still holds the pointer over it,
    // so that a hover area beneath it (a picture's) does not take it.
    ImGui::ItemAdd(bb, widget_id, nullptr, ImGuiItemFlags_Disabled | ImGuiItemFlags_NoNav | ImGuiItemFlags_NoTabStop);
    ImGui::ItemHoverable(bb, widget_id);
    response.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  }
  const bool hovered = response.hovered && state.enabled;

  TabColours colours = kTabColours[state.selected ? 1 : 0][hovered ? 1 : 0];
  if (!state.enabled) {
    colours.fill = fade(colours.fill, kDisabledShapeFade);
    colours.outline = fade(colours.outline, kDisabledShapeFade);
    colours.label = fade(colours.label, kDisabledLabelFade);
  }

  ImDrawList& painter = *window->DrawList;
  painter.AddRectFilled(bb.Min, bb.Max, colours.fill, kTabRounding);
  // ImGui strokes a rectangle half a point inside its bounds, so a 1-point
  // outline lies just inside the edge.
  painter.AddRect(bb.Min, bb.Max, colours.outline, kTabRounding, 0, kTabOutlineWidth);

  const ImFont& font = *ImGui::GetFont();
  const ImVec2 size = text_size(font, font_size, label);
  const ImVec2 centre = bb.GetCenter();
  paint_text(painter, font, font_size, ImVec2(centre.x - size.x * 0.5f, centre.y - size.y * 0.5f), colours.label,
             label);

  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return response;
}

bool list_row_with_count(const WidgetRect& rect, const WidgetId& id, std::string_view label, std::uint64_t count,
                         bool selected) {
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  const ImRect bb(rect.min_x, rect.min_y, rect.max_x, rect.max_y);
  const ImGuiID widget_id = id.resolve();

  ImGui::ItemAdd(bb, widget_id);
  bool hovered = false;
  bool held = false;
  const bool clicked = ImGui::ButtonBehavior(bb, widget_id, &hovered, &held);

  ImDrawList& painter = *window->DrawList;
  ImU32 label_colour = 0;
  if (selected) {
    painter.AddRectFilled(bb.Min, bb.Max, kRowSelectedFill, kRowRounding);
    label_colour = kRowSelectedLabel;
  } else {
    if (hovered) painter.AddRectFilled(bb.Min, bb.Max, kRowHoveredFill, kRowRounding);
    label_colour = count == 0 ? kRowEmptyLabel : kRowLabel;
  }

  const ImFont& font = *ImGui::GetFont();
  const float centre_y = (bb.Min.y + bb.Max.y) * 0.5f;
  const ImVec2 label_size = text_size(font, kRowLabelSize, label);
  paint_text(painter, font, kRowLabelSize, ImVec2(bb.Min.x + kRowPadding, centre_y - label_size.y * 0.5f), label_colour,
             label);

  // The largest count has 20 digits; no allocation in the frame.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof(digits), count).ptr;
  const std::string_view count_text(digits, static_cast<std::size_t>(end - digits));
  const ImVec2 count_size = text_size(font, kRowCountSize, count_text);
  paint_text(painter, font, kRowCountSize,
             ImVec2(bb.Max.x - kRowPadding - count_size.x, centre_y - count_size.y * 0.5f), kRowCount, count_text);

  if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return clicked;
}

WidgetResponse click_area(const WidgetRect& rect, const WidgetId& id, std::string_view note) {
  const ImRect box(ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y));
  const ImGuiID imgui_id = id.resolve();
  WidgetResponse response;
  if (ImGui::ItemAdd(box, imgui_id)) {
    bool held = false;
    response.clicked = ImGui::ButtonBehavior(box, imgui_id, &response.hovered, &held);
    if (response.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  }
  note_rect(note, box.Min, box.Max);
  return response;
}

}  // namespace kavra::ui
