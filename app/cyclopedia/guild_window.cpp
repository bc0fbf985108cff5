#include "app/cyclopedia/guild_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <span>
#include <string>
#include <variant>

#include "app/cyclopedia/guild_paint.hpp"
#include "app/cyclopedia/guild_window_parts.hpp"
#include "net/cyclopedia_queries.hpp"
#include "ui/layout_ops.hpp"
#include "ui/window_chrome.hpp"
#include "ui/window_room.hpp"
#include "ui/window_shadow.hpp"

namespace kavra::app {

namespace {

namespace gp = guild_paint;

constexpr float k_width = 820.0f;
constexpr float k_height = 540.0f;
constexpr float k_min_width = 680.0f;
constexpr float k_min_height = 440.0f;
constexpr float k_title_height = 38.0f;
constexpr std::uint16_t k_guild_icon_item = 5204;

// The title bar; inside a guild it also counts the members and those online. True when its close
// button was clicked.
bool title_bar(const GuildWindowState& state, const ui::WidgetRect& area, const ItemIconLookup& icons) {
  const ui::WidgetRect bar{area.min_x, area.min_y, area.max_x, area.min_y + k_title_height};
  std::optional<ui::TitleIcon> icon;
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(k_guild_icon_item))
      icon = ui::TitleIcon{*picture, "Guild"};
  }
  const ui::InGuild* guild = state.info ? std::get_if<ui::InGuild>(&*state.info) : nullptr;
  const std::string_view subtitle = guild != nullptr ? std::string_view(guild->name) : "Found a guild or join one";
  const ui::TitleBarResult result = ui::window_title_bar(bar, "guild", "Guild", subtitle, icon);
  if (guild != nullptr) {
    const std::span<const ui::GuildMember> members = net::iter_guild_members(*state.info);
    const auto online = std::ranges::count_if(members, [](const ui::GuildMember& m) { return m.online; });
    const float cy = (bar.min_y + bar.max_y) / 2;
    float right = result.content_right;
    const auto next = [&](std::string_view text, ImU32 colour, float gap) {
      right -= gp::text_at(ImVec2(right, cy), ui::kRightCentre, text, 12, colour) + gap;
    };
    next(fmt::format("{}", online), gp::k_gold, 4);
    next("Online:", gp::k_grey, 16);
    next(fmt::format("{}", members.size()), gp::k_gold, 4);
    next("Members:", gp::k_grey, 0);
  }
  return result.close_clicked;
}

}  // namespace

void draw_guild_window(GuildWindowState& state, std::vector<GuildAction>& outgoing, const ItemIconLookup& icons,
                       bool& close) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ImVec2 avail = ImGui::GetContentRegionAvail();
  // The window's own area: its least size keeps a grip from making it smaller, and only the room
  // above the menu bar squeezes it below that, where laying out beyond the window would hide its end.
  const ui::WidgetRect area{origin.x, origin.y, origin.x + avail.x, origin.y + avail.y};
  if (title_bar(state, area, icons)) close = true;

  GuildBody body{state, outgoing, area, area.min_y + k_title_height};
  if (!state.info) {
    gp::text_in(ui::WidgetRect{area.min_x, body.content_top, area.max_x, area.max_y}, ui::kCentre, "Loading...", 13,
                gp::k_dim);
  } else if (const auto* outside = std::get_if<ui::NotInGuild>(&*state.info)) {
    draw_guild_outside(body, *outside);
  } else {
    draw_guild_inside(body, std::get<ui::InGuild>(*state.info));
  }

  // The body as one item of the window's layout, so that the window's content is its size.
  ImGui::SetCursorScreenPos(origin);
  ImGui::Dummy(ImVec2(area.max_x - area.min_x, area.max_y - area.min_y));
}

std::vector<GuildAction> show_guild_window(GuildWindowState& state, const ItemIconLookup& icons) {
  std::vector<GuildAction> outgoing;
  if (!state.open) return outgoing;
  const ImGuiIO& io = ImGui::GetIO();
  ImGui::SetNextWindowSize(ImVec2(k_width, k_height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_min_width, k_min_height), ImVec2(FLT_MAX, FLT_MAX));
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_FirstUseEver,
                          ImVec2(0.5f, 0.5f));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 6.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 1.0f);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, gp::k_window);
  ImGui::PushStyleColor(ImGuiCol_Border, gp::k_window_outline);
  const bool shown =
      ui::begin_window(k_guild_window_name, nullptr,
                       ui::apply_window_lock(ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                             ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse));
  ImGui::PopStyleVar(3);
  bool close = false;
  if (shown) {
    draw_guild_window(state, outgoing, icons, close);
    ui::paint_resize_grip();
  }
  ImGui::End();
  ImGui::PopStyleColor(2);
  if (close) state.open = false;
  return outgoing;
}

}  // namespace kavra::app
