#pragma once
// The item slots of a container window: one square per slot of the container, four to a row,
// showing the item with its count, tier and markers, and acting on it: clicks open, use or finish
// a use-with, Ctrl with a right click opens the slot's menu, a drag starts a move and a drop on
// any slot moves the dragged item there (through the frame's move routine).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/frame/context_menu.hpp"
#include "app/frame/frame_helpers.hpp"
#include "app/frame/interaction_state.hpp"
#include "app/hud/item_slot.hpp"
#include "assets/dat_file.hpp"
#include "net/client.hpp"
#include "net/model.hpp"

namespace kavra::app {

inline constexpr float k_container_slot_size = 34.0f;
inline constexpr float k_container_slot_gap = 4.0f;
inline constexpr int k_container_columns = 4;

// (container number, slot) -> the number badge of the container open from that slot.
using SlotBadges = std::map<std::pair<std::uint8_t, std::uint8_t>, std::uint32_t>;
// Item id -> a pack text of it (hud::ItemTexts).
using ItemDescriptions = hud::ItemTexts;
// (container number, slot) of the item being dragged, when it comes from a container slot.
using ContainerDragSource = std::optional<std::pair<std::uint8_t, std::uint8_t>>;

// What the slots of every container window read and change in one frame.
struct ContainerSlotContext {
  net::NetClient& net;
  const assets::DatFile& things;
  hud::ItemPictures pictures;
  // The pack's item names and descriptions; a slot's tooltip names its item with one of them.
  const ItemDescriptions& names;
  const ItemDescriptions& descriptions;
  std::optional<PendingContainerOpen>& last_action;
  std::optional<PendingThing>& pending_use_with;
  ForgeState* forge = nullptr;
  // The forge's target when it lies in a container: its item gets the running gold border.
  std::optional<std::pair<std::uint8_t, std::uint8_t>> forge_target;
  std::optional<MoveCountPrompt>& move_prompt;
  const SlotBadges& badges;
  std::optional<ContextMenu>& context_menu;
  bool dead = false;
  // The look chord: set by the slot that looks, and its value from before the container windows.
  bool& chord_used;
  bool chord_used_before = false;
  ContainerDragSource drag_source;
  Clock::time_point now;
};

// The item-type flags the slots act on; all false below id 100 or past the table.
struct SlotItemFlags {
  bool container = false;
  bool pickupable = false;
  bool multi_use = false;
};
SlotItemFlags slot_item_flags(const assets::DatFile& things, std::uint16_t item_id);

// The slot's Ctrl + right-click menu, in display order (a separator has no label).
std::vector<ContextMenuEntry> container_slot_menu(const net::OpenContainer& container, std::uint8_t slot,
                                                  const net::SlotItem& cell, const SlotItemFlags& flags, bool in_forge);

// Draws and runs every slot of the container into the current window.
void container_item_slots(const net::OpenContainer& container, ContainerSlotContext& context);

// The container slot an item is being dragged from in this frame, if any.
ContainerDragSource current_container_drag();

}  // namespace kavra::app
