#pragma once
// FIXME: the least of the guild window's state that the frame needs until the guild window exists:
// its open flag. The guild window's code replaces this file, keeping the names GuildWindowState and
// toggle_guild_window.

#include <vector>

#include "net/guild.hpp"

namespace kavra::app {

struct GuildWindowState {
  bool open = false;
};

// Flips the open flag. Opening asks for the guild's information; closing asks for nothing.
inline std::vector<net::GuildRequest> toggle_guild_window(GuildWindowState& state) {
  state.open = !state.open;
  if (!state.open) return {};
  return {net::guild_request::GuildRefresh{}};
}

}  // namespace kavra::app
