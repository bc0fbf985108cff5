// The guild window inside a guild: the guild's name and the player's standing, the message of the
// day, the member table, and the member panel on the right with the management buttons, the
// invitations and the leave or disband button.
#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <variant>

#include "app/cyclopedia/guild_paint.hpp"
#include "app/cyclopedia/guild_rules.hpp"
#include "app/cyclopedia/guild_window_parts.hpp"
#include "app/cyclopedia/wrapped_text.hpp"
#include "core/text.hpp"
#include "net/encode.hpp"
#include "ui/short_text.hpp"
#include "ui/shown_text.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace gp = guild_paint;
namespace gr = net::guild_request;

constexpr float k_panel_width = 260.0f;
// The message of the day's band: its height for one line, the text's size (and so the height of
// each further line), and the most lines it shows.
constexpr float k_motd_band = 30.0f;
constexpr float k_motd_size = 13.0f;
constexpr std::size_t k_motd_rows = 4;

bool is_armed(const GuildWindowState& state, const GuildAction& action) {
  return state.armed && guild_action_eq(*state.armed, action);
}

// The armed action is an `Action` for the member `name`; asked without making one, so that a frame
// with a member selected copies no name.
template <class Action>
bool is_armed_for(const GuildWindowState& state, std::string_view name) {
  const Action* armed = state.armed ? std::get_if<Action>(&*state.armed) : nullptr;
  return armed != nullptr && armed->member_name == name;
}

// A member's view of the message of the day: its drawn form wrapped at `width`, each of its line
// breaks starting a row, at most k_motd_rows rows; when the message has more, the last row shown ends
// in an ellipsis. The rows are those of the drawn form, so that accents stay on their letters and a
// letter with separate accents takes the room of its precomposed one.
std::vector<std::string> motd_rows(std::string_view motd, float width) {
  const std::string wrapped = wrapped_lines(ui::drawable_text(motd), width, k_motd_size);
  std::vector<std::string> rows;
  std::string_view rest = wrapped;
  while (rows.size() < k_motd_rows) {
    const std::size_t feed = rest.find('\n');
    rows.emplace_back(rest.substr(0, feed));
    if (feed == std::string_view::npos) return rows;
    rest.remove_prefix(feed + 1);
  }
  rows.back() += "\u2026";
  return rows;
}

// The message of the day in its band, which starts at yc + 64 and is 30 high for a message of one
// line; each further line, up to k_motd_rows, makes it one row of the text longer, and everything
// under it moves down by as much. Returns the band's height.
float message_of_the_day(GuildBody& body, const ui::InGuild& guild, float xp) {
  GuildWindowState& state = body.state;
  const float x0 = body.area.min_x;
  const float top = body.content_top + 64;
  if (!guild_rank_manages(guild.own_rank)) {
    // The lines the leader's box shows.
    const std::string& motd = state.motd_shown;
    if (motd.empty()) {
      gp::text_in(ui::WidgetRect{x0 + 18, top, xp - 18, top + k_motd_band}, ui::kLeftCentre, "No message of the day.",
                  k_motd_size, gp::k_dim);
      return k_motd_band;
    }
    const float width = (xp - 18) - (x0 + 18);
    if (state.motd_rows_width != width) {
      state.motd_rows = motd_rows(motd, width);
      state.motd_rows_width = width;
    }
    const float band = k_motd_band + static_cast<float>(state.motd_rows.size() - 1) * k_motd_size;
    float y = top + (k_motd_band - k_motd_size) / 2;
    for (const std::string& row : state.motd_rows) {
      gp::text_in(ui::WidgetRect{x0 + 18, y, xp - 18, y + k_motd_size}, ui::kLeftCentre, row, k_motd_size, gp::k_gold);
      y += k_motd_size;
    }
    return band;
  }
  // The box shows every line of the message it edits, as many rows as the band has. It takes the
  // server's message whole, however long; the player adds no more than Save's request carries.
  const float band = ui::boxed_lines_height(state.motd_draft, k_motd_rows, k_motd_band);
  ui::boxed_lines_field(ui::WidgetRect{x0 + 18, top, xp - 102, top + band}, "guild_motd_text", state.motd_draft,
                        "Message of the day (shown in the guild channel)", net::guild_motd_text_budget());
  if (gp::button(ui::WidgetRect{xp - 94, top + 2, xp - 26, top + 28}, "guild_motd", "Save", gp::ButtonStyle::Selected,
                 guild_motd_save_enabled(state.motd_draft, state.motd_shown), ui::kTabFontNormal)) {
    body.outgoing.emplace_back(gr::SetMessageOfTheDay{std::string(core::trim(state.motd_draft))});
  }
  return band;
}

