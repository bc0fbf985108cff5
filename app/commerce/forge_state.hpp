#pragma once
// The forge's state: the items the player placed for one forge operation, the server's last
// answer, the outcome reveal and where the forged item is expected to appear. The server decides
// every outcome; this state only keeps references to the player's own items true while the
// inventory and the containers change, and says what to ask the server next.
//
// A plain record with functions, UI thread only; no toolkit and no network here. The App holds
// it as an optional value while the forge window is open.
//
//   [SECTION] Records
//   [SECTION] Slots
//   [SECTION] Questions other code asks
//   [SECTION] Keeping the slots true
//   [SECTION] The server's answer and the reveal
//   [SECTION] Requests

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "net/guild.hpp"
#include "net/model.hpp"
#include "net/protocol_types.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Records
// ---------------------------------------------------------------------------------------------

// The forge operation the window is set to; the values are the wire's tab bytes.
enum class ForgeTab : std::uint8_t { Salvage = 1, Refine = 2, Reforge = 3, Fuse = 4, Transfer = 5 };

// The tabs in the strip's order.
inline constexpr std::array<ForgeTab, 5> k_forge_tabs = {ForgeTab::Refine, ForgeTab::Reforge, ForgeTab::Fuse,
                                                         ForgeTab::Transfer, ForgeTab::Salvage};

std::string_view forge_tab_label(ForgeTab tab);
std::string_view forge_tab_description(ForgeTab tab);

// The most Salvage entries at a time.
inline constexpr std::size_t k_forge_salvage_max = 30;

// The refusals of a placement, shown in the status line.
inline constexpr std::string_view k_forge_only_carried = "Only items you carry: from your equipment or a backpack.";
inline constexpr std::string_view k_forge_already_placed = "That item is already in another slot.";
inline constexpr std::string_view k_forge_fusion_same = "A fusion takes three of the same item.";
inline constexpr std::string_view k_forge_only_tiered = "Only tiered items can be forged.";
inline constexpr std::string_view k_forge_every_slot_taken =
    "Every slot is taken: right-click one to take its item out.";
// "At most {} items at a time." with the Salvage limit.
std::string forge_salvage_limit_text();

enum class ForgeSlotState : std::uint8_t {
  Placed = 0,  // not yet found in the copies of inventory and containers
  Found = 1,   // found there with the same item id
  Empty = 2,
};

struct ForgeSlotEntry {
  net::ItemLocation location;  // Inventory or Container only
  std::uint16_t item_id = 0;
  ForgeSlotState state = ForgeSlotState::Empty;
  std::uint8_t tier = 0;  // as found in the copies; 0 while not found
  bool filled() const { return state != ForgeSlotState::Empty; }
  friend bool operator==(const ForgeSlotEntry&, const ForgeSlotEntry&) = default;
};

// The server's forge answer as the reader gives it: `lines` are the rows by slot, `available` the
// valid flag, `state` the outcome, `reveal` the performed flag, `request_tail` the serial and token.
using ForgeResult = net::ForgeOutcome;
// One item of a forge request.
using ForgeItemRef = net::ForgeSlotEntry;

// The forge's own copies of the ten inventory cells and of the open containers.
using ForgeInventory = std::array<std::optional<net::SlotItem>, net::kInventorySlots>;

enum class ForgeRevealPhase : std::uint8_t { Armed = 0, Running = 1, None = 2 };

struct ForgeReveal {
  ForgeRevealPhase phase = ForgeRevealPhase::None;
  double start_time = 0.0;  // seconds of the UI clock
  bool revealed = false;
  double reveal_time = 0.0;
  std::optional<std::string> name;  // none until the server's outcome arrives
  std::string text;
  std::uint16_t result_item_id = 0;
  bool success = false;
  std::uint8_t tier = 0;
  std::uint16_t forging_item_id = 0;
  friend bool operator==(const ForgeReveal&, const ForgeReveal&) = default;
};

