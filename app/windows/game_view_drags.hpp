#pragma once
// Dragging on the game view: what a drag begun on the map offers (the top movable item, or a
// creature to push), an item dropped on the map (moved through `move_thing`), and a creature
// dropped on a neighbouring tile (pushed there).

#include <cstdint>
#include <optional>
#include <span>
#include <variant>

#include "app/commerce/forge_state.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/map_picking.hpp"
#include "app/hud/item_slot.hpp"
#include "core/types.hpp"
#include "net/client.hpp"

namespace kavra::app::windows {

// The drag payload of a creature: its id and the tile it stood on when the drag began.
struct CreatureDrag {
  std::uint32_t creature_id = 0;
  core::Position from;
  friend bool operator==(const CreatureDrag&, const CreatureDrag&) = default;
};
inline constexpr const char* k_creature_drag_payload = "creature_drag";

using DragOffer = std::variant<std::monostate, hud::ItemDrag, CreatureDrag>;

// What the game view would offer if a drag began now.
struct DragOfferInput {
  bool player_dead = false;
  std::optional<core::Position> tile;
  // The top movable item of the pointer's tile, and of the tile whose picture covers the pointer.
  std::optional<GroundThing> tile_item;
  std::optional<GroundThing> picked_item;
  // The creatures standing on the pointer's tile, in snapshot order.
  std::span<const std::uint32_t> creatures_on_tile;
  std::uint32_t player_id = 0;
};

// The item of the tile, else of the covering picture, else the first creature of the tile that is
// not the player; nothing while the player is dead.
DragOffer ground_drag_offer(const DragOfferInput& input);

// An item dropped on the game view: moved to `tile` at `stackpos`, unless it came from that same
// tile. Nothing without a tile.
void drop_item_on_view(net::NetClient& net, const ForgeState* forge, const assets::DatFile& things,
                       std::optional<MoveCountPrompt>& prompt, bool ctrl, const hud::ItemDrag& drag,
                       const std::optional<core::Position>& tile, std::uint8_t stackpos);

// A creature dropped on the game view: pushed when the drop tile is a neighbour of `from` on the
// same floor and the creature still stands there (`current` is its position now, none when it is
// gone). Logs each check. True when the push was sent.
bool push_creature(net::NetClient& net, const CreatureDrag& drag, const std::optional<core::Position>& drop_tile,
                   const std::optional<core::Position>& current);

// Chebyshev distance exactly 1 on the same floor.
bool adjacent_tiles(core::Position a, core::Position b);

}  // namespace kavra::app::windows
