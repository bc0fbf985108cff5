/*
 * Builds the right-click menus as plain lists of labels and actions, without carrying anything
 * out. A clicked tile falls into one of three cases, tried in order: the player's own tile, the
 * first listed creature standing on it, or its things. Each case starts with a look entry and adds
 * use entries for the thing that the picking code finds there. The menu for an inventory slot is
 * built separately and depends on whether the forge holds the item. Entries keep ids and locations
 * rather than pointers, so they can outlive the world view they were built from.
 */
#include "app/frame/context_menu.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "app/frame/map_picking.hpp"
#include "app/shell/app_state.hpp"
#include "ui/shown_text.hpp"

namespace kavra::app {

namespace {

namespace ca = context_action;

// Creatures with ids below this bound get the message and party entries; those from it upwards do
// not.
constexpr std::uint32_t k_monster_ids_from = 0x40000000;

void add(std::vector<ContextMenuEntry>& entries, std::string label, ContextAction action) {
  entries.push_back({std::move(label), std::move(action)});
}

// The missing label is what makes this a separator. The action is a filler, because the variant
// has to hold something.
void separator(std::vector<ContextMenuEntry>& entries) { entries.push_back({std::nullopt, ca::StopAttack{}}); }

bool is_one_of(std::uint8_t value, std::initializer_list<std::uint8_t> set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// The one party entry another player's menu offers, from the own shield and theirs.
std::optional<ContextMenuEntry> party_entry(std::uint8_t own, std::uint8_t theirs, const net::CreatureInfo& creature) {
  if (own > 10) return std::nullopt;
  const std::uint32_t id = creature.id;
  // The other shield is tested before the general invitation: own 4 with theirs 3 offers
  // leadership, with theirs 2 a revocation, and with theirs 0 an invitation.
  if (is_one_of(own, {4, 6, 8, 10})) {
    if (is_one_of(theirs, {3, 5, 7, 9}))
      return ContextMenuEntry{fmt::format("Pass Leadership to {}", ui::shown_name(creature.name)),
                              ca::PassLeadership{id}};
    if (theirs == 2)
      return ContextMenuEntry{fmt::format("Revoke {}'s Invitation", ui::shown_name(creature.name)),
                              ca::RevokeInvitation{id}};
    return ContextMenuEntry{"Invite to Party", ca::InviteToParty{id}};
  }
  if (own == 0 || own == 2) {
    if (theirs == 1)
      return ContextMenuEntry{fmt::format("Join {}'s Party", ui::shown_name(creature.name)), ca::JoinParty{id}};
    return ContextMenuEntry{"Invite to Party", ca::InviteToParty{id}};
  }
  if (own == 1 && theirs == 2)
    return ContextMenuEntry{fmt::format("Revoke {}'s Invitation", ui::shown_name(creature.name)),
                            ca::RevokeInvitation{id}};
  // Own shields 3, 5, 7 and 9 end here with no entry, as does own 1 unless the other shield is 2.
  return std::nullopt;
}

void own_tile_menu(const ContextMenuWorld& world, core::Position tile, std::vector<ContextMenuEntry>& entries) {
  // Looking at a tile passes zero for both stack position and item id; only the position is filled
  // in.
  add(entries, "Look", ca::LookOnGround{0, 0, tile});
  if (const auto target = use_target_at(world.map, world.things, world.kvx, world.player, tile)) {
    label_item_actions(world.things, entries, tile, target->item_id, target->stackpos);
  }
  add(entries, "Set Outfit", ca::SetOutfit{});
  const std::uint8_t shield = world.own_shield;
  // Shields 0 and 2 add no party section. Shields 3, 5, 7 and 9 get only "Leave Party", since the
  // shared experience switch needs one of the values listed below.
  if (shield == 1 || (shield >= 3 && shield <= 10)) {
    separator(entries);
    if (is_one_of(shield, {1, 4, 6, 8, 10})) {
      // Of the listed values, 1 and 4 offer to enable sharing, while 6, 8 and 10 offer to disable
      // it.
      if (shield >= 5) {
        add(entries, "Disable Shared Experience", ca::SetSharedExperience{false});
      } else {
        add(entries, "Enable Shared Experience", ca::SetSharedExperience{true});
      }
    }
    add(entries, "Leave Party", ca::LeaveParty{});
  }
}

void creature_menu(const ContextMenuWorld& world, const net::CreatureInfo& creature, core::Position tile,
                   std::vector<ContextMenuEntry>& entries) {
  add(entries, "Look", ca::LookOnGround{0, 0, tile});
  if (const auto target = use_target_at(world.map, world.things, world.kvx, world.player, tile)) {
    const assets::ThingType* type = target->item_id >= 100 ? world.things.item(target->item_id) : nullptr;
    // A thing at stack position 0 is offered under a creature only if its type forces use, so a
    // plain bottom thing adds no "Use" line here. On a tile without creatures it would.
    if (target->stackpos != 0 || (type != nullptr && type->force_use)) {
      label_item_actions(world.things, entries, tile, target->item_id, target->stackpos);
    }
  }
  const std::uint32_t id = creature.id;
  // Attack and follow need the creature on the player's floor. The entry for the current target
  // turns into its stop form, each judged separately, so "Stop Attack" can stand beside "Follow".
  if (creature.position.z == world.player.z) {
    if (world.attack_target == id) {
      add(entries, "Stop Attack", ca::StopAttack{});
    } else {
      add(entries, "Attack", ca::Attack{id});
    }
    if (world.follow_target == id) {
      add(entries, "Stop Follow", ca::StopFollow{});
    } else {
      add(entries, "Follow", ca::Follow{id});
    }
  }
  if (id < k_monster_ids_from) {
    separator(entries);
    add(entries, fmt::format("Message to {}", ui::shown_name(creature.name)), ca::MessageTo{id});
    // The separator is added only when there is a party entry, which avoids two separators in a
    // row before "Copy Name".
    if (auto party = party_entry(world.own_shield, creature.shield, creature)) {
      separator(entries);
      entries.push_back(std::move(*party));
    }
  }
  separator(entries);
  add(entries, "Copy Name", ca::CopyName{id});
}

}  // namespace

void label_item_actions(const assets::DatFile& things, std::vector<ContextMenuEntry>& entries, core::Position tile,
                        std::uint16_t item_id, std::uint8_t stackpos) {
  // Ids below 100 are never looked up and leave the type null, which gives a plain "Use".
  const assets::ThingType* type = item_id >= 100 ? things.item(item_id) : nullptr;
  // On the ground, multi-use wins over container; item_menu_entries tests them the other way
  // round.
  if (type != nullptr && type->multi_use) {
    add(entries, "Use with ...", ca::UseWith{item_id, net::ItemLocation::ground(tile, stackpos)});
  } else {
    add(entries, type != nullptr && type->container ? "Open" : "Use", ca::UseOnGround{stackpos, item_id, tile});
  }
  if (type != nullptr && type->rotatable) add(entries, "Rotate", ca::RotateItem{stackpos, item_id, tile});
}

std::vector<ContextMenuEntry> build_context_menu(const ContextMenuWorld& world, core::Position tile) {
  std::vector<ContextMenuEntry> entries;
  if (tile == world.player) {
    own_tile_menu(world, tile, entries);
    return entries;
  }
  // The order list decides between creatures sharing a tile. An id that is no longer in the map is
  // skipped, so a stale list does no harm.
  for (const std::uint32_t id : world.creature_order) {
    const auto found = world.map.creatures.find(id);
    if (found == world.map.creatures.end() || found->second.position != tile) continue;
    creature_menu(world, found->second, tile, entries);
    return entries;
  }
  add(entries, "Look", ca::LookOnGround{0, 0, tile});
  if (const auto target = use_target_at(world.map, world.things, world.kvx, world.player, tile)) {
    label_item_actions(world.things, entries, tile, target->item_id, target->stackpos);
    const assets::ThingType* type = target->item_id >= 100 ? world.things.item(target->item_id) : nullptr;
    if (type != nullptr && type->pickupable) {
      separator(entries);
      add(entries, "Trade with ...", ca::TradeWith{target->item_id, net::ItemLocation::ground(tile, target->stackpos)});
    }
  }
  return entries;
}

std::vector<ContextMenuEntry> build_context_menu(const App& app, core::Position tile) {
  // The world view keeps a reference to the thing types, so the empty fallback is static to
  // outlive it; with it, items have no known type.
  static const assets::DatFile no_things;
  const ContextMenuWorld world{app.world_map,
                               app.thing_types ? *app.thing_types : no_things,
                               app.items_kvx.get(),
                               app.frame.player.position,
                               app.interaction.creature_order,
                               app.interaction.own_shield,
                               app.attack_target,
                               app.follow_target};
  return build_context_menu(world, tile);
}

std::vector<ContextMenuEntry> item_menu_entries(const assets::DatFile& things, const ForgeState* forge,
                                                std::uint16_t item_id, std::uint32_t slot) {
  const net::ItemLocation location = net::ItemLocation::inventory(slot);
  std::vector<ContextMenuEntry> entries;
  add(entries, "Look", ca::LookAt{item_id, location});
  const assets::ThingType* type = item_id >= 100 ? things.item(item_id) : nullptr;
  const bool held = forge != nullptr && forge_holds_item(*forge, location);
  // A held item can only be looked at. A null forge counts as holding nothing.
  if (held) return entries;
  // A container that is also multi-use is opened, not used with something.
  if (type != nullptr && type->container) {
    add(entries, "Open", ca::UseAt{item_id, location});
  } else if (type != nullptr && type->multi_use) {
    add(entries, "Use with ...", ca::UseWith{item_id, location});
  } else {
    add(entries, "Use", ca::UseAt{item_id, location});
  }
  if (type != nullptr && type->pickupable) {
    separator(entries);
    add(entries, "Trade with ...", ca::TradeWith{item_id, location});
  }
  return entries;
}

}  // namespace kavra::app