enum class ForgeTargetState : std::uint8_t { Waiting = 0, Confirmed = 1, None = 2 };

// Where the forged item is expected to appear, so that the HUD can mark it.
struct ForgeTarget {
  net::ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint8_t old_tier = 0;
  std::uint8_t expected_tier = 0;
  ForgeTargetState state = ForgeTargetState::None;
  friend bool operator==(const ForgeTarget&, const ForgeTarget&) = default;
};

struct ForgeState {
  ForgeReveal reveal;
  std::vector<ForgeSlotEntry> slots;
  std::optional<ForgeResult> result;
  std::optional<std::string> status;
  std::optional<ForgeInventory> inventory;
  std::optional<std::vector<net::OpenContainer>> containers;
  ForgeTarget target;
  std::uint32_t serial = 0;  // of the last preview request; never 0 once one was sent
  bool dirty = false;        // the selection changed since the last preview request
  ForgeTab tab = ForgeTab::Refine;
};

// Refine, one empty slot, nothing else.
ForgeState new_forge_state();

// ---------------------------------------------------------------------------------------------
// [SECTION] Slots
// ---------------------------------------------------------------------------------------------

// The tab's empty set of slots: none on Salvage, three on Fuse, two on Transfer, else one.
std::vector<ForgeSlotEntry> empty_forge_slots(ForgeTab tab);

// The tab's empty set; clears `dirty` and `status` and the held result's rows, summary, notice
// and valid flag. On a tab change and by Cancel.
void reset_forge_slots(ForgeState& state);

// Checks and stores an item at a slot (on Salvage an index at or past the end appends). Returns
// the refusal, or none; placing an item into the slot that already holds it changes nothing.
std::optional<std::string> place_forge_item(ForgeState& state, std::size_t slot_index,
                                            const net::ItemLocation& location, std::uint16_t item_id);

// Appends on Salvage, else fills the first empty slot; the refusal (or none) becomes `status`.
void add_forge_item(ForgeState& state, const net::ItemLocation& location, std::uint16_t item_id);

// Takes the item out when a filled slot refers to `location`, else puts it in (add_forge_item).
void toggle_forge_item(ForgeState& state, const net::ItemLocation& location, std::uint16_t item_id);

// Takes the item of one slot out (a right-click on the slot): on Salvage the entry goes.
void take_out_forge_slot(ForgeState& state, std::size_t slot_index);

bool forge_any_filled(const ForgeState& state);

// ---------------------------------------------------------------------------------------------
// [SECTION] Questions other code asks
// ---------------------------------------------------------------------------------------------

// A filled slot refers to `location`, or the target stands there: nothing may move it or use it.
bool forge_holds_item(const ForgeState& state, const net::ItemLocation& location);
// A filled slot refers to `location` and the target (if any) is elsewhere: the HUD marks it.
bool forge_slot_holds_item(const ForgeState& state, const net::ItemLocation& location);
// Any slot is filled; then a fresh preview is asked for, since a trade can move the items.
bool forge_has_items(ForgeState& state);

// ---------------------------------------------------------------------------------------------
// [SECTION] Keeping the slots true
// ---------------------------------------------------------------------------------------------

// How one container slot fared between two copies of the container.
enum class SlotTrack : std::uint8_t {
  Follows = 0,    // the slot's item is at `slot`
  NearEqual = 1,  // one of several equal items around the slot went; `slot` is the best guess
  Gone = 2,       // exactly this slot's item went
  Unknown = 3,    // another container, or a change that cannot be followed
};
struct SlotTrackResult {
  SlotTrack code = SlotTrack::Unknown;
  std::uint8_t slot = 0;
  friend bool operator==(const SlotTrackResult&, const SlotTrackResult&) = default;
};
SlotTrackResult track_container_slot(const net::OpenContainer& old_copy, const net::OpenContainer& new_copy,
                                     std::uint8_t slot);

