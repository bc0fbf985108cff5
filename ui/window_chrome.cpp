#include "ui/window_chrome.hpp"

#include <imgui_internal.h>

#include "ui/hover_text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/short_text.hpp"
#include "ui/window_text.hpp"

namespace kavra::ui {

namespace {

constexpr std::uint32_t kBarFill = 0xff2a2a2a;
constexpr std::uint32_t kBarRule = 0xff4a4a4a;
constexpr std::uint32_t kTitleText = 0xffefe6c8;
constexpr std::uint32_t kGold = 0xffd9b24a;
constexpr std::uint32_t kStripFill = 0xff222222;
constexpr std::uint32_t kStripRule = 0xff3a3a3a;
constexpr std::uint32_t kTabFill = 0xff2e2e2e;
constexpr std::uint32_t kSelectedTabFill = 0xff1c1c1c;
constexpr std::uint32_t kTabOutline = 0xff454545;
constexpr std::uint32_t kTabLabel = 0xff9a9a9a;

constexpr float kTabTextSize = 13.0f;
constexpr std::uint32_t kValueText = 0xffe8d9a0;
constexpr float kValueTextSize = 12.0f;

ImU32 col(std::uint32_t argb) { return imgui_color(argb); }

constexpr float kLabelGap = 4.0f;
constexpr float kValueGap = 16.0f;

// The values' width: each label 4 points before its value, 16 points between two values.
float values_width(std::span<const TitleValue> values) {
  float width = 0.0f;
  for (const TitleValue& v : values) {
    if (width > 0.0f) width += kValueGap;
    width += text_width(v.label, kValueTextSize) + kLabelGap + text_width(v.value, kValueTextSize);
  }
  return width;
}

// The width of the values alone, without their labels.
float bare_values_width(std::span<const TitleValue> values) {
  float width = 0.0f;
  for (const TitleValue& v : values) {
    if (width > 0.0f) width += kValueGap;
    width += text_width(v.value, kValueTextSize);
  }
  return width;
}

// Which values a row of `room` points shows: those from `first` on, each whole, with `label_room`
// points left for their labels. Values are left out from the left, and only where even without
// any label the rest does not fit.
struct ValuesFit {
  std::size_t first = 0;
  float label_room = 0.0f;
};

ValuesFit fit_values(std::span<const TitleValue> values, float room) {
  for (std::size_t first = 0; first < values.size(); ++first) {
    const float bare = bare_values_width(values.subspan(first));
    if (bare <= room) return ValuesFit{first, room - bare};
  }
  return ValuesFit{values.size(), 0.0f};
}

// A text at `right`, noted where it is drawn; its width.
float value_text(ImDrawList& painter, float right, float cy, std::string_view text, std::uint32_t argb) {
  const float width = paint_text_at(painter, ImVec2(right, cy), kRightCentre, text, kValueTextSize, argb);
  note_rect(text, ImVec2(right - width, cy - kValueTextSize / 2), ImVec2(right, cy + kValueTextSize / 2));
  return width;
}

// The label's first characters and "…" right-aligned at `right` within `room` points, noted as
// shown; nothing when not even one character fits. Returns the width taken with the gap before the
// value, 0 for nothing.
float label_shortened_to(ImDrawList& painter, float right, float cy, std::string_view label, float room) {
  const TextRowFit shown = fit_text_row(proportional_font(), kValueTextSize, label, room);
  if (shown.kept_bytes == 0) return 0.0f;
  const WidgetRect rect{right - room, cy - kValueTextSize / 2, right, cy + kValueTextSize / 2};
  paint_text(painter, rect, kRightCentre, label, kValueTextSize, kHeaderGrey);
  const ShortText<64> noted("{}\xE2\x80\xA6", label.substr(0, shown.kept_bytes));
  note_rect(noted.view(), ImVec2(right - shown.width, rect.min_y), ImVec2(right, rect.max_y));
  return shown.width + kLabelGap;
}

}  // namespace

TitleBarResult window_title_bar(const WidgetRect& bar, WidgetName id, std::string_view title, std::string_view subtitle,
                                const std::optional<TitleIcon>& icon, std::span<const TitleValue> values) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const float cy = (bar.min_y + bar.max_y) * 0.5f;
  painter.AddRectFilled(ImVec2(bar.min_x, bar.min_y), ImVec2(bar.max_x, bar.max_y), col(kBarFill), 6.0f,
                        ImDrawFlags_RoundCornersTop);
  painter.AddLine(ImVec2(bar.min_x, bar.max_y), ImVec2(bar.max_x, bar.max_y), col(kBarRule), 1.0f);

  float title_x = bar.min_x + 34.0f;
  if (icon) {
    const ImVec2 min(bar.min_x + 24.0f - 16.0f, cy - 16.0f);
    const ImVec2 max(min.x + 32.0f, min.y + 32.0f);
    const IconTexture& picture = icon->picture;
    painter.AddImage(picture.texture_id, min, max, ImVec2(picture.uv[0], picture.uv[1]),
                     ImVec2(picture.uv[2], picture.uv[3]));
    ImGui::ItemAdd(ImRect(min, max), WidgetId(id, "mark").resolve(), nullptr, ImGuiItemFlags_NoNav);
    if (ImGui::IsItemHovered() && !icon->tooltip.empty()) {
      hover_text(icon->tooltip);
    }
    title_x = bar.min_x + 46.0f;
  } else {
    const ImVec2 centre(bar.min_x + 19.0f, cy);
    painter.AddRectFilled(ImVec2(centre.x - 7.0f, cy - 7.0f), ImVec2(centre.x + 7.0f, cy + 7.0f), col(kGold), 3.0f);
  }

