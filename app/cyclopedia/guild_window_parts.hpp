#pragma once
// The parts of the guild window's body, each drawn into the rectangle the body gives it. Internal
// to the guild window's files.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/cyclopedia/guild_state.hpp"
#include "ui/widgets.hpp"

namespace kavra::app {

// What every part works on: the state, the requests of this frame, the body's rectangle under the
// title bar (at least the window's least layout, scrolled where the room squeezes the window) and the
// top of its content area.
struct GuildBody {
  GuildWindowState& state;
  std::vector<GuildAction>& outgoing;
  ui::WidgetRect area;
  float content_top = 0.0f;
};

// Outside a guild: founding on the left, the invitations on the right.
void draw_guild_outside(GuildBody& body, const ui::NotInGuild& guild);

// Inside a guild: the header and message of the day, the member table and the member panel.
void draw_guild_inside(GuildBody& body, const ui::InGuild& guild);

// The member table: its header over `header` (clicks change the order) and the rows, sorted again
// when the members or the order changed, in a scroll area over `rows` (a click selects).
void draw_guild_member_table(GuildWindowState& state, const ui::InGuild& guild, const ui::WidgetRect& header,
                             const ui::WidgetRect& rows);

// The rows of the member table in the current scroll area, the members in the order of `rows`
// (indices into `members`), each as wide as the area and 28 high; a click on a row selects its member.
void draw_guild_member_list(std::span<const ui::GuildMember> members, std::span<const std::size_t> rows,
                            std::optional<std::string>& selected);

}  // namespace kavra::app