// The selected member's name and the four management buttons; returns the running y after them.
float member_buttons(GuildBody& body, const ui::InGuild& guild, const ui::GuildMember& member, float xr, float w,
                     float y) {
  GuildWindowState& state = body.state;
  const float half = (w - 8) / 2;
  gp::text_in(ui::WidgetRect{xr, y, xr + w, y + 16}, ui::kLeftCentre, member.name, 14, gp::k_title);
  y += 26;
  const GuildMemberRights rights = guild_member_rights(guild.own_rank, member.rank);
  const ui::WidgetRect left{xr, y, xr + half, y + 26};
  const ui::WidgetRect right{xr + w - half, y, xr + w, y + 26};
  if (gp::button(left, "guild_promote", "Promote", gp::ButtonStyle::Plain, rights.promote, ui::kTabFontNormal)) {
    body.outgoing.emplace_back(gr::PromoteMember{member.name});
  }
  if (gp::button(right, "guild_demote", "Demote", gp::ButtonStyle::Plain, rights.demote, ui::kTabFontNormal)) {
    body.outgoing.emplace_back(gr::DemoteMember{member.name});
  }
  y += 32;
  const ui::WidgetRect lower_left{xr, y, xr + half, y + 26};
  const ui::WidgetRect lower_right{xr + w - half, y, xr + w, y + 26};
  if (gp::button(lower_left, "guild_pass",
                 is_armed_for<gr::PassLeadership>(state, member.name) ? "Confirm?" : "Make leader",
                 gp::ButtonStyle::Plain, rights.make_leader, ui::kTabFontNormal)) {
    queue_guild_action(state, gr::PassLeadership{member.name}, body.outgoing);
  }
  if (gp::button(lower_right, "guild_kick", is_armed_for<gr::KickMember>(state, member.name) ? "Confirm?" : "Kick",
                 gp::ButtonStyle::Plain, rights.kick, ui::kTabFontNormal)) {
    queue_guild_action(state, gr::KickMember{member.name}, body.outgoing);
  }
  return y + 34;
}

// The invitation box and the pending invitations from the running y.
void invitations(GuildBody& body, const ui::InGuild& guild, float xr, float w, float y) {
  GuildWindowState& state = body.state;
  const float x1 = body.area.max_x;
  const bool manages = guild_rank_manages(guild.own_rank);
  gp::text_at(xr, y, "INVITE", 11, gp::k_grey);
  y += 14;
  if (!manages) {
    gp::text_at(xr, y + 8, "Only the leader and vice-leaders invite.", 11, gp::k_dim);
    y += 26;
  } else {
    ui::boxed_text_field(ui::WidgetRect{xr, y, xr + w - 76, y + 28}, "guild_invite_name", state.invite_name,
                         "Character name", ui::kNameFieldBytes);
    if (gp::button(ui::WidgetRect{xr + w - 70, y + 1, xr + w, y + 27}, "guild_invite", "Invite",
                   gp::ButtonStyle::Selected, guild_invite_enabled(state.invite_name), ui::kTabFontNormal)) {
      body.outgoing.emplace_back(gr::InvitePlayer{std::string(core::trim(state.invite_name))});
      state.invite_name.clear();
    }
    y += 38;
  }

  const std::vector<std::string>& pending = guild.pending_invitations;
  if (pending.empty()) {
    gp::text_at(xr, y + 6, "No pending invitations.", 11, gp::k_dim);
    return;
  }
  const std::size_t shown = std::min(pending.size(), k_guild_pending_shown);
  for (std::size_t i = 0; i < shown; ++i) {
    // A long name stops short of its "Revoke" button.
    const float name_right = manages ? x1 - 84 : xr + w;
    gp::text_in(ui::WidgetRect{xr, y, name_right, y + 20}, ui::kLeftCentre, pending[i], 12, gp::k_text);
    // The button's id comes from its row: a character's name is the server's text.
    if (manages && gp::button(ui::WidgetRect{x1 - 80, y, x1 - 16, y + 20}, ui::WidgetId("guild_revoke", i), "Revoke",
                              gp::ButtonStyle::Plain, true, ui::kTabFontSmall,
                              ui::ShortText<128>("Revoke {}", pending[i]).view())) {
      body.outgoing.emplace_back(gr::RevokeInvitation{pending[i]});
    }
    y += 24;
  }
  if (pending.size() > shown) {
    gp::text_at(xr, y + 6, fmt::format("and {} more", pending.size() - shown), 11, gp::k_dim);
  }
}

