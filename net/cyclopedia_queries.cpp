/*
 * Both functions return views into the record passed in, so that record must outlive the result.
 */
#include "net/cyclopedia_queries.hpp"

#include <variant>

namespace kavra::net {

const QuestMission* current_mission(const QuestEntry& quest) {
  // With missions done, open, open, this returns the third, not the second.
  for (auto it = quest.missions.rbegin(); it != quest.missions.rend(); ++it) {
    if (!it->completed) return &*it;
  }
  return nullptr;
}

std::span<const GuildMember> iter_guild_members(const GuildInfo& info) {
  if (const auto* guild = std::get_if<InGuild>(&info)) return guild->members;
  return {};
}

}  // namespace kavra::net
