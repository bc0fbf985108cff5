// Keeping the forge's slots and target pointing at the right items while the inventory and the
// open containers change under them.
#include <algorithm>
#include <span>

#include "app/commerce/forge_state.hpp"
#include "ui/list_orders.hpp"

namespace kavra::app {

namespace {

// Locations carry a slot in one byte, so 255 is the highest slot they can hold; slot_byte clamps
// to it.
constexpr std::uint8_t k_last_slot = 255;

// The pointer aims into the vector that was passed in, so it holds only until that vector changes.
// If two containers share an index, the first one wins.
const net::OpenContainer* container_with(const std::vector<net::OpenContainer>& containers, std::uint8_t index) {
  const auto found = std::ranges::find_if(containers, [index](const auto& c) { return c.index == index; });
  return found == containers.end() ? nullptr : &*found;
}

// An absent list gives the same null as a list without that index, so callers need a single test.
const net::OpenContainer* container_with(const std::optional<std::vector<net::OpenContainer>>& containers,
                                         std::uint8_t index) {
  return containers ? container_with(*containers, index) : nullptr;
}

// The cell at `location` in the given copies; none when it is not there or empty.
const net::SlotItem* cell_at(const std::optional<ForgeInventory>& inventory,
                             const std::optional<std::vector<net::OpenContainer>>& containers,
                             const net::ItemLocation& location) {
  // Inventory cells are optional, so the list, the range and the cell itself are each tested
  // before the dereference. Container cells are plain values and need just the range test.
  if (const auto* at = std::get_if<net::ItemLocation::Inventory>(&location.where)) {
    if (!inventory || at->slot >= inventory->size() || !(*inventory)[at->slot]) return nullptr;
    return &*(*inventory)[at->slot];
  }
  if (const auto* at = std::get_if<net::ItemLocation::Container>(&location.where)) {
    const net::OpenContainer* container = container_with(containers, at->container);
    if (container == nullptr || at->slot >= container->items.size()) return nullptr;
    return &container->items[at->slot];
  }
  return nullptr;
}

// A matching index does not prove that two copies show the same container, so its identity is
// compared too. The items are left out because their changes are what the tracking works out.
bool same_container(const net::OpenContainer& a, const net::OpenContainer& b) {
  return a.container_item_id == b.container_item_id && a.name == b.name && a.reopen_count == b.reopen_count &&
         a.capacity == b.capacity;
}

// Clamping keeps a large slot from wrapping: 300 becomes 255, where a bare cast would give 44.
std::uint8_t slot_byte(std::size_t slot) { return static_cast<std::uint8_t>(std::min<std::size_t>(slot, k_last_slot)); }

// The slot nearest to `from` whose cell holds the item at `tier` (the first on a tie).
std::optional<std::size_t> nearest_cell(const net::OpenContainer& container, std::uint16_t item_id, std::uint8_t tier,
                                        std::size_t from) {
  std::optional<std::size_t> best;
  std::size_t best_distance = 0;
  for (std::size_t j = 0; j < container.items.size(); ++j) {
    const net::SlotItem& cell = container.items[j];
    if (cell.item_id != item_id || cell.tier != tier) continue;
    // The operands are unsigned, so the smaller is taken from the larger to avoid wrapping below
    // zero.
    const std::size_t distance = j > from ? j - from : from - j;
    // The strict comparison settles ties: from slot 5, matches in slots 3 and 7 are both 2 away,
    // and 3 stays.
    if (!best || distance < best_distance) {
      best = j;
      best_distance = distance;
    }
  }
  return best;
}

// The forged item in a container that kept its count: the first slot whose old cell held the
// item at its old tier and whose new cell holds it one step on.
std::optional<std::size_t> landed_slot(const ForgeTarget& target, const net::OpenContainer& old_copy,
                                       const net::OpenContainer& new_copy) {
  // Both copies are read at the same j and only the old size is checked, so the caller must pass
  // copies with equal item counts, as follow_target does.
  for (std::size_t j = 0; j < old_copy.items.size(); ++j) {
    const net::SlotItem& was = old_copy.items[j];
    const net::SlotItem& now = new_copy.items[j];
    if (was.item_id == target.item_id && was.tier == target.old_tier && now.item_id == target.item_id &&
        now.tier == target.expected_tier) {
      return j;
    }
  }
  return std::nullopt;
}

// Moves the target by comparing the two copies, before check_forge_sources tests what its cell
// really holds. Targets outside a container are left alone.
void follow_target(ForgeTarget& target, const std::vector<net::OpenContainer>& old_copies,
                   const std::vector<net::OpenContainer>& new_copies) {
  if (target.state == ForgeTargetState::None) return;
  auto* at = std::get_if<net::ItemLocation::Container>(&target.location.where);
  if (at == nullptr) return;
  const net::OpenContainer* old_copy = container_with(old_copies, at->container);
  const net::OpenContainer* new_copy = container_with(new_copies, at->container);
  // With either copy absent there is nothing to compare. The target keeps its place and
  // check_forge_sources decides.
  if (old_copy == nullptr || new_copy == nullptr) return;
  // The tier change is looked for just while the outcome is awaited. The equal counts also meet
  // landed_slot's need to read both copies by one index.
  if (target.state == ForgeTargetState::Waiting && old_copy->items.size() == new_copy->items.size()) {
    if (const std::optional<std::size_t> landed = landed_slot(target, *old_copy, *new_copy)) {
      at->slot = slot_byte(*landed);
      return;
    }
  }
  const SlotTrackResult tracked = track_container_slot(*old_copy, *new_copy, at->slot);
  switch (tracked.code) {
    case SlotTrack::Follows:
    // Any of the equal cells serves the target, so it moves to the tracked slot.
    // collect_forge_items is stricter and empties a forge slot in this case.
    case SlotTrack::NearEqual:
      at->slot = tracked.slot;
      break;
    case SlotTrack::Gone:
      // Setting None here also stops check_forge_sources from searching for another cell with the
      // same item.
      target.state = ForgeTargetState::None;
      break;
    // The old slot stays as the starting point for the nearest-cell search in check_forge_sources.
    case SlotTrack::Unknown:
      break;
  }
}

// Whether the target's item stands in `cell`: its item at the expected tier, or still at its old
// tier while the server's outcome is awaited.
bool target_stands(const ForgeTarget& target, const net::SlotItem* cell) {
  if (cell == nullptr || cell->item_id != target.item_id) return false;
  if (cell->tier == target.expected_tier) return true;
  return target.state == ForgeTargetState::Waiting && cell->tier == target.old_tier;
}

}  // namespace

// Works out where a cell went from the change in item count: the same count keeps the slot, one
// more must be an insertion at the front, and one less must be a single removal. Other changes
// give Unknown with the slot as it was.
SlotTrackResult track_container_slot(const net::OpenContainer& old_copy, const net::OpenContainer& new_copy,
                                     std::uint8_t slot) {
  const SlotTrackResult unknown{SlotTrack::Unknown, slot};
  if (!same_container(old_copy, new_copy)) return unknown;
  const std::vector<net::SlotItem>& was = old_copy.items;
  const std::vector<net::SlotItem>& now = new_copy.items;
  if (slot >= was.size()) return unknown;
  // The contents are not compared here, so the cell may hold something else now. Callers must
  // still check the item, as collect_forge_items does after tracking.
  if (now.size() == was.size()) return {SlotTrack::Follows, slot};
  if (now.size() == was.size() + 1) {
    // The old cells must all reappear one place later: {A, B} becoming {X, A, B} moves slot 1 to
    // 2, while {A, X, B} gives Unknown.
    if (!std::equal(was.begin(), was.end(), now.begin() + 1)) return unknown;
    return {SlotTrack::Follows, slot_byte(std::size_t{slot} + 1)};
  }
  if (now.size() + 1 != was.size()) return unknown;

  // One item went: i is where the copies first differ, and everything after it moved up by one.
  std::size_t i = 0;
  while (i < now.size() && was[i] == now[i]) ++i;
  // i is at most now.size(), which is one less than was.size(), so the first range cannot start
  // past the end. If the last item went, both ranges are empty and match.
  if (!std::equal(was.begin() + static_cast<std::ptrdiff_t>(i) + 1, was.end(),
                  now.begin() + static_cast<std::ptrdiff_t>(i))) {
    return unknown;
  }
  // The run of cells equal to the one that went, ending at it: any of them may have been taken.
  const std::size_t run_start = i - ui::count_equal_before(std::span<const net::SlotItem>(was), i).count;
  // Take {A, B, B, C} becoming {A, B, C}: the copies first differ at i = 2 and the run of B starts
  // at 1. Slot 0 lies before the run and stays, slot 3 lies after it and becomes 2, and slots 1
  // and 2 are NearEqual.
  if (run_start > slot) return {SlotTrack::Follows, slot};
  if (i < slot) return {SlotTrack::Follows, static_cast<std::uint8_t>(slot - 1)};
  // A run of one leaves no doubt about which cell went. Here slot equals i, since the two tests
  // above ruled out the other positions.
  if (run_start == i) return {SlotTrack::Gone, slot};
  // The run starts before i, so i is at least 1 and i - 1 is the last equal cell left. In the
  // example above, slot 2 becomes 1 and slot 1 stays.
  return {SlotTrack::NearEqual, slot_byte(std::min<std::size_t>(slot, i - 1))};
}

// Confirms the target against the given copies, moves it within its container if needed, or drops
// it to None. A returned mark means the target still points at a matching cell.
std::optional<ForgeSourceMark> check_forge_sources(ForgeState& state, const std::optional<ForgeInventory>& inventory,
                                                   const std::optional<std::vector<net::OpenContainer>>& containers) {
  ForgeTarget& target = state.target;
  if (target.state == ForgeTargetState::None) return std::nullopt;
  // The target is captured by reference, so a mark made after the slot moves carries the new slot.
  const auto mark = [&target] {
    return ForgeSourceMark{target.location, target.item_id, target.old_tier, target.expected_tier};
  };
  if (target_stands(target, cell_at(inventory, containers, target.location))) return mark();
  if (auto* at = std::get_if<net::ItemLocation::Container>(&target.location.where)) {
    if (const net::OpenContainer* container = container_with(containers, at->container)) {
      // The expected tier is searched through the whole container before the old one. While
      // waiting at slot 2, a forged item in slot 9 beats an unforged one in slot 3.
      std::optional<std::size_t> found = nearest_cell(*container, target.item_id, target.expected_tier, at->slot);
      if (!found && target.state == ForgeTargetState::Waiting) {
        found = nearest_cell(*container, target.item_id, target.old_tier, at->slot);
      }
      if (found) {
        at->slot = slot_byte(*found);
        return mark();
      }
    }
  }
  // Reached when the search fails, when the container is not in the list, and for an inventory
  // target whose own cell no longer matches, as those are not searched for.
  target.state = ForgeTargetState::None;
  return std::nullopt;
}

// Takes in new copies in a fixed order: shift the forge slots and the target by comparing old with
// new, then check each against what its cell now holds. Checking first would test stale slot
// numbers.
void collect_forge_items(ForgeState& state, const std::optional<ForgeInventory>& inventory,
                         const std::vector<net::OpenContainer>& containers) {
  // The old copies must be taken out before state.containers is overwritten below, or there would
  // be nothing to compare with.
  std::optional<std::vector<net::OpenContainer>> old_copies = std::move(state.containers);
  state.inventory = inventory;
  state.containers = containers;

  const ForgeResult* result = state.result ? &*state.result : nullptr;
  // A result counts as current when it is for this tab, answers the present serial with a
  // confirmation number other than zero, and nothing has been changed since.
  const bool current = result != nullptr && result->operation == static_cast<std::uint8_t>(state.tab) &&
                       result->request_tail && result->request_tail->confirmation_number != 0 &&
                       result->request_tail->request_number == state.serial && !state.dirty;
  const bool stale = !current;
  bool ask_preview = false;

  if (old_copies) {
    for (ForgeSlotEntry& slot : state.slots) {
      if (!slot.filled()) continue;
      auto* at = std::get_if<net::ItemLocation::Container>(&slot.location.where);
      if (at == nullptr) continue;
      const net::OpenContainer* old_copy = container_with(*old_copies, at->container);
      const net::OpenContainer* new_copy = container_with(containers, at->container);
      if (old_copy == nullptr || new_copy == nullptr) continue;
      const SlotTrackResult tracked = track_container_slot(*old_copy, *new_copy, at->slot);
      // Gone, Unknown and NearEqual all empty the slot, because none of them tells for certain
      // which cell the player's item is in now.
      if (tracked.code == SlotTrack::Follows) {
        if (tracked.slot == at->slot) continue;
        at->slot = tracked.slot;
        // A shifted slot still holds the same item, so a current result stays good. A new preview
        // is asked for just when the result was already stale.
        ask_preview = ask_preview || stale;
      } else {
        slot = ForgeSlotEntry{};
        ask_preview = true;
      }
    }
    follow_target(state.target, *old_copies, containers);
  }

  // Called for its effect on the target; the returned mark is not needed here.
  check_forge_sources(state, state.inventory, state.containers);

  for (ForgeSlotEntry& slot : state.slots) {
    if (!slot.filled()) continue;
    const net::SlotItem* cell = cell_at(state.inventory, state.containers, slot.location);
    // Until an entry is Found its tier is not known, so any tier passes and is recorded. After
    // that the tier must match: an entry found at tier 2 is emptied once its cell shows tier 3.
    const bool holds = cell != nullptr && cell->item_id == slot.item_id &&
                       (slot.state != ForgeSlotState::Found || cell->tier == slot.tier);
    if (holds) {
      slot.state = ForgeSlotState::Found;
      slot.tier = cell->tier;
    } else {
      slot = ForgeSlotEntry{};
      ask_preview = true;
    }
  }
  // Salvage keeps its entries as a list without gaps, while the other tabs give each position a
  // meaning and keep empty ones. Erasing waits until the loops are done, as they hold references
  // into the vector.
  if (state.tab == ForgeTab::Salvage) std::erase_if(state.slots, [](const ForgeSlotEntry& s) { return !s.filled(); });
  // The flag is raised here but never lowered, so a request that was already pending survives.
  if (ask_preview) state.dirty = true;
}

}  // namespace kavra::app