// The target as the HUD highlights it.
struct ForgeSourceMark {
  net::ItemLocation location;
  std::uint16_t item_id = 0;
  std::uint8_t old_tier = 0;
  std::uint8_t expected_tier = 0;
  friend bool operator==(const ForgeSourceMark&, const ForgeSourceMark&) = default;
};

// Re-finds the target in the given copies, moving or clearing it; its mark while it stands.
std::optional<ForgeSourceMark> check_forge_sources(ForgeState& state, const std::optional<ForgeInventory>& inventory,
                                                   const std::optional<std::vector<net::OpenContainer>>& containers);

// Takes new copies, follows or drops the slots whose items moved or vanished, re-finds the target
// and re-verifies every slot.
void collect_forge_items(ForgeState& state, const std::optional<ForgeInventory>& inventory,
                         const std::vector<net::OpenContainer>& containers);

// ---------------------------------------------------------------------------------------------
// [SECTION] The server's answer and the reveal
// ---------------------------------------------------------------------------------------------

void apply_forge_result(ForgeState& state, const ForgeResult& result);

// Arms a reveal without a server (the start-up demo words).
void set_forge_preview(ForgeState& state, std::uint16_t item_id, bool success, std::uint8_t tier, std::string name,
                       std::string text);

// The held result belongs to the current tab.
bool forge_result_current_tab(const ForgeState& state);

// Seconds the reveal waits after Confirm, and how long after the reveal OK appears.
inline constexpr double k_forge_reveal_wait = 1.6;
inline constexpr double k_forge_reveal_ok_delay = 0.6;
// Without the server's outcome the target is released after this long; with it, after the longer.
inline constexpr double k_forge_target_wait = 15.0;
inline constexpr double k_forge_target_keep = 120.0;

// One frame of the reveal's clock: starts an armed reveal and reveals it once the outcome is
// there and the wait is over.
void advance_forge_reveal(ForgeReveal& reveal, double now);
bool forge_reveal_ok_shown(const ForgeReveal& reveal, double now);
// Releases the target when the reveal is not running or has waited too long.
void release_forge_target(ForgeState& state, double now);
// The OK button of the reveal.
void finish_forge_reveal(ForgeState& state);

// ---------------------------------------------------------------------------------------------
// [SECTION] Requests
// ---------------------------------------------------------------------------------------------

struct ForgePreview {
  std::vector<ForgeItemRef> items;
  std::uint32_t serial = 0;
  ForgeTab tab = ForgeTab::Refine;
  friend bool operator==(const ForgePreview&, const ForgePreview&) = default;
};
struct ForgeConfirm {
  std::vector<ForgeItemRef> items;
  bool token_valid = false;
  std::uint32_t token = 0;
  ForgeTab tab = ForgeTab::Refine;
  friend bool operator==(const ForgeConfirm&, const ForgeConfirm&) = default;
};
struct ForgeClose {
  friend bool operator==(const ForgeClose&, const ForgeClose&) = default;
};
using ForgeAction = std::variant<ForgePreview, ForgeConfirm, ForgeClose>;

// The items of a request: on Salvage the filled entries, else every slot in order with an empty
// one as the no-location form with item id 0.
std::vector<ForgeItemRef> forge_request_items(const ForgeState& state);

// After the window each frame: a changed selection asks for a preview (or, with nothing placed,
// drops the shown preview).
void forge_preview_cycle(ForgeState& state, std::vector<ForgeAction>& actions);

// The player can pay the held result's costs.
bool forge_affordable(const ForgeResult& result);
bool forge_confirm_enabled(const ForgeState& state);
// The Confirm button's click: the request, the armed reveal and the target.
void confirm_forge(ForgeState& state, std::vector<ForgeAction>& actions);

// The item whose picture marks the title bar (forge dust) and the Salvage reveal.
inline constexpr std::uint16_t k_forge_dust_item = 5245;

}  // namespace kavra::app
