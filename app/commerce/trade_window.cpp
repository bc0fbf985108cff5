#include "app/commerce/trade_window.hpp"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "app/hud/hud_widgets.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/hover_text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_patterns.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/shown_text.hpp"
#include "ui/widgets.hpp"
#include "ui/window_room.hpp"
#include "ui/window_text.hpp"

namespace kavra::app {

namespace {

constexpr float kPanelWidth = 100.0f;
constexpr float kNameHeight = 16.0f;
constexpr float kGridHeight = 100.0f;
constexpr float kSlotSize = 32.0f;
constexpr float kSlotGap = 2.0f;
constexpr std::size_t kSlotsPerRow = 3;
constexpr std::size_t kVisibleSlots = 9;
constexpr float kButtonWidth = 100.0f;
constexpr float kWaitHeight = 28.0f;
// Two panels 10 apart.
constexpr float kBodyWidth = 2.0f * kPanelWidth + 10.0f;

constexpr std::uint32_t kSlotFill = 0xff282828;
constexpr std::uint32_t kSlotHovered = 0xff3c3c3c;
constexpr std::uint32_t kNameText = 0xffe0e0e0;
constexpr float kNameSize = 13.0f;
constexpr float kWaitSize = 13.0f;

constexpr std::string_view kWaitLine1 = "Please wait for";
constexpr std::string_view kWaitLine2 = "your partner to accept.";

// A short label for the test driver's widget registry, built without allocating.
struct SlotLabel {
  std::array<char, 24> text{};
  std::size_t size = 0;
  SlotLabel(std::string_view prefix, std::size_t side, std::size_t index) {
    auto put = [this](std::string_view part) {
      part.copy(text.data() + size, part.size());
      size += part.size();
    };
    put(prefix);
    size =
        static_cast<std::size_t>(std::to_chars(text.data() + size, text.data() + text.size(), side).ptr - text.data());
    put(".");
    size =
        static_cast<std::size_t>(std::to_chars(text.data() + size, text.data() + text.size(), index).ptr - text.data());
  }
  std::string_view view() const { return std::string_view(text.data(), size); }
};

void tooltip(std::string_view text) {
  text = ui::drawable_text(text);
  ui::begin_hover_text();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ui::note_item(text);
  ui::end_hover_text();
}

// The offer's name in a 100 × 16 box, cut with "…" when too long and then whole in a tooltip.
void name_label(const std::optional<TradeOffer>& offer) {
  const std::string_view name = offer ? std::string_view(offer->name) : std::string_view();
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ui::WidgetRect box{min.x, min.y, min.x + kPanelWidth, min.y + kNameHeight};
  ImGui::Dummy(ImVec2(kPanelWidth, kNameHeight));
  ui::paint_text(*ImGui::GetWindowDrawList(), box, ui::kLeftCentre, name, kNameSize, kNameText);
  const ui::TextRowFit fit = ui::fit_text_row(ui::proportional_font(), kNameSize, name, kPanelWidth);
  if (!fit.elided) {
    ui::note_item(name);
    return;
  }
  ui::note_item(std::string(name.substr(0, fit.kept_bytes)) + "\xE2\x80\xA6");
  if (ImGui::IsItemHovered()) tooltip(name);
}

// One 32 × 32 slot at the layout's place; true when an item slot was clicked with either button.
bool slot(const hud::ItemPictures& pictures, const net::SlotItem* item, std::size_t side, std::size_t index) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImRect bb(min, ImVec2(min.x + kSlotSize, min.y + kSlotSize));
  const ImGuiID id = ui::WidgetId("slot", index).resolve();
  ImGui::ItemSize(bb);
  ImGui::ItemAdd(bb, id);
  ui::note_item(SlotLabel("slot ", side, index).view());

  bool clicked = false;
  bool hovered = false;
  if (item != nullptr) {
    bool held = false;
    clicked = ImGui::ButtonBehavior(bb, id, &hovered, &held,
                                    ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight);
  } else {
    // An empty slot only senses the pointer.
    (void)ImGui::IsItemHovered();
  }

