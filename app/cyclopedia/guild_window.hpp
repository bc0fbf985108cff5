#pragma once
// The guild window: founding a guild and answering invitations outside one; inside one the guild's
// header, the message of the day, the member table and the member panel with the management
// buttons, invitations and the leave or disband button. It sends nothing itself: it returns the
// requests the player's clicks made, for the frame to send.

#include <vector>

#include "app/commerce/offer_labels.hpp"
#include "app/cyclopedia/guild_state.hpp"

namespace kavra::app {

// The window's fixed id source; its title bar (drawn by the body) reads "Guild".
inline constexpr const char* k_guild_window_name = "Guild###guild_window";

// While `open`, draws the window for one frame inside the UI pass (820 × 540 at first, centred,
// never smaller than 680 × 440, held in place while the windows are locked) and returns the
// requests its body made in this frame, in order; the title bar's close button clears `open`.
// Closed, it draws nothing and returns nothing. `icons` gives the title bar its picture.
std::vector<GuildAction> show_guild_window(GuildWindowState& state, const ItemIconLookup& icons);

// The window's body in the current window: appends the requests of this frame's clicks to
// `outgoing`, directly or through queue_guild_action, and sets `close` when the title bar's close
// button was clicked.
void draw_guild_window(GuildWindowState& state, std::vector<GuildAction>& outgoing, const ItemIconLookup& icons,
                       bool& close);

}  // namespace kavra::app
