/*
 * Draws the guild window for one frame and collects the requests its clicks make.
 * show_guild_window sets up the toolkit window and calls draw_guild_window, which draws the title
 * row and then picks the body from `state.info`: a loading text, the view outside a guild or the
 * view inside one. Those views receive the state and the outgoing list by reference through
 * GuildBody, so their clicks reach the list that show_guild_window returns.
 */
#include "app/cyclopedia/guild_window.hpp"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/cyclopedia/guild_paint.hpp"
#include "app/cyclopedia/guild_window_parts.hpp"
#include "net/cyclopedia_queries.hpp"
#include "ui/layout_ops.hpp"
#include "ui/scroll_body.hpp"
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
bool title_bar(const GuildWindowState& state, const ui::WidgetRect& bar, const ItemIconLookup& icons) {
  std::optional<ui::TitleIcon> icon;
  // No lookup, or a lookup without a picture, leaves `icon` empty.
  if (icons) {
    if (const std::optional<ui::IconTexture> picture = icons(k_guild_icon_item))
      icon = ui::TitleIcon{*picture, "Guild"};
  }
  // Null both before the first server state and outside a guild, so the two cases share the
  // subtitle and show no counts.
  const ui::InGuild* guild = state.info ? std::get_if<ui::InGuild>(&*state.info) : nullptr;
  const std::string_view subtitle = guild != nullptr ? std::string_view(guild->name) : "Found a guild or join one";
  std::string members;
  std::string online;
  if (guild != nullptr) {
    const std::span<const ui::GuildMember> listed = net::iter_guild_members(*state.info);
    members = fmt::format("{}", listed.size());
    online = fmt::format("{}", std::ranges::count_if(listed, [](const ui::GuildMember& m) { return m.online; }));
  }
  const std::array<ui::TitleValue, 2> counts{{{"Members:", members}, {"Online:", online}}};
  const std::span<const ui::TitleValue> values =
      guild != nullptr ? std::span(counts) : std::span<const ui::TitleValue>();
  return ui::window_title_bar(bar, "guild", "Guild", subtitle, icon, values).close_clicked;
}

}  // namespace

void draw_guild_window(GuildWindowState& state, std::vector<GuildAction>& outgoing, const ItemIconLookup& icons,
                       bool& close) {
  // The title row keeps the window's own width, so that it stays whole where the room squeezes the
  // window; the body under it keeps its least layout and scrolls.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const ui::WidgetRect bar{origin.x, origin.y, origin.x + ImGui::GetContentRegionAvail().x, origin.y + k_title_height};
  if (title_bar(state, bar, icons)) close = true;

  // The body starts right under the bar, wherever drawing the title left the cursor.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, bar.max_y));
  // The least body is 680 × 402: the window's least height of 440 less the 38 of the title row.
  const ui::ScrollBody scroll("guild_body", ImVec2(k_min_width, k_min_height - k_title_height));
  const ui::WidgetRect area = scroll.area();
  GuildBody body{state, outgoing, area, area.min_y};
  if (!state.info) {
    gp::text_in(area, ui::kCentre, "Loading...", 13, gp::k_dim);
  } else if (const auto* outside = std::get_if<ui::NotInGuild>(&*state.info)) {
    draw_guild_outside(body, *outside);
  } else {
    draw_guild_inside(body, std::get<ui::InGuild>(*state.info));
  }
}

std::vector<GuildAction> show_guild_window(GuildWindowState& state, const ItemIconLookup& icons) {
  std::vector<GuildAction> outgoing;
  if (!state.open) return outgoing;
  const ImGuiIO& io = ImGui::GetIO();
  // The first-use condition lets a size or position the player chose stand on later frames; the
  // constraints below apply on every frame.
  ImGui::SetNextWindowSize(ImVec2(k_width, k_height), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSizeConstraints(ImVec2(k_min_width, k_min_height), ImVec2(FLT_MAX, FLT_MAX));
  // The pivot puts the window's middle at this point: on a 1920 × 1080 display the point is (960,
  // 540), which puts the corner of an 820 × 540 window at (550, 270).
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
  // The toolkit took these three values when the window began; popping them now keeps the zero
  // padding and the rounding from windows opened by the body. The two colours stay pushed until
  // the window has ended.
  ImGui::PopStyleVar(3);
  bool close = false;
  if (shown) {
    draw_guild_window(state, outgoing, icons, close);
  }
  // End must match the begin call even when the window is not shown.
  ImGui::End();
  ImGui::PopStyleColor(2);
  // Closing waits until the frame is complete, so requests made in the same frame are still
  // returned.
  if (close) state.open = false;
  return outgoing;
}

}  // namespace kavra::app
