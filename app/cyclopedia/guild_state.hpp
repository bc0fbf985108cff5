#pragma once
// The guild window's state as far as the frame needs it: its open flag and the action armed for
// its confirming repeat, with the toggle that opens and closes the window and the queue through
// which the window's actions reach the server. The guild window's own code adds the rest.

#include <optional>
#include <vector>

#include "net/guild.hpp"

namespace kavra::app {

// One request of the guild window; its kind is the alternative's index (0 asks for the guild's
// state).
using GuildAction = net::GuildRequest;

struct GuildWindowState {
  bool open = false;
  // The action the player clicked once; the same action clicked again is sent.
  std::optional<GuildAction> armed;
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

}  // namespace kavra::app
