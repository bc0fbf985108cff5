#include "app/commerce/market_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <array>
#include <cmath>
#include <string>

#include "app/commerce/market_paint.hpp"
#include "app/commerce/market_tabs.hpp"
#include "app/hud/hud_texts.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/item_rects.hpp"
#include "ui/layout_ops.hpp"
#include "ui/scroll_body.hpp"
#include "ui/window_chrome.hpp"
#include "ui/window_room.hpp"

namespace kavra::app {

namespace {

namespace mp = market_paint;
using ui::WidgetRect;

constexpr float k_width = 980.0f;
constexpr float k_height = 660.0f;
constexpr float k_title_height = 38.0f;
constexpr std::uint16_t k_market_icon_item = 5002;
constexpr double k_notice_seconds = 3.2;

// The title bar with the balances, across the window's own width; true when its close button was
// pressed.
bool title_row(MarketBody& body, const WidgetRect& bar) {
  const MarketState& state = body.state;
  std::optional<ui::TitleIcon> icon;
  if (body.icons) {
    if (const std::optional<ui::IconTexture> picture = body.icons(k_market_icon_item)) {
      icon = ui::TitleIcon{*picture, "Market"};
    }
  }
  const std::string subtitle =
      state.data.depot_town.empty() ? std::string() : fmt::format("{} depot", state.data.depot_town);
  const std::string coins = hud::format_thousands(state.data.coin_balance);
  const std::string bank = fmt::format("{} gp", hud::format_thousands(state.data.bank_balance));
  const std::array<ui::TitleValue, 2> balances{{{"Pelmora Coins:", coins}, {"Your bank balance:", bank}}};
  return ui::window_title_bar(bar, "market", "Market", subtitle, icon, balances).close_clicked;
}

void tab_row(MarketBody& body) {
  MarketState& state = body.state;
  const WidgetRect& a = body.area;
  const std::string mine_count = fmt::format("({})", state.data.offers.size());
  const std::array<ui::TabSpec, 3> tabs{ui::TabSpec{"Buy", ""}, ui::TabSpec{"Sell", ""},
                                        ui::TabSpec{"My offers ", mine_count}};
  const WidgetRect strip{a.min_x, a.min_y + 38, a.max_x, a.min_y + 74};
  if (const std::optional<std::size_t> clicked =
          ui::tab_strip(strip, "market", tabs, static_cast<std::size_t>(state.tab))) {
    state.tab = static_cast<MarketTab>(*clicked);
  }
  const WidgetRect refresh{a.max_x - 82, a.min_y + 45, a.max_x - 12, a.min_y + 67};
  if (mp::button(refresh, "market_refresh", "Refresh", "Refresh", false, true, ui::kTabFontNormal)) {
    body.actions.emplace_back(net::market_request::Refresh{});
  }
}

// The notice over the foot of the window as shown (`shown`, in screen coordinates) for 3.2 seconds
// from the first frame that shows it.
void notice(MarketState& state, const WidgetRect& shown, double now) {
  if (!state.status) return;
  if (std::isnan(state.status->shown_at)) state.status->shown_at = now;
  if (now - state.status->shown_at > k_notice_seconds) {
    state.status.reset();
    return;
  }
  const WidgetRect& a = shown;
  const std::string& text = state.status->text;
  const float width = ui::text_width(text, 12) + 32;
  const float height = 12 + 16;
  const float cx = (a.min_x + a.max_x) / 2;
  const WidgetRect box{cx - width / 2, a.max_y - 16 - height, cx + width / 2, a.max_y - 16};
  // The body and the tabs' lists are child windows, which the toolkit draws after the window's own
  // list: the notice gets a child window of its own, begun after them, so it lies above their rows. It takes
  // no input, so the rows under it keep their hover and clicks.
  constexpr float k_margin = 2.0f;
  ImGui::SetCursorScreenPos(ImVec2(box.min_x - k_margin, box.min_y - k_margin));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("market_notice", ImVec2(width + 2 * k_margin, height + 2 * k_margin), false,
                    ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoDecoration |
                        ImGuiWindowFlags_NoSavedSettings);
  ImGui::PopStyleVar();
  ImDrawList& painter = *ImGui::GetWindowDrawList();
  mp::fill(painter, box, 0xff2d3a28, 6.0f);
  painter.AddRect(ImVec2(box.min_x, box.min_y), ImVec2(box.max_x, box.max_y), ui::imgui_color(0xff4f6b47), 6.0f);
  mp::text_at(painter, ImVec2(cx, (box.min_y + box.max_y) / 2), ui::kCentre, text, 12, 0xffffffff);
  ImGui::EndChild();
}

// The content: the title row across the window, the tabs under it in a body that keeps the least
// layout and scrolls where the room squeezes the window; true when the close button was pressed.
bool market_window_body(MarketBody& body, double now) {
  const mp::ScopedMarketStyle style;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::GetContentRegionAvail();
  const WidgetRect shown{origin.x, origin.y, origin.x + size.x, origin.y + size.y};
  const bool close = title_row(body, WidgetRect{shown.min_x, shown.min_y, shown.max_x, shown.min_y + k_title_height});
  ImGui::SetCursorScreenPos(ImVec2(shown.min_x, shown.min_y + k_title_height));
  {
    const ui::ScrollBody scrolled("market_body", ImVec2(k_width, k_height - k_title_height));
    // The pieces measure from the window's top left corner, the title row above the body.
    const WidgetRect area = scrolled.area();
    body.area = WidgetRect{area.min_x, area.min_y - k_title_height, area.max_x, area.max_y};
    tab_row(body);
    switch (body.state.tab) {
      case MarketTab::Buy:
        market_buy_tab(body);
        break;
      case MarketTab::Sell:
        market_sell_tab(body);
        break;
      case MarketTab::MyOffers:
        market_mine_tab(body);
        break;
    }
  }
  notice(body.state, shown, now);
  return close;
}

}  // namespace

std::vector<MarketAction> show_market_window(MarketState& state, const ItemIconLookup& icons, double now,
                                             windows::ModalStanding confirm_standing) {
  std::vector<MarketAction> actions;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowSize(ImVec2(k_width, k_height), ImGuiCond_Always);
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_width, k_height), ImVec2(k_width, k_height));
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2 - k_width / 2, io.DisplaySize.y / 2 - k_height / 2),
                          ImGuiCond_FirstUseEver);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::imgui_color(0xff1c1c1c));
  ImGui::PushStyleColor(ImGuiCol_Border, ui::imgui_color(0xff4a4a4a));
  const bool shown = ui::begin_window(
      "Market###market_window", nullptr,
      ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize |
                            ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse));
  ImGui::PopStyleVar(3);
  bool close = false;
  if (shown) {
    MarketBody body{state, icons, actions, WidgetRect{}};
    close = market_window_body(body, now);
  }
  ImGui::End();
  ImGui::PopStyleColor(2);
  if (std::optional<MarketAction> buy = market_buy_confirmation(state, confirm_standing))
    actions.push_back(std::move(*buy));
  if (close) actions.emplace_back(net::market_request::Close{});
  return actions;
}

ItemIconLookup item_sprite_lookup(const ui::ItemSpriteIndex& sprites) {
  return [&sprites](std::uint16_t item_id) -> std::optional<ui::IconTexture> {
    const auto found = sprites.find(item_id);
    if (found == sprites.end()) return std::nullopt;
    return found->second;
  };
}

}  // namespace kavra::app
