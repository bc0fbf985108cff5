#pragma once
// Reader of the hint message (0xEF): the server shows a hint or takes one back.

#include <optional>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// 0xEF: an action byte, then for action 1 the hint id, title and text -> ev::HintShown, for action 2
// the hint id -> ev::HintRemoved. Nothing when the payload is cut short. Any other action logs
// "0xEF: unknown hint action <n>" (target "kavra_net::hint") and yields nothing, exactly as a short
// payload does. The event carries no session generation yet; the dispatcher stamps it.
std::optional<NetEvent> parse_hint(MessageReader& reader);

}  // namespace kavra::net
