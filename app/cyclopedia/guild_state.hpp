#pragma once
// The guild window's state: the last guild state the server sent, the texts of its three boxes, the
// member table's selection and order, the action armed for its confirming repeat and the open flag;
// with the toggle that opens and closes the window, the queue through which the confirmable actions
// reach the server, and the setter that takes in a new guild state. Plain types, UI thread only.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "net/guild.hpp"
#include "ui/records.hpp"

namespace kavra::app {

// One request of the guild window; its kind is the alternative's index (0 asks for the guild's
// state).
using GuildAction = net::GuildRequest;

struct GuildWindowState {
  // The "Guild name (3 to 20 letters)" box.
  std::string found_name;
  // The "Character name" box of the invitations.
  std::string invite_name;
  // The message-of-the-day box; it follows the server's message only when that message changes.
  std::string motd_draft;
  // The message of the day of the last guild state taken in (none outside a guild).
  std::optional<std::string> last_motd;
  // That message as the window shows it, in the leader's box and a member's view alike: its line
  // breaks as line feeds and nothing the box would hide (ui::edited_lines_text). The box starts
  // from it and Save compares the box with it.
  std::string motd_shown;
  // The member selected in the member table, by name, so that a new member list cannot leave it
  // pointing at someone else.
  std::optional<std::string> selected_member;
  // The last guild state from the server; none until the first one arrives ("Loading...").
  std::optional<ui::GuildInfo> info;
  // The action the player clicked once; the same action clicked again is sent.
  std::optional<GuildAction> armed;
  // The member table's order; only clicks on its header change it.
  ui::TableSort sort;
  // The member table's rows: indices into the guild's members in the table's order, sorted for
  // `member_rows_sort`. They are sorted again only when a new guild state comes in (which drops
  // `member_rows_sort`) or the order changes, so that an idle frame neither sorts nor allocates.
  std::vector<std::size_t> member_rows;
  std::optional<ui::TableSort> member_rows_sort;
  // A member's view of the message of the day: its rows wrapped at `motd_rows_width`, as many as
  // the view shows. They are made again only when a new guild state comes in (which drops
  // `motd_rows_width`) or the width changes, so that an idle frame neither wraps nor allocates.
  std::vector<std::string> motd_rows;
  std::optional<float> motd_rows_width;
  bool open = false;
};

// Flips the open flag. Opening asks for the guild's information; closing asks for nothing.
std::vector<GuildAction> toggle_guild_window(GuildWindowState& state);

// Confirm by repeating: with nothing armed the action is armed and nothing is sent; an action
// equal to the armed one is appended to `outgoing` and disarms; any other action takes the armed
// one's place.
void queue_guild_action(GuildWindowState& state, GuildAction action, std::vector<GuildAction>& outgoing);

// Equal kinds, and for the kinds that carry a name or text the same bytes, for the invitation
// answers the same guild id; the kinds without a field are equal by kind alone.
bool guild_action_eq(const GuildAction& a, const GuildAction& b);

// Takes in a guild state from the server. Outside a guild the selection and the remembered message
// of the day go. In a guild a selected member who is no longer listed is deselected, and the
// message-of-the-day box is set to the new message as it is shown only when that message changed,
// so that an edit in progress survives an unrelated update. Any armed action is disarmed; `info` is replaced whole,
// and the member table's rows are sorted anew for it.
void apply_guild_info(GuildWindowState& state, ui::GuildInfo info);

}  // namespace kavra::app
