#include "app/windows/npc_shop_window.hpp"

#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/frame/list_lifetimes.hpp"
#include "app/windows/modal_dialogs.hpp"
#include "core/log.hpp"
#include "ui/disabled_scope.hpp"
#include "ui/hover_text.hpp"
#include "ui/imgui_renderer.hpp"
#include "ui/insert_room.hpp"
#include "ui/item_rects.hpp"
#include "ui/kept_keys.hpp"
#include "ui/layout_ops.hpp"
#include "ui/range_controls.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_room.hpp"

namespace kavra::app::windows {

namespace {

constexpr float k_default_width = 320.0f;
constexpr float k_max_width = 420.0f;
constexpr float k_log_max_height = 200.0f;
constexpr float k_items_max_height = 220.0f;
constexpr float k_search_width = 320.0f;
constexpr float k_confirm_width = 260.0f;
constexpr std::uint8_t k_confirm_backdrop_alpha = 140;
constexpr std::uint32_t k_icon_cell_argb = 0xFF282828;
const ImVec2 k_icon_cell(30.0f, 28.0f);
constexpr float k_name_width = 126.0f;
constexpr float k_amount_width = 56.0f;
constexpr float k_total_width = 80.0f;
const ImVec2 k_row_button(48.0f, 20.0f);

constexpr std::string_view k_depot_hover_text =
    "VIP: sell straight from your depots in every town. The gold goes to your bank.";

// The item grid's five columns with their cell padding.
constexpr float k_grid_width = 30.0f + k_name_width + k_amount_width + k_total_width + 48.0f + 5 * 10.0f;

// The window is never narrower than its item grid with the grid's scroll bar, within the maximum.
float least_width(const NpcWindow& window) {
  if (!window.shop) return k_default_width;
  const ImGuiStyle& style = ImGui::GetStyle();
  return std::min(k_max_width, k_grid_width + 2.0f * style.WindowPadding.x + style.ScrollbarSize);
}

void label(std::string_view text) {
  // The labels wrap, and the toolkit draws every row of a wrapped text in one call: an item's name
  // from the server in a question or a line is cut to what one call may draw.
  text = ui::drawable_text(text);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ui::note_item(text);
}

void conversation(const NpcWindow& window) {
  const float line = ImGui::GetTextLineHeightWithSpacing();
  const float wanted = std::max(line, line * static_cast<float>(window.lines.size()));
  ImGui::BeginChild("npc_log", ImVec2(0.0f, std::min(wanted, k_log_max_height)));
  const bool at_bottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY();
  ImGui::PushTextWrapPos(0.0f);
  for (const std::string& text : window.lines) label(text);
  ImGui::PopTextWrapPos();
  if (at_bottom) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
}

bool tab(const char* text, bool selected) {
  const bool clicked = ImGui::Selectable(text, selected, 0, ImGui::CalcTextSize(text));
  ui::note_item(fmt::format("tab {}", text));
  return clicked;
}

void tab_row(NpcShop& shop) {
  const ShopMode shown = shown_mode(shop);
  if (tab("Buy", shown == ShopMode::Buy)) shop.mode = ShopMode::Buy;
  ImGui::SameLine();
  if (tab("Sell", shown == ShopMode::Sell)) shop.mode = ShopMode::Sell;
  if (shop.depot) {
    ImGui::SameLine();
    if (tab("Depot", shown == ShopMode::Depot)) shop.mode = ShopMode::Depot;
    if (ImGui::IsItemHovered()) {
      ui::hover_text(k_depot_hover_text);
    }
  }
  ImGui::SameLine();
  label(money_label(shop, shown));
}

void search_row(NpcShop& shop) {
  ImGui::SetNextItemWidth(std::min(k_search_width, ImGui::GetContentRegionAvail().x));
  ImGui::InputTextWithHint("##npc_shop_search", "Search items", &shop.search);
  ui::note_item("npc_shop_search");
  if (shop.search.empty()) return;
  ImGui::SameLine();
  if (ImGui::SmallButton("Clear")) shop.search.clear();
  ui::note_item("Clear");
}

std::optional<ui::IconTexture> offer_icon(const hud::ItemPictures& pictures, const NpcShopItem& item) {
  const bool patterned = ui::is_fluid_item(pictures.patterns, item.item_id);
  const std::uint8_t subtype = patterned ? static_cast<std::uint8_t>(item.subtype & 0x07u) : item.subtype;
  return hud::item_picture(pictures, item.item_id, true, subtype);
}

void icon_cell(const hud::ItemPictures& pictures, const NpcShopItem& item) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + k_icon_cell.x, min.y + k_icon_cell.y);
  ImGui::Dummy(k_icon_cell);
  ImDrawList* painter = ImGui::GetWindowDrawList();
  painter->AddRectFilled(min, max, ui::imgui_color(k_icon_cell_argb), 2.0f);
  if (const std::optional<ui::IconTexture> icon = offer_icon(pictures, item)) {
    painter->AddImage(icon->texture_id, min, max, ImVec2(icon->uv[0], icon->uv[1]), ImVec2(icon->uv[2], icon->uv[3]));
  }
}

