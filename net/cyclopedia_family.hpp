#pragma once
// The window-family opcodes and their readers, in one table for the server-message dispatcher:
// 0xDB, 0xE1 to 0xEF, 0xF1 and 0xF2. Each reader takes the message reader positioned after the
// opcode byte and returns the finished event, or nothing when the payload could not be read (the
// dispatcher then warns and drops the rest of the message).

#include <cstdint>
#include <optional>

#include "net/events.hpp"
#include "net/wire.hpp"

namespace kavra::net {

using FamilyReader = std::optional<NetEvent> (*)(MessageReader& reader);

// The reader of `opcode`, or null when the opcode is not one of the family opcodes.
FamilyReader family_reader(std::uint8_t opcode);

}  // namespace kavra::net
