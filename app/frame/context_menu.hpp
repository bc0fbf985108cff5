#pragma once
// The map's right-click menu: the actions its entries (and the item menus of the inventory and
// containers) carry, and how the frame builds the entries for a clicked tile or inventory slot.
// What the actions do is app/frame/context_actions.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "app/commerce/forge_state.hpp"
#include "app/frame/frame_state.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "core/types.hpp"
#include "net/protocol_types.hpp"

namespace kavra::app {

struct App;

namespace context_action {
struct LookOnGround {
  std::uint8_t stackpos = 0;
  std::uint16_t item_id = 0;
  core::Position position;
  friend bool operator==(const LookOnGround&, const LookOnGround&) = default;
};
struct UseOnGround {
  std::uint8_t stackpos = 0;
  std::uint16_t item_id = 0;
  core::Position position;
  friend bool operator==(const UseOnGround&, const UseOnGround&) = default;
};
struct UseWith {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const UseWith&, const UseWith&) = default;
};
struct RotateItem {
  std::uint8_t stackpos = 0;
  std::uint16_t item_id = 0;
  core::Position position;
  friend bool operator==(const RotateItem&, const RotateItem&) = default;
};
struct Attack {
  std::uint32_t creature_id = 0;
  friend bool operator==(const Attack&, const Attack&) = default;
};
struct CopyName {
  std::uint32_t creature_id = 0;
  friend bool operator==(const CopyName&, const CopyName&) = default;
};
struct StopAttack {
  friend bool operator==(const StopAttack&, const StopAttack&) = default;
};
struct Follow {
  std::uint32_t creature_id = 0;
  friend bool operator==(const Follow&, const Follow&) = default;
};
struct StopFollow {
  friend bool operator==(const StopFollow&, const StopFollow&) = default;
};
struct SetOutfit {
  friend bool operator==(const SetOutfit&, const SetOutfit&) = default;
};
struct LookAt {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const LookAt&, const LookAt&) = default;
};
struct UseAt {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const UseAt&, const UseAt&) = default;
};
struct OpenInSameWindow {
  std::uint8_t container = 0;
  std::uint8_t slot = 0;
  std::uint16_t item_id = 0;
  friend bool operator==(const OpenInSameWindow&, const OpenInSameWindow&) = default;
};
struct TradeWith {
  std::uint16_t item_id = 0;
  net::ItemLocation location;
  friend bool operator==(const TradeWith&, const TradeWith&) = default;
};
struct MoveInContainer {
  std::uint8_t container = 0;
  std::uint8_t slot = 0;
  std::uint8_t count = 0;
  std::uint16_t item_id = 0;
  friend bool operator==(const MoveInContainer&, const MoveInContainer&) = default;
};
struct MessageTo {
  std::uint32_t creature_id = 0;
  friend bool operator==(const MessageTo&, const MessageTo&) = default;
};
struct InviteToParty {
  std::uint32_t creature_id = 0;
  friend bool operator==(const InviteToParty&, const InviteToParty&) = default;
};
struct JoinParty {
  std::uint32_t creature_id = 0;
  friend bool operator==(const JoinParty&, const JoinParty&) = default;
};
struct RevokeInvitation {
  std::uint32_t creature_id = 0;
  friend bool operator==(const RevokeInvitation&, const RevokeInvitation&) = default;
};
struct PassLeadership {
  std::uint32_t creature_id = 0;
  friend bool operator==(const PassLeadership&, const PassLeadership&) = default;
};
struct LeaveParty {
  friend bool operator==(const LeaveParty&, const LeaveParty&) = default;
};
struct SetSharedExperience {
  bool on = false;
  friend bool operator==(const SetSharedExperience&, const SetSharedExperience&) = default;
};
}  // namespace context_action

// What a chosen menu entry does (tag = variant index).
using ContextAction =
    std::variant<context_action::LookOnGround, context_action::UseOnGround, context_action::UseWith,
                 context_action::RotateItem, context_action::Attack, context_action::CopyName,
                 context_action::StopAttack, context_action::Follow, context_action::StopFollow,
                 context_action::SetOutfit, context_action::LookAt, context_action::UseAt,
                 context_action::OpenInSameWindow, context_action::TradeWith, context_action::MoveInContainer,
                 context_action::MessageTo, context_action::InviteToParty, context_action::JoinParty,
                 context_action::RevokeInvitation, context_action::PassLeadership, context_action::LeaveParty,
                 context_action::SetSharedExperience>;

// One line of a menu: a label with its action, or (no label) a separator whose action is unused.
struct ContextMenuEntry {
  std::optional<std::string> label;
  ContextAction action;
  friend bool operator==(const ContextMenuEntry&, const ContextMenuEntry&) = default;
};

// An open menu: its entries in display order and the screen point at which it opened.
struct ContextMenu {
  std::vector<ContextMenuEntry> entries;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const ContextMenu&, const ContextMenu&) = default;
};

// What a tile's menu is built from.
struct ContextMenuWorld {
  const WorldMap& map;
  const assets::DatFile& things;
  const assets::ItemsKvx* kvx = nullptr;
  core::Position player;
  // The other creatures' ids in the order of the last snapshot; the first on the tile decides.
  std::span<const std::uint32_t> creature_order;
  std::uint8_t own_shield = 0;
  std::optional<std::uint32_t> attack_target;
  std::optional<std::uint32_t> follow_target;
};

// The menu's entries for a tile: the player's own tile, the first creature standing there, or the
// tile's things.
std::vector<ContextMenuEntry> build_context_menu(const ContextMenuWorld& world, core::Position tile);
std::vector<ContextMenuEntry> build_context_menu(const App& app, core::Position tile);

// Appends the entries for one thing on a tile: "Use with ..." or "Open"/"Use", then "Rotate".
void label_item_actions(const assets::DatFile& things, std::vector<ContextMenuEntry>& entries, core::Position tile,
                        std::uint16_t item_id, std::uint8_t stackpos);

// The entries of an inventory slot's item menu: "Look", then "Open", "Use with ..." or "Use" and
// "Trade with ..." unless the forge holds the item.
std::vector<ContextMenuEntry> item_menu_entries(const assets::DatFile& things, const ForgeState* forge,
                                                std::uint16_t item_id, std::uint32_t slot);

}  // namespace kavra::app
