#pragma once
// The NPC windows and the outfit window in the event drain: speech and trade answers routed into
// the conversations, the shop events applied to the window of the NPC last spoken to, the
// player's own outfit closing a sent outfit choice, and the end of a session dropping them all.

#include <optional>
#include <string_view>

#include "app/frame/outfit_preview.hpp"
#include "net/events.hpp"

namespace kavra::app {

struct App;
struct InteractionState;
namespace windows {
struct OutfitWindowState;
}

// A creature's speech. The player's own speech goes to the NPC window the player last said a line
// to, when that line was said to an NPC (the mark serves one speech); another creature's speech
// goes to the open window with its name. True when an NPC window took the speech: the chat is
// not told then.
bool route_speech_to_npc_window(InteractionState& interaction, std::string_view own_name, std::string_view speaker,
                                std::string_view text);

// A server text: a trade answer ("Bought … gold.", a refusal) is also appended to the open window
// of the NPC last spoken to.
void route_npc_trade_answer(InteractionState& interaction, std::string_view text);

// One drained event, offered to the NPC windows and the outfit window.
void apply_npc_outfit_event(App& app, const net::NetEventPayload& event);

// The preview the outfit window shows: its look in its colours, drawn every frame while the window
// is not closed.
std::optional<OutfitPreviewRequest> outfit_preview_request(const windows::OutfitWindowState& state);

}  // namespace kavra::app
