// The server's forge answers, the outcome reveal's clock and the requests the forge asks for.
#include <algorithm>

#include "app/commerce/forge_state.hpp"

namespace kavra::app {

namespace {

constexpr std::uint8_t k_outcome_success = 1;
constexpr std::uint8_t k_outcome_failure = 2;
constexpr std::uint8_t k_outcome_refused = 3;

// A refused outcome is never decided, even with the reveal flag set, and a success or failure
// without that flag is not decided either.
bool decided(const ForgeResult& result) {
  return result.reveal && (result.state == k_outcome_success || result.state == k_outcome_failure);
}

// The held result answers the last preview of this tab, and nothing changed since.
bool token_current(const ForgeState& state) {
  if (!forge_result_current_tab(state) || state.dirty) return false;
  const auto& tail = state.result->request_tail;
  return tail && tail->confirmation_number != 0 && tail->request_number == state.serial;
}

// Where the forged item will appear: the receiving item on Transfer, the first item on Fuse.
ForgeTarget confirm_target(const ForgeState& state) {
  const auto verified = [](const ForgeSlotEntry& s) { return s.state == ForgeSlotState::Found; };
  if (state.tab == ForgeTab::Transfer && state.slots.size() == 2) {
    const ForgeSlotEntry& left = state.slots[0];
    const ForgeSlotEntry& right = state.slots[1];
    // The tier check keeps the subtraction from wrapping below zero. A left item of tier 3 gives
    // an expected tier of 2 at the right item's location.
    if (verified(left) && left.tier >= 1 && verified(right)) {
      return ForgeTarget{right.location, right.item_id, right.tier, static_cast<std::uint8_t>(left.tier - 1),
                         ForgeTargetState::Waiting};
    }
  } else if (state.tab == ForgeTab::Fuse && !state.slots.empty()) {
    const ForgeSlotEntry& first = state.slots[0];
    // Tier 255 is left out because one more would not fit the byte and would become 0.
    if (verified(first) && first.tier < 255) {
      return ForgeTarget{first.location, first.item_id, first.tier, static_cast<std::uint8_t>(first.tier + 1),
                         ForgeTargetState::Waiting};
    }
  }
  return ForgeTarget{};
}

// Picks the item whose picture shakes during the reveal: forge dust on Salvage, the receiving
// second slot on Transfer, else the first slot. An empty slot gives 0.
std::uint16_t forging_item(const ForgeState& state) {
  if (state.tab == ForgeTab::Salvage) return k_forge_dust_item;
  const std::size_t index = state.tab == ForgeTab::Transfer ? 1 : 0;
  if (index >= state.slots.size() || !state.slots[index].filled()) return 0;
  return state.slots[index].item_id;
}

}  // namespace

bool forge_result_current_tab(const ForgeState& state) {
  return state.result && state.result->operation == static_cast<std::uint8_t>(state.tab);
}

void apply_forge_result(ForgeState& state, const ForgeResult& result) {
  if (result.request_tail) {
    const std::uint32_t serial = result.request_tail->request_number;
    // An answer to an older preview: the newer one is on its way.
    if (serial != 0 && serial != state.serial) return;
    // A refusal tied to no preview: its text becomes the status, and the dirty flag makes
    // forge_preview_cycle ask again if items are still placed.
    if (serial == 0 && !result.reveal && result.state == k_outcome_refused) {
      state.status = result.status_text;
      state.dirty = true;
    }
  }

  ForgeReveal& reveal = state.reveal;
  // A missing name means the reveal still waits for its outcome. Once the name is set, later
  // results leave the reveal as it is.
  if (reveal.phase != ForgeRevealPhase::None && !reveal.name) {
    if (decided(result)) {
      reveal.name = result.result_text_a;
      reveal.text = result.result_text_b;
      // A result that names no item falls back to the one being forged, so the reveal still has a
      // picture to look up.
      reveal.result_item_id = result.result_item != 0 ? result.result_item : reveal.forging_item_id;
      reveal.success = result.state == k_outcome_success;
      reveal.tier = result.result_tier;
      if (reveal.success) {
        if (state.target.state != ForgeTargetState::None) {
          state.target.state = ForgeTargetState::Confirmed;
          if (result.result_tier != 0) state.target.expected_tier = result.result_tier;
        }
      } else {
        state.target.state = ForgeTargetState::None;
      }
    } else if (result.state == k_outcome_refused) {
      // A refusal ends the waiting reveal at once, as there is no outcome to show, and gives up
      // the target with it.
      reveal.phase = ForgeRevealPhase::None;
      state.target.state = ForgeTargetState::None;
    }
  }

  if (decided(result)) {
    if (state.tab == ForgeTab::Refine || state.tab == ForgeTab::Reforge) {
      // The same item is previewed again with its new bonuses.
      state.dirty = true;
    } else {
      // The forge is ready for new items after a decided outcome. With dirty off,
      // forge_preview_cycle does not clear the rows of the result stored below.
      state.slots = empty_forge_slots(state.tab);
      state.dirty = false;
    }
  }
  state.result = result;
}

// The name is filled in from the start, so the reveal needs no answer and apply_forge_result does
// not overwrite it.
void set_forge_preview(ForgeState& state, std::uint16_t item_id, bool success, std::uint8_t tier, std::string name,
                       std::string text) {
  ForgeReveal& reveal = state.reveal;
  reveal.phase = ForgeRevealPhase::Armed;
  reveal.revealed = false;
  reveal.name = std::move(name);
  reveal.text = std::move(text);
  reveal.result_item_id = item_id;
  reveal.forging_item_id = item_id;
  reveal.success = success;
  reveal.tier = tier;
}

// The clock starts at the first call after arming, not at the click. Started at 10.0 the outcome
// shows from 11.6; if the name arrives at 14.0, it shows at the next call after that.
void advance_forge_reveal(ForgeReveal& reveal, double now) {
  if (reveal.phase == ForgeRevealPhase::Armed) {
    reveal.phase = ForgeRevealPhase::Running;
    reveal.start_time = now;
  }
  if (reveal.phase != ForgeRevealPhase::Running || reveal.revealed || !reveal.name) return;
  if (now - reveal.start_time >= k_forge_reveal_wait) {
    reveal.revealed = true;
    reveal.reveal_time = now;
  }
}

bool forge_reveal_ok_shown(const ForgeReveal& reveal, double now) {
  return reveal.phase == ForgeRevealPhase::Running && reveal.revealed &&
         now - reveal.reveal_time >= k_forge_reveal_ok_delay;
}

void release_forge_target(ForgeState& state, double now) {
  const ForgeReveal& reveal = state.reveal;
  // An armed reveal counts as having run for 0 seconds, so its target is kept. The time runs from
  // the start, not from the reveal: started at 10 without an outcome, the target goes once the
  // clock passes 25.
  const double ran = reveal.phase == ForgeRevealPhase::Running ? now - reveal.start_time : 0.0;
  const double limit = reveal.name ? k_forge_target_keep : k_forge_target_wait;
  if (reveal.phase == ForgeRevealPhase::None || ran > limit) state.target.state = ForgeTargetState::None;
}

void finish_forge_reveal(ForgeState& state) {
  state.reveal.name.reset();
  state.reveal.text.clear();
  state.reveal.phase = ForgeRevealPhase::None;
  state.target.state = ForgeTargetState::None;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Requests
// ---------------------------------------------------------------------------------------------

std::vector<ForgeItemRef> forge_request_items(const ForgeState& state) {
  constexpr std::uint8_t k_empty = static_cast<std::uint8_t>(ForgeSlotState::Empty);
  std::vector<ForgeItemRef> items;
  items.reserve(state.slots.size());
  for (const ForgeSlotEntry& slot : state.slots) {
    // Filled slots are sent with state 0 whether or not they were found in the copies. On Fuse
    // with just the middle slot filled, the list is empty, item, empty, which keeps the positions.
    if (slot.filled()) {
      items.push_back(ForgeItemRef{slot.location, slot.item_id, 0});
    } else if (state.tab != ForgeTab::Salvage) {
      // The server reads each slot at its index.
      items.push_back(ForgeItemRef{net::ItemLocation::hotkey(), 0, k_empty});
    }
  }
  return items;
}

void forge_preview_cycle(ForgeState& state, std::vector<ForgeAction>& actions) {
  if (!state.dirty) return;
  // Cleared before the request is built, so one change of the selection sends one preview and not
  // one per frame.
  state.dirty = false;
  if (forge_any_filled(state)) {
    // Wraps to 1 and skips 0, because apply_forge_result does not match the number 0 against the
    // current serial.
    state.serial = state.serial == UINT32_MAX ? 1 : state.serial + 1;
    actions.emplace_back(ForgePreview{forge_request_items(state), state.serial, state.tab});
    return;
  }
  if (state.result) {
    state.result->lines.clear();
    state.result->description.clear();
    // The rest of the held result stays, but without this flag forge_confirm_enabled refuses it.
    state.result->available = false;
  }
}

bool forge_affordable(const ForgeResult& result) {
  return result.forge_dust >= result.dust_cost && result.gold >= result.gold_cost;
}

// The tab check also proves that a result is held, which the dereference below relies on. A result
// without a tail passes on its flag and costs alone; one with a tail needs a nonzero token and the
// current serial.
bool forge_confirm_enabled(const ForgeState& state) {
  if (!forge_any_filled(state) || !forge_result_current_tab(state) || state.dirty) return false;
  const ForgeResult& result = *state.result;
  if (!result.available || !forge_affordable(result)) return false;
  if (!result.request_tail) return true;
  return result.request_tail->confirmation_number != 0 && result.request_tail->request_number == state.serial;
}

void confirm_forge(ForgeState& state, std::vector<ForgeAction>& actions) {
  state.status.reset();
  const bool token_valid = token_current(state);
  const std::uint32_t token =
      state.result && state.result->request_tail ? state.result->request_tail->confirmation_number : 0;
  // The token is sent even when it is out of date; token_valid tells the server which case it is.
  actions.emplace_back(ForgeConfirm{forge_request_items(state), token_valid, token, state.tab});
  ForgeReveal& reveal = state.reveal;
  reveal.phase = ForgeRevealPhase::Armed;
  reveal.revealed = false;
  reveal.name.reset();
  // The item and the target are read from the slots now, because apply_forge_result empties the
  // slots on most tabs when the outcome arrives.
  reveal.forging_item_id = forging_item(state);
  state.target = confirm_target(state);
}

}  // namespace kavra::app
