#pragma once
// Readers of the guild state (0xE7), the forge outcome (0xEE) and a lootbox roll (0xE6).
//
// Each reader takes the message reader positioned just after the opcode byte and returns the
// finished event, or nothing when the payload is cut short; it never returns a partial record. The
// bytes it consumed stay consumed: after a failure the caller drops the rest of the message. The
// events carry no session generation yet; the dispatcher stamps it. These readers keep no state and
// do not log.

#include <optional>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// 0xE7: an in-guild flag byte, then the in-guild form (flag not 0) or the not-in-guild form
// -> ev::GuildInfo. Rank bytes are kept as read.
std::optional<NetEvent> parse_guild_info(MessageReader& reader);
// 0xEE: the forge outcome -> ev::ForgeResult; a kind byte of 0 is the whole message and gives the
// empty result. Kind 2 carries the request tail (request and confirmation numbers).
std::optional<NetEvent> parse_forge_result(MessageReader& reader);
// 0xE6: title, the reel, the prize index and a text -> ev::LootboxReward. The prize index is kept
// as read, also when it lies outside the reel.
std::optional<NetEvent> parse_lootbox_reward(MessageReader& reader);

}  // namespace kavra::net
