// The guild window outside a guild: founding a guild on the left, the invitations on the right.
#include <fmt/format.h>

#include <string>

#include "app/cyclopedia/guild_paint.hpp"
#include "app/cyclopedia/guild_rules.hpp"
#include "app/cyclopedia/guild_window_parts.hpp"
#include "app/hud/hud_texts.hpp"
#include "core/text.hpp"
#include "ui/window_fields.hpp"

namespace kavra::app {

namespace {

namespace gp = guild_paint;
namespace gr = net::guild_request;

constexpr float k_card_height = 52.0f;
// The card's height plus a gap of 8, so cards start at 0, 60, 120 and so on below the first.
constexpr float k_card_step = 60.0f;

// `right` is the x of the divider between the halves; only the name box stretches towards it,
// ending 24 before it.
void founding(GuildBody& body, const ui::NotInGuild& guild, float right) {
  GuildWindowState& state = body.state;
  const float x = body.area.min_x + 24;
  const float ya = body.content_top + 28;
  gp::text_at(x, ya, "FOUND A GUILD", 11, gp::k_grey);
  gp::text_at(x, ya + 26, "You are not in a guild.", 15, gp::k_title);
  gp::text_at(x, ya + 52,
              fmt::format("Needs level {}; costs {} gold from your bank.", guild.required_level,
                          hud::format_thousands(guild.founding_cost)),
              12, gp::k_text);
  // A balance equal to the cost is enough. guild_found_enabled makes the same comparison, so the
  // colour of the balance and the state of the button agree; change both together.
  const bool affordable = guild.bank_balance >= guild.founding_cost;
  gp::text_at(x, ya + 70, fmt::format("Your bank: {} gold.", hud::format_thousands(guild.bank_balance)), 12,
              affordable ? gp::k_grey : gp::k_short);
  ui::boxed_text_field(ui::WidgetRect{x, ya + 98, right - 24, ya + 130}, "guild_found_name", state.found_name,
                       "Guild name (3 to 20 letters)", ui::kNameFieldBytes);
  if (gp::button(ui::WidgetRect{x, ya + 142, x + 160, ya + 174}, "guild_found", "Found guild",
                 gp::ButtonStyle::Selected, guild_found_enabled(state.found_name, guild), ui::kTabFontLarge)) {
    // Sends the trimmed name, the form whose length guild_found_enabled measured. The typed name
    // stays in the box.
    body.outgoing.emplace_back(gr::FoundGuild{std::string(core::trim(state.found_name))});
  }
  gp::text_at(x, ya + 194, "The founder leads the guild: invites, ranks and the message of the day.", 11, gp::k_dim);
}

// The buttons are centred on the card's height: for a card at top 100, cy is 126 and they run from
// 113 to 139. The name's room ends 8 before "Join", which itself ends 4 before "Decline".
void invitation_card(GuildBody& body, const ui::GuildInvitation& invitation, float left, float top) {
  const float x1 = body.area.max_x;
  const ui::WidgetRect card{left + 12, top, x1 - 12, top + k_card_height};
  gp::fill(card, gp::k_card, 5);
  gp::outline(card, gp::k_rule, 5);
  // The guild's name stops short of the buttons.
  gp::text_in(ui::WidgetRect{left + 24, top + 6, x1 - 188, top + 26}, ui::kLeftCentre, invitation.guild_name, 14,
              gp::k_gold);
  gp::text_at(left + 24, top + 36, guild_member_count_text(invitation.member_count), 11, gp::k_grey);
  const float cy = top + k_card_height / 2;
  // The ids come from the guild's id and not from the card's place, so a button keeps its identity
  // when an earlier invitation disappears. The note carries the id too, since the labels are the
  // same on each card.
  if (gp::button(ui::WidgetRect{x1 - 180, cy - 13, x1 - 100, cy + 13},
                 ui::WidgetId("guild_accept", invitation.guild_id), "Join", gp::ButtonStyle::Selected, true,
                 ui::kTabFontNormal, fmt::format("Join {}", invitation.guild_id))) {
    // Only queues the request: the card stays until the list of invitations itself changes.
    body.outgoing.emplace_back(gr::AcceptInvitation{invitation.guild_id});
  }
  if (gp::button(ui::WidgetRect{x1 - 96, cy - 13, x1 - 22, cy + 13}, ui::WidgetId("guild_decline", invitation.guild_id),
                 "Decline", gp::ButtonStyle::Plain, true, ui::kTabFontNormal,
                 fmt::format("Decline {}", invitation.guild_id))) {
    body.outgoing.emplace_back(gr::DeclineInvitation{invitation.guild_id});
  }
}

void invitations(GuildBody& body, const ui::NotInGuild& guild, float left) {
  const float ya = body.content_top + 28;
  gp::text_at(left + 20, ya, "INVITATIONS", 11, gp::k_grey);
  const float yi = ya + 20;
  // The early return leaves the two hint lines in the place where the first card would start.
  if (guild.invitations.empty()) {
    gp::text_at(left + 20, yi + 10, "No invitations.", 13, gp::k_dim);
    gp::text_at(left + 20, yi + 30, "A guild leader can invite you by name.", 11, gp::k_dim);
    return;
  }
  float top = yi;
  for (const ui::GuildInvitation& invitation : guild.invitations) {
    invitation_card(body, invitation, left, top);
    top += k_card_step;
  }
}

}  // namespace

// The pane is filled first because both halves are painted over it; its half-pixel inset keeps it
// off the divider and the outer edge. For an area from 100 to 900 the divider is at 500, the name
// box ends at 476 and the cards run from 512 to 888.
void draw_guild_outside(GuildBody& body, const ui::NotInGuild& guild) {
  const ui::WidgetRect& a = body.area;
  const float xm = (a.min_x + a.max_x) / 2;
  const float yc = body.content_top;
  gp::fill(ui::WidgetRect{xm + 0.5f, yc, a.max_x - 0.5f, a.max_y}, gp::k_pane, 6, ImDrawFlags_RoundCornersBottomRight);
  gp::line(ImVec2(xm, yc), ImVec2(xm, a.max_y), gp::k_pane_line);
  founding(body, guild, xm);
  invitations(body, guild, xm);
}

}  // namespace kavra::app