  ImDrawList& painter = *ImGui::GetWindowDrawList();
  painter.AddRectFilled(bb.Min, bb.Max, ui::imgui_color(hovered ? kSlotHovered : kSlotFill), 2.0f);
  if (item == nullptr) return false;

  const bool has_count = item->count.has_value();
  const std::uint8_t count = item->count.value_or(0);
  if (const std::optional<ui::IconTexture> picture =
          ui::item_sprite_for(pictures.plain, pictures.patterns, item->item_id, has_count, count)) {
    painter.AddImage(picture->texture_id, bb.Min, bb.Max, ImVec2(picture->uv[0], picture->uv[1]),
                     ImVec2(picture->uv[2], picture->uv[3]));
  }
  const hud::SlotItem shown{.has_count = has_count, .count = count, .item_id = item->item_id};
  if (const std::optional<std::uint8_t> number = hud::shown_count(pictures.patterns, shown)) {
    std::array<char, 4> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), *number).ptr;
    const std::string_view text(digits.data(), static_cast<std::size_t>(end - digits.data()));
    hud::draw_outlined_text(painter, bb.Max, ImVec2(1.0f, 1.0f), text, ImGui::GetFont(), 14.0f,
                            IM_COL32(255, 255, 255, 255));
    ui::note_rect(SlotLabel("count ", side, index).view(), bb.Min, bb.Max);
  }
  return clicked;
}

// Whether a side's grid holds more slots than its area shows, and so scrolls.
bool side_scrolls(const std::optional<TradeOffer>& offer) { return offer && offer->items.size() > kVisibleSlots; }

// A side's width: its three columns, and beside them the scroll bar of a grid that scrolls.
float side_width(const std::optional<TradeOffer>& offer) {
  return side_scrolls(offer) ? kPanelWidth + ImGui::GetStyle().ScrollbarSize : kPanelWidth;
}

// One side: the name, then the slot grid in its scroll area. Returns the index of the item
// clicked in this frame, if any (indices above 255 never report: the look request has one byte).
std::optional<std::uint8_t> panel(const hud::ItemPictures& pictures, const std::optional<TradeOffer>& offer,
                                  TradeSide side) {
  const auto side_number = static_cast<std::size_t>(side);
  std::optional<std::uint8_t> clicked;
  ImGui::BeginGroup();
  name_label(offer);

  const std::size_t items = offer ? offer->items.size() : 0;
  const std::size_t slots = std::max(kVisibleSlots, items);
  const std::size_t rows = (slots + kSlotsPerRow - 1) / kSlotsPerRow;
  const bool scrolls = side_scrolls(offer);
  // A scrolling grid keeps its three columns whole beside the scroll bar.
  const float width = side_width(offer);
  ImGui::BeginChild(ui::WidgetId("trade_window", side_number).resolve(), ImVec2(width, kGridHeight), false,
                    scrolls ? ImGuiWindowFlags_None : ImGuiWindowFlags_NoScrollbar);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSlotGap, kSlotGap));
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t column = 0; column < kSlotsPerRow; ++column) {
      if (column > 0) ImGui::SameLine();
      const std::size_t k = row * kSlotsPerRow + column;
      const net::SlotItem* item = k < items ? &offer->items[k] : nullptr;
      if (slot(pictures, item, side_number, k) && k <= 255) clicked = static_cast<std::uint8_t>(k);
    }
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
  ImGui::EndGroup();
  return clicked;
}