  const float title_width = paint_text_at(painter, ImVec2(title_x, cy), kLeftCentre, title, 14.0f, kTitleText);
  note_rect(title, ImVec2(title_x, cy - 7.0f), ImVec2(title_x + title_width, cy + 7.0f));

  const WidgetRect close{bar.max_x - 34.0f, cy - 11.0f, bar.max_x - 12.0f, cy + 11.0f};
  const float content_right = close.min_x - 10.0f;
  const float values_left = content_right - values_width(values);
  if (!subtitle.empty()) {
    const float x = title_x + title_width + 10.0f;
    const float room = (values.empty() ? content_right : values_left - 16.0f) - x;
    if (text_width(subtitle, 12.0f) <= room) {
      const float width = paint_text_at(painter, ImVec2(x, cy), kLeftCentre, subtitle, 12.0f, kHeaderGrey);
      note_rect(subtitle, ImVec2(x, cy - 6.0f), ImVec2(x + width, cy + 6.0f));
    }
  }

  // Right to left from content_right: the labels take what the whole values leave, the rightmost
  // first; the first label that does not fit whole is shortened (or left out when not even one
  // character fits) and those left of it are left out.
  const ValuesFit fit = fit_values(values, content_right - (title_x + title_width + 10.0f));
  float right = content_right;
  float label_room = fit.label_room;
  bool labels_shown = true;
  for (std::size_t i = values.size(); i > fit.first; --i) {
    const TitleValue& v = values[i - 1];
    right -= value_text(painter, right, cy, v.value, kValueText);
    if (labels_shown) {
      const float whole = text_width(v.label, kValueTextSize);
      if (whole + kLabelGap <= label_room) {
        right -= kLabelGap + value_text(painter, right - kLabelGap, cy, v.label, kHeaderGrey);
        label_room -= whole + kLabelGap;
      } else {
        labels_shown = false;
        right -= label_shortened_to(painter, right - kLabelGap, cy, v.label, label_room - kLabelGap);
      }
    }
    right -= kValueGap;
  }

  const WidgetResponse response = tab_button(close, WidgetId(id, "close"), "x", TabButtonState{}, 13.0f);
  note_item("x");
  return TitleBarResult{response.clicked, content_right};
}

float tab_width(const TabSpec& tab) {
  const float count = tab.count.empty() ? 0.0f : text_width(tab.count, kTabTextSize);
  return text_width(tab.label, kTabTextSize) + count + 28.0f;
}

std::optional<std::size_t> tab_strip(const WidgetRect& strip, WidgetName id, std::span<const TabSpec> tabs,
                                     std::size_t selected) {
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(ImVec2(strip.min_x, strip.min_y), ImVec2(strip.max_x, strip.max_y), col(kStripFill));
  painter.AddLine(ImVec2(strip.min_x, strip.max_y), ImVec2(strip.max_x, strip.max_y), col(kStripRule), 1.0f);

  std::optional<std::size_t> clicked;
  const float top = strip.min_y + 8.0f;
  const float label_y = (top + strip.max_y) * 0.5f;
  float x = strip.min_x + 12.0f;
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    const TabSpec& tab = tabs[i];
    const float w = tab_width(tab);
    const ImRect bb(x, top, x + w, strip.max_y);
    const ImGuiID tab_id = WidgetId(id, "tab", i).resolve();
    ImGui::ItemAdd(bb, tab_id);
    note_item(tab.label);
    bool hovered = false;
    bool held = false;
    if (ImGui::ButtonBehavior(bb, tab_id, &hovered, &held)) clicked = i;
    if (hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);

    const bool is_selected = i == selected;
    const std::uint32_t fill = is_selected ? kSelectedTabFill : hovered ? kStripRule : kTabFill;
    painter.AddRectFilled(bb.Min, bb.Max, col(fill), 4.0f, ImDrawFlags_RoundCornersTop);
    // ImGui strokes half a point inside the bounds, so the outline lies inside the edge.
    painter.AddRect(bb.Min, bb.Max, col(kTabOutline), 4.0f, ImDrawFlags_RoundCornersTop, 1.0f);
    painter.AddLine(ImVec2(x + 1.0f, strip.max_y), ImVec2(x + w - 1.0f, strip.max_y),
                    col(is_selected ? kSelectedTabFill : kStripRule), 1.0f);

    const float label_x = x + 14.0f;
    const float label_width = paint_text_at(painter, ImVec2(label_x, label_y), kLeftCentre, tab.label, kTabTextSize,
                                            is_selected ? kTitleText : kTabLabel);
    if (!tab.count.empty()) {
      paint_text_at(painter, ImVec2(label_x + label_width, label_y), kLeftCentre, tab.count, kTabTextSize, kGold);
    }
    x += w + 6.0f;
  }
  return clicked;
}

}  // namespace kavra::ui
