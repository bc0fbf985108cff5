#pragma once
// Small operations the frame and the game-view layer share: moving a thing (with the move-count
// prompt for stacks), sending the request lists of the cyclopedia and guild windows, the tile a
// click on the map reaches, a tile's floor-change kind, the grouping
// of speech texts into bubbles and the place of a newly opened window. Each is a pure function of
// its arguments or only sends requests.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/cyclopedia/cyclopedia_requests.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/list_lifetimes.hpp"
#include "assets/dat_file.hpp"
#include "net/client.hpp"
#include "net/cyclopedia.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {

struct App;

// The "move_count_prompt" dialog's state: how many of a stack to move. `amount_text` is the amount
// as the player edits it; `amount` stays within 1 to `stack_count`; `focus_done` turns true once
// the amount field has taken the keyboard focus.
struct MoveCountPrompt {
  std::string amount_text;
  net::ItemLocation from;
  net::ItemLocation to;
  std::uint16_t item_id = 0;
  bool focus_done = false;
  std::uint8_t stack_count = 0;
  std::uint8_t amount = 0;
  friend bool operator==(const MoveCountPrompt&, const MoveCountPrompt&) = default;
};

// Moves a thing at once, or opens the move-count prompt for a stack of a stackable item (when
// allowed and none is open). Nothing moves from or into the forge.
void move_thing(net::NetClient& net, const ForgeState* forge, const assets::DatFile& things,
                std::optional<MoveCountPrompt>& prompt, bool prompt_allowed, const net::ItemLocation& from,
                const net::ItemLocation& to, std::uint16_t item_id, std::uint8_t count);

// Sends every request of the list in order, leaving it empty.
void send_cyclopedia_requests(net::NetClient& net, std::vector<CyclopediaRequest>& requests);
void send_guild_requests(net::NetClient& net, std::vector<net::GuildRequest>& requests);

// The tile of the visible floors that a click at `clicked` on floor `z` reaches: the first
// candidate (one tile of shift per floor) with a ground or an on-bottom item, else `clicked`.
core::Position click_target_tile(const WorldMap& map, const assets::DatFile& things,
                                 const std::unordered_set<std::uint16_t>& on_bottom, std::int8_t z,
                                 std::int8_t cut_floor, core::Position clicked);

// The floor-change kind of the tile's ground or first item that has one; 255 for none.
std::uint8_t tile_floor_change_kind(const App& app, core::Position position);

// Speech entries grouped by position, speaker and speak kind, in order of their first entries.
std::vector<std::vector<std::size_t>> group_speech_entries(std::span<const SpeechBubble> entries);

// Where a new window of width × height goes: below the rightmost column of windows, else to the
// right of all, else at the bottom of the column; with no windows below the anchor, if any.
std::optional<std::array<float, 2>> place_new_window(std::span<const ui::Rect> windows, float width, float height,
                                                     const ui::Rect& area, const std::optional<ui::Rect>& anchor);

}  // namespace kavra::app
