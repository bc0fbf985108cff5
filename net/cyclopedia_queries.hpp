#pragma once
// Small queries the quest and guild windows make of the records the cyclopedia messages deliver.
// They keep no state and run on the main thread.

#include <span>

#include "net/cyclopedia.hpp"
#include "net/guild.hpp"

namespace kavra::net {

// The mission the player is on: walking from the last mission to the first, the first one not yet
// completed. Null when the quest has no missions or all of them are completed. The pointer lives as
// long as the quest's mission list is left unchanged.
const QuestMission* current_mission(const QuestEntry& quest);

// The guild's members in the order the server sent them; empty while the character is in no guild.
std::span<const GuildMember> iter_guild_members(const GuildInfo& info);

}  // namespace kavra::net
