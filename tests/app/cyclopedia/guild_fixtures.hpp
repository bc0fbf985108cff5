#pragma once
// Small guild states for the guild window's tests, and the wire bytes of the requests they expect.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/records.hpp"

namespace kavra::app::guild_fixture {

inline ui::GuildMember member(std::string name, std::uint8_t rank, std::uint16_t level, bool online,
                              std::string vocation = "Knight") {
  std::string title = rank == 3 ? "Leader" : rank == 2 ? "Vice" : "Recruit";
  return ui::GuildMember{std::move(name), rank, std::move(title), level, std::move(vocation), online};
}

// A guild of the given members in which the player holds `own_rank`.
inline ui::InGuild guild(std::uint8_t own_rank, std::vector<ui::GuildMember> members, std::string motd = "",
                         std::vector<std::string> pending = {}) {
  ui::InGuild g;
  g.value = 42;
  g.name = "Oakshield";
  g.message_of_the_day = std::move(motd);
  g.founded = 0;
  g.own_rank = own_rank;
  g.members = std::move(members);
  g.pending_invitations = std::move(pending);
  return g;
}

// Leader Dara, vice-leaders Bryn and ezra, members Cato and arel; Bryn and Cato online.
inline std::vector<ui::GuildMember> five_members() {
  return {member("Cato", 1, 50, true, "Knight"), member("arel", 1, 20, false, "Druid"),
          member("Dara", 3, 80, false, "Sorcerer"), member("Bryn", 2, 50, true, "Paladin"),
          member("ezra", 2, 20, false, "Knight")};
}

inline ui::NotInGuild outside(std::uint64_t bank, std::uint64_t cost,
                              std::vector<ui::GuildInvitation> invitations = {}) {
  return ui::NotInGuild{std::move(invitations), 8, cost, bank};
}

// 0xF9, the kind, then the text behind its 16-bit length.
inline std::vector<std::uint8_t> text_request(std::uint8_t kind, std::string_view text) {
  std::vector<std::uint8_t> out{0xF9, kind, static_cast<std::uint8_t>(text.size()),
                                static_cast<std::uint8_t>(text.size() >> 8)};
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

// 0xF9, the kind, then the 32-bit guild id.
inline std::vector<std::uint8_t> id_request(std::uint8_t kind, std::uint32_t id) {
  return {0xF9,
          kind,
          static_cast<std::uint8_t>(id),
          static_cast<std::uint8_t>(id >> 8),
          static_cast<std::uint8_t>(id >> 16),
          static_cast<std::uint8_t>(id >> 24)};
}

}  // namespace kavra::app::guild_fixture
