#pragma once
// The command encoder: one ClientCommand becomes at most one client message, opcode first, and one
// frame on the wire. Commands go out in the order they were queued and are never merged.

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/channel.hpp"
#include "net/commands.hpp"
#include "net/wire.hpp"

namespace kavra::net {

// The message of one command, or none for a command that sends nothing (a diagonal turn). Fails for
// a command that cannot be represented (a text longer than a wire string, an auto-walk of more than
// 255 steps); such a command is refused, never cut short. `free_container_index` is the container
// index that use messages ask the server to open a container in.
std::expected<std::optional<Bytes>, std::string> encode_command(const ClientCommand& command,
                                                                std::uint8_t free_container_index);

// The most bytes of text that one message carries in each request that takes a text from the
// player: what the frame's payload holds less the message's other fields (a receiver's name
// included). A box that edits such a text holds it to this, so that what it shows is what is sent.
std::size_t say_text_budget(SpeakType kind, std::string_view receiver);
std::size_t say_on_channel_text_budget();
std::size_t write_text_budget();
std::size_t guild_motd_text_budget();

// The 10-byte use message: 0x82, wire location, item id, stack position, container index.
Bytes build_use_item(const ItemLocation& location, std::uint16_t item_id, std::uint8_t container_index);

// The lowest container index that is not open (0 when none is open, and when all 256 are).
std::uint8_t free_container_index(std::span<const std::uint8_t> open_indices);

// Writes the command's log line (target kavra_net::game), for the few commands that have one.
void log_command(const ClientCommand& command);

// Writes one complete frame to the connection.
using FrameSink = std::function<std::expected<void, std::string>(std::span<const std::uint8_t> frame)>;

// Takes every command queued at this moment, without waiting, and sends each as one frame under the
// key. A command that cannot be encoded is dropped with a warning. Stops at the first write error and
// returns it; the commands behind it stay queued.
std::expected<void, std::string> send_queued_commands(core::Receiver<ClientCommand>& commands, const SessionKey& key,
                                                      std::uint8_t free_container_index, const FrameSink& write);

}  // namespace kavra::net