void member_panel(GuildBody& body, const ui::InGuild& guild, float xp) {
  GuildWindowState& state = body.state;
  const float x1 = body.area.max_x;
  const float y1 = body.area.max_y;
  const float xr = xp + 16;
  const float w = (x1 - 16) - xr;
  float y = body.content_top + 22;

  gp::text_at(xr, y, "MEMBER", 11, gp::k_grey);
  y += 16;
  const auto selected = std::ranges::find_if(guild.members, [&](const ui::GuildMember& member) {
    return state.selected_member && member.name == *state.selected_member;
  });
  if (selected != guild.members.end()) {
    y = member_buttons(body, guild, *selected, xr, w, y);
  } else {
    gp::text_at(xr, y + 8, "Select a member in the list.", 12, gp::k_dim);
    y += 30;
  }
  gp::line(ImVec2(xp + 12, y), ImVec2(x1 - 12, y), gp::k_rule);
  y += 18;
  invitations(body, guild, xr, w, y);

  const GuildLeaveButton leave = guild_leave_button(guild.own_rank);
  const std::string_view label = is_armed(state, leave.action) ? "Click again to confirm" : leave.label;
  if (gp::button(ui::WidgetRect{xr, y1 - 46, xr + w, y1 - 16}, "guild_leave", label, gp::ButtonStyle::Plain, true,
                 ui::kTabFontNormal)) {
    queue_guild_action(state, leave.action, body.outgoing);
  }
  if (guild.own_rank == ui::kGuildRankLeader) {
    gp::text_at(xr, y1 - 58, "To leave, make someone else leader first.", 11, gp::k_dim);
  }
}

}  // namespace

void draw_guild_inside(GuildBody& body, const ui::InGuild& guild) {
  const ui::WidgetRect& a = body.area;
  const float x0 = a.min_x;
  const float xp = a.max_x - k_panel_width;
  const float yc = body.content_top;
  gp::fill(ui::WidgetRect{xp + 0.5f, yc, a.max_x - 0.5f, a.max_y}, gp::k_pane, 6, ImDrawFlags_RoundCornersBottomRight);
  gp::line(ImVec2(xp, yc), ImVec2(xp, a.max_y), gp::k_pane_line);

  gp::text_at(x0 + 18, yc + 24, guild.name, 18, gp::k_title);
  gp::text_at(x0 + 18, yc + 46, guild_standing_line(guild).view(), 12, gp::k_grey);
  // A message of several lines moves the member table down.
  const float below = yc + (message_of_the_day(body, guild, xp) - k_motd_band);

  gp::line(ImVec2(x0, below + 108), ImVec2(xp, below + 108), gp::k_pane_line);
  draw_guild_member_table(body.state, guild, ui::WidgetRect{x0, below + 108, xp, below + 134},
                          ui::WidgetRect{x0, below + 135, xp, a.max_y - 2});
  member_panel(body, guild, xp);
}

}  // namespace kavra::app
