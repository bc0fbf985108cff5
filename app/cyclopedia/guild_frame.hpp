#pragma once
// The guild window in the frame: its server events in the drain and its window in the UI pass, the
// requests of both sent at once.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cyclopedia/guild_state.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;

// The start-up window list's source (PELMORA_AUTOOPEN), asked only when the world is entered.
using GuildAutoopenText = std::function<std::optional<std::string>()>;

// One drained event for the guild window: a guild state is taken in; entering the world closes the
// window and keeps everything else, so that a later opening shows the previous state until the new
// one arrives, and then opens it again when the start-up list names "guild". Returns the requests
// to send (the opening's).
std::vector<GuildAction> apply_guild_window_event(GuildWindowState& state, const net::NetEventPayload& event,
                                                  const GuildAutoopenText& autoopen);

// The same for the App's guild window, its requests sent.
void apply_guild_event(App& app, const net::NetEventPayload& event);

// Inside the toolkit's frame, in game, at its step of the game-view layer: the guild window, its
// requests sent right after it.
void show_guild_window_of(App& app);

}  // namespace kavra::app