void offer_row(const NpcShopContext& context, NpcShop& shop, ShopMode mode, const ShopRow& row, std::size_t index) {
  const NpcShopItem& item = shop.items[row.item];
  ImGui::PushID(static_cast<int>(index));
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  icon_cell(context.pictures, item);

  ImGui::TableNextColumn();
  label(mode == ShopMode::Depot ? fmt::format("{} ({} in depot)", item.name, row.depot_count) : item.name);

  ImGui::TableNextColumn();
  std::uint32_t& amount = row_amount(shop, mode, row);
  const std::uint32_t low = 1;
  const std::uint32_t high = amount_limit(mode, row);
  ImGui::SetNextItemWidth(k_amount_width);
  ui::amount_drag("##amount", amount, low, high, 0.25f);
  ui::note_item(fmt::format("amount {}", index));

  ImGui::TableNextColumn();
  label(fmt::format("{} gold", row_total(row.price, amount)));

  ImGui::TableNextColumn();
  const char* button = mode == ShopMode::Buy ? "Buy" : "Sell";
  if (ImGui::Button(button, k_row_button)) shop.pending = pending_trade(shop, mode, row, amount);
  ui::note_item(fmt::format("row {} {}", index, button));
  ImGui::PopID();
}

void item_grid(const NpcShopContext& context, NpcShop& shop) {
  const ShopMode mode = shown_mode(shop);
  const std::vector<ShopRow> rows = shop_rows(shop, mode);
  const float row_height = k_icon_cell.y + 6.0f;
  float wanted = std::max(row_height, row_height * static_cast<float>(rows.size()));
  // Where the room squeezes the window below the grid's width, the grid scrolls across, and its
  // scrollbar comes under the rows.
  const float least_width = k_grid_width + (wanted > k_items_max_height ? ImGui::GetStyle().ScrollbarSize : 0.0f);
  if (ImGui::GetContentRegionAvail().x < least_width) {
    wanted += ImGui::GetStyle().ScrollbarSize;
    ImGui::SetNextWindowContentSize(ImVec2(k_grid_width, 0.0f));
  }
  ImGui::BeginChild("npc_shop_items", ImVec2(0.0f, std::min(wanted, k_items_max_height)), false,
                    ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::PushStyleVar(ImGuiStyleVar_CellPadding, ImVec2(5.0f, 3.0f));
  if (ImGui::BeginTable("npc_shop_grid", 5, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("icon", ImGuiTableColumnFlags_WidthFixed, k_icon_cell.x);
    ImGui::TableSetupColumn("name", ImGuiTableColumnFlags_WidthFixed, k_name_width);
    ImGui::TableSetupColumn("amount", ImGuiTableColumnFlags_WidthFixed, k_amount_width);
    ImGui::TableSetupColumn("total", ImGuiTableColumnFlags_WidthFixed, k_total_width);
    ImGui::TableSetupColumn("button", ImGuiTableColumnFlags_WidthFixed, k_row_button.x);
    for (std::size_t i = 0; i < rows.size(); ++i) offer_row(context, shop, mode, rows[i], i);
    ImGui::EndTable();
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

void trade_panel(const NpcShopContext& context, NpcShop& shop) {
  ImGui::Separator();
  tab_row(shop);
  search_row(shop);
  item_grid(context, shop);
  ImGui::Separator();
}

void chat_row(NpcShopContext& context, NpcWindow& window) {
  ui::begin_disabled(context.player_dead);
  const float send_width = ImGui::CalcTextSize("Send").x + ImGui::GetStyle().FramePadding.x * 2.0f;
  ImGui::SetNextItemWidth(
      std::max(1.0f, ImGui::GetContentRegionAvail().x - send_width - ImGui::GetStyle().ItemSpacing.x));
  if (window.focus_requested && !context.player_dead) {
    ui::ask_keyboard(ImGui::GetID("##npc_chat"));
    window.focus_requested = false;
  }
  // The line takes no more than the say it is sent as carries: a character that would pass that is
  // refused as it is typed or pasted, so a paste keeps its start.
  ui::InsertRoom room{npc_line_limit(), ImGui::GetID("##npc_chat"), std::nullopt, false};
  const bool entered = ImGui::InputText("##npc_chat", &window.input,
                                        ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackCharFilter,
                                        ui::limit_insertion, &room);
  ui::note_item("npc_chat");
  if (ImGui::IsItemActivated())
    log::info("kavra_app", "npc window {}: the chat line has the keyboard", window.npc_name);
  ImGui::SameLine();
  const bool send = ImGui::Button("Send");
  ui::note_item("Send");
  ui::end_disabled();
  if (!(entered || send) || context.player_dead) return;
  if (std::optional<std::string> text = chat_line_to_send(window.input)) {
    context.chat_queue.push_back(NpcLine{window.npc_name, std::move(*text)});
    window.input.clear();
    window.focus_requested = true;
  }
}

// The confirmation of the pending trade, in front of everything; its answer is carried out at once.
void confirmation(NpcShopContext& context, NpcWindow& window) {
  NpcShop& shop = *window.shop;
  const std::string key = npc_window_key(window.npc_name);
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const std::string backdrop = fmt::format("##shop_confirm_backdrop_{}", key);
  modal_backdrop(backdrop.c_str(), screen->Pos, ImVec2(screen->Pos.x + screen->Size.x, screen->Pos.y + screen->Size.y),
                 k_confirm_backdrop_alpha);
  bool yes = false;
  bool no = false;
  const std::string id = fmt::format("Confirm###shop_confirm_modal_{}", key);
  if (begin_modal_dialog(id.c_str(), k_confirm_width)) {
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + k_confirm_width);
    label(confirmation_question(*shop.pending));
    ImGui::PopTextWrapPos();
    ImGui::Dummy(ImVec2(0.0f, 12.0f));
    yes_no_row(yes, no);
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
  }
  ImGui::End();
  if (yes) {
    const PendingShopTrade trade = std::move(*shop.pending);
    shop.pending.reset();
    confirm_trade(window, trade, context.client);
  } else if (no) {
    shop.pending.reset();
  }
}

// The toolkit fits a window's height to its content only in the window's first frames, so the
// window would keep the height it opened with while the conversation grows and the trade panel
// comes and goes, and the item list, its Buy buttons and the chat row would slide below its bottom
// edge. Its height follows the content of every frame instead, until the player gives it a height
// of their own with the resize grip or an edge; a trade panel that comes or goes fits it again.
// The player's width stays. The window's state storage keeps the height last fitted, or
// k_players_height once the player has sized it.
constexpr float k_players_height = -1.0f;

// Whether the height still follows the content in this frame; called first in the window's body.
bool height_follows_content(const NpcWindow& window) {
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID shop_key = ImGui::GetID("shop_shown");
  const bool shown = window.shop.has_value();
  const bool was_shown = storage.GetBool(shop_key, shown);
  storage.SetBool(shop_key, shown);
  if (was_shown != shown) return true;
  const float fitted = storage.GetFloat(ImGui::GetID("fitted_height"), 0.0f);
  if (fitted == k_players_height) return false;
  // Any other height than the one fitted last frame was given by the player's drag.
  return fitted == 0.0f || std::abs(ImGui::GetCurrentWindow()->SizeFull.y - fitted) < 0.5f;
}

// Called last in the window's body: the next frame's height is what this frame's content takes,
// never more than the screen holds (the toolkit's own fit keeps to the screen), and a window that
// would reach past the screen's bottom edge moves up.
void fit_height_to_content(bool follows) {
  ImGuiStorage& storage = *ImGui::GetStateStorage();
  const ImGuiID fitted_key = ImGui::GetID("fitted_height");
  if (!follows) {
    storage.SetFloat(fitted_key, k_players_height);
    return;
  }
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  // Within the room above the menu bar (the screen outside the game); a taller content scrolls.
  const ImGuiViewport* screen = ImGui::GetMainViewport();
  const ui::Rect room = ui::current_window_room().value_or(
      ui::Rect{screen->Pos.x, screen->Pos.y, screen->Pos.x + screen->Size.x, screen->Pos.y + screen->Size.y});
  const float height = std::min(std::floor(ImGui::CalcWindowNextAutoFitSize(window).y), std::floor(room.height()));
  ImGui::SetWindowSize(ImVec2(window->SizeFull.x, height));
  storage.SetFloat(fitted_key, height);
  if (window->Pos.y + height > room.bottom) {
    ImGui::SetWindowPos(ImVec2(window->Pos.x, std::max(room.top, room.bottom - height)));
  }
}

}  // namespace

bool open_npc_shop_window(NpcShopContext& context, NpcWindow& window) {
  if (!window.open) return false;
  const std::string title = npc_window_title(window.npc_name);
  if (window.focus_requested) {
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(screen->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  ImGui::SetNextWindowSize(ImVec2(k_default_width, 0.0f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(least_width(window), 0.0f), ImVec2(k_max_width, FLT_MAX));
  if (ui::begin_window(title.c_str(), &window.open, ui::apply_window_lock(ImGuiWindowFlags_None))) {
    const bool follows = height_follows_content(window);
    conversation(window);
    if (window.shop) trade_panel(context, *window.shop);
    chat_row(context, window);
    fit_height_to_content(follows);
  }
  ImGui::End();
  if (window.shop && window.shop->pending) confirmation(context, window);
  return window.open;
}

void show_npc_shop_windows(std::vector<NpcWindow>& windows, NpcShopContext& context) {
  retain_shown_npc_shops(windows, [&context](NpcWindow& window) { return open_npc_shop_window(context, window); });
}

}  // namespace kavra::app::windows
