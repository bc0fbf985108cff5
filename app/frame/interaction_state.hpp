#pragma once
// What the frame keeps between frames for the player's dealings with things and creatures on the
// map: the pending use-with and trade-with, the last container-opening action, the move-count
// prompt, the open right-click menu, the NPC being talked to, and the order and party shield of
// the last creature snapshot (the menu takes the first creature of a tile in snapshot order).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/frame/context_menu.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/frame_state.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "net/protocol_types.hpp"

namespace kavra::app {

// A thing waiting for its target: the next click completes the use-with or trade-with.
struct PendingThing {
  net::ItemLocation location;
  std::uint16_t item_id = 0;
  friend bool operator==(const PendingThing&, const PendingThing&) = default;
};

// The player's last action that opens a container: in a new window, in place of the one shown, or
// going up to the parent in the same window (then `location` names the window, slot 0).
// The instant is set only for an opening from an inventory or container slot.
struct PendingContainerOpen {
  bool same_window = false;
  net::ItemLocation location;
  std::uint16_t item_id = 0;
  std::optional<Clock::time_point> at;
  bool up = false;
  // 0 a new window, 1 in place, 2 up.
  std::uint8_t kind() const { return up ? 2 : same_window ? 1 : 0; }
  friend bool operator==(const PendingContainerOpen&, const PendingContainerOpen&) = default;
};

// The inventory slot of the backpack.
inline constexpr std::uint32_t k_backpack_slot = 2;

struct InteractionState {
  std::optional<PendingThing> pending_use_with;
  std::optional<PendingThing> pending_trade_with;
  std::optional<PendingContainerOpen> pending_container_open;
  std::optional<MoveCountPrompt> move_count_prompt;
  std::optional<ContextMenu> open_context_menu;
  // The forge while its window is open: the items placed in it can be neither moved nor used.
  std::optional<ForgeState> forge;
  // The NPC windows in the order they were opened.
  std::vector<windows::NpcWindow> npc_windows;
  // The NPC the player's next own speech was said to (its echo goes to that window), and the one
  // last spoken to (the shop events and trade answers go to its window); empty for none.
  std::string expected_npc;
  std::string last_greeted_npc;
  // The other creatures' ids in the last snapshot's order, and the player's own party shield.
  std::vector<std::uint32_t> creature_order;
  std::uint8_t own_shield = 0;
};

}  // namespace kavra::app
