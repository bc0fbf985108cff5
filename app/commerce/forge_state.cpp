/*
 * Keeps the list of items placed in the forge and answers questions about it. A placement goes
 * through a chain of checks against the carried locations, the slots already filled and the
 * forge's own copies of inventory and containers, and is stored when none of them refuses. Changes
 * to the selection set the dirty flag, which later makes the request code ask for a new preview.
 * Slots refer to items by location, so that location, not the item id, decides whether something
 * is already in the forge.
 */
#include "app/commerce/forge_state.hpp"

#include <algorithm>

#include <fmt/format.h>

namespace kavra::app {

namespace {

bool carried(const net::ItemLocation& location) {
  return std::holds_alternative<net::ItemLocation::Inventory>(location.where) ||
         std::holds_alternative<net::ItemLocation::Container>(location.where);
}

// The cell at a carried location in the forge's copies; none while the forge has no copy, the
// container is not open or the cell is empty.
const net::SlotItem* copied_cell(const ForgeState& state, const net::ItemLocation& location) {
  if (const auto* at = std::get_if<net::ItemLocation::Container>(&location.where)) {
    if (!state.containers) return nullptr;
    for (const net::OpenContainer& container : *state.containers) {
      if (container.index != at->container) continue;
      // The first container with this index decides; a slot past its items counts as an empty
      // cell.
      return at->slot < container.items.size() ? &container.items[at->slot] : nullptr;
    }
    return nullptr;
  }
  if (const auto* at = std::get_if<net::ItemLocation::Inventory>(&location.where)) {
    if (!state.inventory || at->slot >= state.inventory->size()) return nullptr;
    const std::optional<net::SlotItem>& cell = (*state.inventory)[at->slot];
    return cell ? &*cell : nullptr;
  }
  return nullptr;
}

std::optional<std::size_t> filled_slot_at(const ForgeState& state, const net::ItemLocation& location) {
  for (std::size_t i = 0; i < state.slots.size(); ++i) {
    // The filled check matters because an emptied entry still carries a default location, which
    // must not count as a match.
    if (state.slots[i].filled() && state.slots[i].location == location) return i;
  }
  return std::nullopt;
}

bool target_at(const ForgeState& state, const net::ItemLocation& location) {
  // The state is tested first because releasing a target changes its state alone and leaves the
  // old location behind.
  return state.target.state != ForgeTargetState::None && state.target.location == location;
}

}  // namespace

std::string_view forge_tab_label(ForgeTab tab) {
  switch (tab) {
    case ForgeTab::Salvage:
      return "Salvage";
    case ForgeTab::Refine:
      return "Refine";
    case ForgeTab::Reforge:
      return "Reforge";
    case ForgeTab::Fuse:
      return "Fuse";
    case ForgeTab::Transfer:
      return "Transfer";
  }
  // Reached just for a value outside the enum.
  return "";
}

std::string_view forge_tab_description(ForgeTab tab) {
  switch (tab) {
    case ForgeTab::Salvage:
      return "Drag tiered items to melt them into forge dust: 1, 3, 9, 27 or 81 by tier. A new slot opens for each "
             "one.";
    case ForgeTab::Refine:
      return "Drag a tiered item here: its percentage bonuses are rolled again inside its tier's band.";
    case ForgeTab::Reforge:
      return "Drag a tiered item here: its second bonus is swapped for another of its kind.";
    case ForgeTab::Fuse:
      return "Three equal items (same item, same tier) become one of the next tier, with new bonuses (its kind's "
             "fixed bonus stays).";
    case ForgeTab::Transfer:
      return "Left: the item sacrificed (tier 2+). Right: the one that takes its bonuses and its tier minus one.";
  }
  return "";
}

std::string forge_salvage_limit_text() { return fmt::format("At most {} items at a time.", k_forge_salvage_max); }

ForgeState new_forge_state() {
  ForgeState state;
  state.slots = empty_forge_slots(state.tab);
  return state;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Slots
// ---------------------------------------------------------------------------------------------

std::vector<ForgeSlotEntry> empty_forge_slots(ForgeTab tab) {
  switch (tab) {
    case ForgeTab::Salvage:
      // Salvage starts without slots; place_forge_item appends one per item.
      return {};
    case ForgeTab::Fuse:
      return std::vector<ForgeSlotEntry>(3);
    case ForgeTab::Transfer:
      return std::vector<ForgeSlotEntry>(2);
    case ForgeTab::Refine:
    case ForgeTab::Reforge:
      break;
  }
  return std::vector<ForgeSlotEntry>(1);
}

// The tab must already be the new one, since the number of slots comes from it. Dirty is cleared
// so that emptying the slots asks for nothing.
void reset_forge_slots(ForgeState& state) {
  state.slots = empty_forge_slots(state.tab);
  state.dirty = false;
  state.status.reset();
  if (state.result) {
    state.result->lines.clear();
    state.result->description.clear();
    state.result->status_text.clear();
    state.result->available = false;
  }
}

std::optional<std::string> place_forge_item(ForgeState& state, std::size_t slot_index,
                                            const net::ItemLocation& location, std::uint16_t item_id) {
  if (!carried(location)) return std::string(k_forge_only_carried);
  if (const std::optional<std::size_t> placed = filled_slot_at(state, location)) {
    // Dropping an item on its own slot is no refusal, and it returns before dirty is set, so no
    // new preview is asked for.
    if (*placed == slot_index) return std::nullopt;
    return std::string(k_forge_already_placed);
  }
  if (state.tab == ForgeTab::Fuse) {
    for (std::size_t i = 0; i < state.slots.size(); ++i) {
      // The slot being filled is skipped, so a lone item can be replaced by a different one. The
      // first other filled slot is enough to compare with, because this check holds the slots to
      // one item id.
      if (i == slot_index || !state.slots[i].filled()) continue;
      // Tiers are the server's to judge in its preview.
      if (state.slots[i].item_id != item_id) return std::string(k_forge_fusion_same);
      break;
    }
  }
  ForgeSlotEntry entry{location, item_id, ForgeSlotState::Placed, 0};
  if (const net::SlotItem* cell = copied_cell(state, location)) {
    const bool matches = cell->item_id == item_id;
    // Tier 0 is refused just when the copy shows this very item. With no copy, or another item in
    // the cell, the entry stays Placed until the slots are verified again.
    if (matches && cell->tier == 0) return std::string(k_forge_only_tiered);
    entry.state = matches ? ForgeSlotState::Found : ForgeSlotState::Placed;
    entry.tier = cell->tier;
  }
  if (slot_index < state.slots.size()) {
    state.slots[slot_index] = entry;
  } else if (state.tab == ForgeTab::Salvage) {
    // The limit applies to appending alone: with 30 entries a 31st is refused, but an existing one
    // can still be replaced.
    if (state.slots.size() >= k_forge_salvage_max) return forge_salvage_limit_text();
    state.slots.push_back(entry);
  }
  // Set after all the checks, so a refused placement leaves the slots and the shown preview
  // untouched.
  state.dirty = true;
  return std::nullopt;
}

void add_forge_item(ForgeState& state, const net::ItemLocation& location, std::uint16_t item_id) {
  // One past the end, which makes place_forge_item append on Salvage.
  std::size_t index = state.slots.size();
  if (state.tab != ForgeTab::Salvage) {
    const auto empty = std::ranges::find_if(state.slots, [](const ForgeSlotEntry& s) { return !s.filled(); });
    if (empty == state.slots.end()) {
      state.status = std::string(k_forge_every_slot_taken);
      return;
    }
    index = static_cast<std::size_t>(empty - state.slots.begin());
  }
  // A placement that succeeds returns none and so also clears an older refusal.
  state.status = place_forge_item(state, index, location, item_id);
}

void take_out_forge_slot(ForgeState& state, std::size_t slot_index) {
  if (slot_index >= state.slots.size() || !state.slots[slot_index].filled()) return;
  if (state.tab == ForgeTab::Salvage) {
    // Later entries move down by one, so an index kept from before this call may point at another
    // item.
    state.slots.erase(state.slots.begin() + static_cast<std::ptrdiff_t>(slot_index));
  } else {
    // The slot stays as an empty one, because these tabs have a fixed number of slots and their
    // order carries meaning.
    state.slots[slot_index] = ForgeSlotEntry{};
  }
  // Also set when the last item goes; forge_preview_cycle then clears the shown preview instead of
  // sending a request.
  state.dirty = true;
  state.status.reset();
}

void toggle_forge_item(ForgeState& state, const net::ItemLocation& location, std::uint16_t item_id) {
  if (const std::optional<std::size_t> placed = filled_slot_at(state, location)) {
    take_out_forge_slot(state, *placed);
    return;
  }
  add_forge_item(state, location, item_id);
}

bool forge_any_filled(const ForgeState& state) {
  return std::ranges::any_of(state.slots, [](const ForgeSlotEntry& s) { return s.filled(); });
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Questions other code asks
// ---------------------------------------------------------------------------------------------

bool forge_holds_item(const ForgeState& state, const net::ItemLocation& location) {
  // The target is asked as well because the slots are emptied on a Fuse or Transfer outcome while
  // the target can still stand.
  return filled_slot_at(state, location).has_value() || target_at(state, location);
}

bool forge_slot_holds_item(const ForgeState& state, const net::ItemLocation& location) {
  // The target has a mark of its own, so its location is left out here and is not marked twice.
  return filled_slot_at(state, location).has_value() && !target_at(state, location);
}

bool forge_has_items(ForgeState& state) {
  if (!forge_any_filled(state)) return false;
  // Marks the selection as changed although the slots are the same, which is what gets the next
  // preview sent.
  state.dirty = true;
  return true;
}

}  // namespace kavra::app
