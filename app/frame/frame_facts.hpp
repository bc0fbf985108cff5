#pragma once
// The per-frame facts computed before the UI pass: the tile and creature under the pointer, the
// creatures' colour marks, whether the walking keys are free, the floor cut-off and the updater's
// status; and the preamble's rules for the animated item icons, the movement synchronisation
// text and the Escape key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/windows/npc_shop_state.hpp"
#include "core/types.hpp"
#include "net/model.hpp"

namespace kavra::app {

struct App;

// A float as a signed 32-bit integer: rounded towards minus infinity, saturating at the range's
// ends, NaN as 0.
std::int32_t floor_to_i32(double value);

// Where the game panel shows the world: its rectangle in physical pixels (x, y, width, height),
// screen pixels per world pixel, the world pixel at its centre and the floor it shows.
struct PanelMapping {
  std::array<float, 4> rect = {0.0f, 0.0f, 0.0f, 0.0f};
  float zoom = 1.0f;
  std::array<float, 2> view_centre = {0.0f, 0.0f};
  std::uint8_t floor = 7;
};

// The tile under a pointer given in physical pixels, when it lies inside the panel.
std::optional<core::Position> tile_under_pointer(std::array<float, 2> pointer, const PanelMapping& panel);

// The walking keys are blocked: with the keyboard wanted by the toolkit they are free only when no
// NPC window is active and the HUD allows it (its chat line is the field holding the keyboard);
// without, only when no NPC window is active; and even then an open dialog blocks them.
bool walk_keys_blocked(bool keyboard_wanted, bool npc_window_active, bool hud_allows, bool dialog_open);

// What the Escape key may act on: it was pressed, no text field has the keyboard and nothing
// else that Escape would close is open.
struct EscapeGate {
  bool pressed = false;
  bool keyboard_wanted = false;
  bool death_dialog_open = false;
  bool context_menu_open = false;
  bool use_with_pending = false;
  bool modal_open = false;
  bool hud_popup_open = false;
};
bool escape_acts(const EscapeGate& gate);

// The frame an animated icon shows `elapsed_ms` after the start: a duration of 0 (or none) counts
// as 500 ms; an icon without frames shows none.
std::optional<std::size_t> animated_icon_frame(std::uint64_t elapsed_ms, std::optional<std::uint32_t> duration_ms,
                                               std::size_t frame_count);

// The movement synchronisation text.
struct SyncCreature {
  std::uint32_t id = 0;
  std::string name;
  core::Position position;
  bool gliding = false;
};
struct SyncFacts {
  core::Position player;
  core::Position server;
  bool prewalk = false;
  std::size_t queued = 0;
  std::uint16_t speed = 0;
  std::uint32_t ground = 0;
  std::uint32_t step_ms = 0;
};
// The player creatures (collect_player_creatures picks them) follow in ascending id order.
std::string sync_debug_text(const SyncFacts& facts, std::span<const SyncCreature> creatures);

// The per-frame facts phase over the application state.
void frame_facts_phase(App& app, FrameScratch& scratch);

}  // namespace kavra::app