// The wait label in the Accept button's place: two lines in a 100 × 28 box, made small enough to
// fit its width.
void wait_label() {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(kButtonWidth, kWaitHeight));
  const float widest = std::max(ui::text_width(kWaitLine1, kWaitSize), ui::text_width(kWaitLine2, kWaitSize));
  const float size = std::min(kWaitSize, kWaitSize * kButtonWidth / widest);
  const float centre_x = min.x + kButtonWidth * 0.5f;
  const float centre_y = min.y + kWaitHeight * 0.5f;
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  const std::uint32_t colour = kNameText;
  ui::paint_text_at(painter, ImVec2(centre_x, centre_y), ui::TextAnchor{ui::HAlign::Centre, ui::VAlign::Bottom},
                    kWaitLine1, size, colour);
  ui::paint_text_at(painter, ImVec2(centre_x, centre_y), ui::TextAnchor{ui::HAlign::Centre, ui::VAlign::Top},
                    kWaitLine2, size, colour);
  ui::note_item("Please wait for\nyour partner to accept.");
}

// Accept, which takes clicks once the partner's offer is in; true when clicked. Before that it is
// drawn as every control that cannot act.
bool accept_button(bool enabled) {
  const ui::ScopedDisabled disabled(!enabled);
  const bool clicked = ImGui::Button("Accept", ImVec2(kButtonWidth, 0.0f));
  ui::note_item("Accept");
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) tooltip("Accept offer");
  return clicked;
}

}  // namespace

TradeAction show_trade_window(TradeState& state, const hud::ItemPictures& pictures) {
  const ImGuiIO& io = ImGui::GetIO();
  const float padding = 2.0f * ImGui::GetStyle().WindowPadding.x;
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_FirstUseEver);
  // An ordinary window the player can resize: the body's width at first, its height fitted once.
  ImGui::SetNextWindowSize(ImVec2(kBodyWidth + padding, 0.0f), ImGuiCond_FirstUseEver);
  // Never narrower than both sides, so that every slot stays whole inside it: a side whose grid
  // scrolls widens the window by its scroll bar, and so does the window's own scroll bar (shown
  // when the window is lower than its body, as once the wait label takes Accept's place).
  const ImGuiWindow* kept = ImGui::FindWindowByName(k_trade_window_name);
  const float own_scroll_bar = kept != nullptr && kept->ScrollbarY ? ImGui::GetStyle().ScrollbarSize : 0.0f;
  const float least_width =
      side_width(state.own_offer) + 10.0f + side_width(state.partner_offer) + padding + own_scroll_bar;
  ImGui::SetNextWindowSizeConstraints(ImVec2(least_width, 0.0f), ImVec2(FLT_MAX, FLT_MAX));
  bool open = true;
  TradeAction action;
  const bool shown = ui::begin_window(k_trade_window_name, &open, ui::apply_window_lock(ImGuiWindowFlags_None));
  if (shown) {
    const std::optional<std::uint8_t> own = panel(pictures, state.own_offer, TradeSide::Own);
    ImGui::SameLine(0.0f, 10.0f);
    const std::optional<std::uint8_t> partner = panel(pictures, state.partner_offer, TradeSide::Partner);
    if (own) action = TradeAction{TradeActionKind::LookOwn, *own};
    if (partner) action = TradeAction{TradeActionKind::LookPartner, *partner};

    ImGui::Spacing();
    // The row's items share one vertical middle: the wait label is taller than a button.
    const float row_top = ImGui::GetCursorPosY();
    const float row_height = state.accepted ? kWaitHeight : ImGui::GetFrameHeight();
    if (state.accepted) {
      wait_label();
    } else if (accept_button(state.partner_offer.has_value())) {
      state.accepted = true;
      action = TradeAction{TradeActionKind::Accept, 0};
    }
    ImGui::SameLine(0.0f, 10.0f);
    ImGui::SetCursorPosY(row_top + (row_height - ImGui::GetFrameHeight()) * 0.5f);
    if (ImGui::Button("Reject", ImVec2(kButtonWidth, 0.0f))) action = TradeAction{TradeActionKind::Close, 0};
    ui::note_item("Reject");
    if (ImGui::IsItemHovered()) tooltip("Reject offer");
  }
  ImGui::End();
  if (!open) action = TradeAction{TradeActionKind::Close, 0};
  return action;
}

}  // namespace kavra::app
