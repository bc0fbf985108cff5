#pragma once
// Readers of the cyclopedia's server messages: the bestiary list (0xE1), kill tasks (0xE2), a kill
// update (0xE3), the house list of a town (0xE8), a bestiary page (0xEB), the title list (0xEC) and
// the quest log (0xED).
//
// Each reader takes the message reader positioned just after the opcode byte and returns the
// finished event, or nothing when the payload is cut short; it never returns a partial record. The
// bytes it consumed stay consumed: after a failure the caller drops the rest of the message. The
// events carry no session generation yet; the dispatcher stamps it before sending them. These
// readers keep no state, touch no session model and do not log.

#include <optional>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// 0xE1: u16 count, then that many bestiary entries -> ev::BestiaryList.
std::optional<NetEvent> parse_bestiary_list(MessageReader& reader);
// 0xE2: u16 count, then that many kill tasks -> ev::KillTasks. A state byte other than 1 (active)
// or 2 (done) reads as available.
std::optional<NetEvent> parse_kill_tasks(MessageReader& reader);
// 0xE3: creature name, bestiary kills, task kills -> ev::KillUpdate.
std::optional<NetEvent> parse_kill_update(MessageReader& reader);
// 0xE8: the houses of one town and the character's auction state -> ev::HouseList. A house status
// byte other than 1 (auction) or 2 (owned) reads as free.
std::optional<NetEvent> parse_house_list(MessageReader& reader);
// 0xEB: one creature's bestiary page -> ev::BestiaryDetail. The stage byte decides which parts
// follow: statistics from stage 2, loot from stage 3, damage modifiers from stage 4 (higher stages
// read as 4); the parts a stage does not reach are absent.
std::optional<NetEvent> parse_bestiary_detail(MessageReader& reader);
// 0xEC: the current title and the titles -> ev::TitleList.
std::optional<NetEvent> parse_title_list(MessageReader& reader);
// 0xED: u16 count, then that many quests with their missions -> ev::QuestLog.
std::optional<NetEvent> parse_quest_log(MessageReader& reader);

}  // namespace kavra::net
