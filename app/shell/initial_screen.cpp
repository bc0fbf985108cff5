/*
 * Decides how the client starts, from environment settings, the map and the outfit list. The view
 * comes first: its camera centre, in pixels, and its floor are what start_position turns back into
 * a tile. The look is chosen independently and then checked against the outfits and the atlas for
 * the log. The automatic login combines an account read here with a password that was captured
 * earlier and can be taken only once.
 */
#include "app/shell/initial_screen.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <span>

#include <fmt/format.h>

#include "app/shell/auto_login_secret.hpp"
#include "app/shell/env.hpp"
#include "app/shell/gpu_resources.hpp"
#include "app/shell/switches.hpp"
#include "core/debug_text.hpp"
#include "core/log.hpp"
#include "core/text.hpp"
#include "platform/wipe.hpp"

namespace kavra::app {

namespace {

constexpr const char* k_map_preview_var = "PELMORA_MAP_PREVIEW";
constexpr const char* k_account_var = "PELMORA_AUTOLOGIN_ACCOUNT";
constexpr const char* k_noselect_var = "PELMORA_AUTOLOGIN_NOSELECT";

// Inverse of the tile-to-pixel scaling in start_camera_centre. A centre between two tiles goes
// outwards: 368 pixels is 11.5 and gives 12, while -16 is -0.5 and gives -1.
std::int32_t tile_coordinate(float pixels) {
  // std::round rounds halves away from zero.
  return core::saturating_cast<std::int32_t>(std::round(static_cast<double>(pixels) / 32.0));
}

// The atlas page of a sprite, none when the atlas has no entry for it (sprite ids 1 to the sheet's
// count have one).
std::optional<std::uint32_t> sprite_page(const render::SpriteAtlas& atlas, std::uint16_t sprite_id) {
  // Entry 0 stands for no sprite, so it is refused even though the index exists; the second test
  // keeps the lookup within the table.
  if (sprite_id == 0 || sprite_id >= atlas.entries.size()) return std::nullopt;
  return atlas.entries[sprite_id].page;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] Map preview and start position
// ---------------------------------------------------------------------------------------------

bool map_preview_switch() { return env_text(k_map_preview_var).has_value(); }

// The preview can be on without a position; the view then keeps floor 7, the same floor whose
// tiles start_camera_centre measures for the centre. With a position, floor and centre both come
// from it, so the three values always agree.
StartView decide_start_view(const assets::TileMap& tiles) {
  StartView view;
  view.map_preview = map_preview_switch();
  if (view.map_preview) view.preview_position = map_preview_pos_setting();
  if (view.preview_position) view.floor = static_cast<std::uint8_t>(view.preview_position->z);
  view.camera_centre = start_camera_centre(tiles, view.preview_position);
  return view;
}

// For a preview at (100, 200) the centre is (3200, 6400), and this returns (100, 200) again.
core::Position start_position(std::array<float, 2> camera_centre, std::uint8_t floor) {
  return core::Position{tile_coordinate(camera_centre[0]), tile_coordinate(camera_centre[1]),
                        static_cast<std::int8_t>(floor)};
}

std::string map_preview_line(const core::Position& position) {
  return fmt::format(
      "PELMORA_MAP_PREVIEW set — skipping login, rendering {} directly (no server connection; WASD/QEZC + "
      "PageUp/PageDown still work)",
      core::debug_text(position));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Start look
// ---------------------------------------------------------------------------------------------

std::uint16_t start_looktype(std::span<const assets::ThingType> outfits) {
  // Searches the whole list for the preferred look before any fallback, so its place in the list
  // does not matter.
  for (const assets::ThingType& outfit : outfits) {
    if (outfit.id == k_preferred_looktype) return k_preferred_looktype;
  }
  for (const assets::ThingType& outfit : outfits) {
    if (outfit.layers >= 2 && !outfit.sprite_ids().empty()) return outfit.id;
  }
  if (!outfits.empty()) return outfits.front().id;
  // With no outfits this id matches nothing, and log_player_outfit reports it with its warning.
  return 1;
}

void log_player_outfit(std::uint16_t looktype, std::span<const assets::ThingType> outfits,
                       const render::SpriteAtlas& atlas, const core::Position& position) {
  const assets::ThingType* outfit = nullptr;
  for (const assets::ThingType& candidate : outfits) {
    if (candidate.id == looktype) {
      outfit = &candidate;
      break;
    }
  }
  if (!outfit) {
    log::warn("kavra_app", "demo player: outfit id {} not found in .dat outfits", looktype);
    return;
  }
  // Comes after the warning, so a missing outfit is reported even when information messages are
  // off; it spares the lookups below.
  if (!log::enabled(log::Level::Info, "kavra_app")) return;
  std::optional<std::uint16_t> base_id;
  if (!outfit->sprite_ids().empty()) base_id = outfit->sprite_ids().front();
  std::optional<std::uint32_t> base_slot;
  // A sprite id can be present while its page is none, when the id is 0 or beyond the atlas table.
  if (base_id) base_slot = sprite_page(atlas, *base_id);
  std::optional<std::uint16_t> mask_id;
  // The first layer fills width * height entries, so the second begins right after it: for a 2 by
  // 2 outfit at index 4. The size check covers outfits whose sprite list is shorter than their
  // layer count suggests.
  const std::size_t mask_index = std::size_t{outfit->width} * outfit->height;
  if (outfit->layers >= 2 && mask_index < outfit->sprite_ids().size()) mask_id = outfit->sprite_ids()[mask_index];
  std::optional<std::uint32_t> mask_slot;
  if (mask_id) mask_slot = sprite_page(atlas, *mask_id);
  log::info("kavra_app",
            "player outfit: outfit={} layers={} sprite_ids.len()={} pos={} base_id={} base_slot={} "
            "mask_id={} mask_slot={}",
            looktype, outfit->layers, outfit->sprite_ids().size(), core::debug_text(position),
            core::debug_optional(base_id), core::debug_optional(base_slot), core::debug_optional(mask_id),
            core::debug_optional(mask_slot));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Automatic login
// ---------------------------------------------------------------------------------------------

void scrub_auto_login_password() { discard_auto_login_password(); }

// Both values are fetched before either is tested. Returning early on a missing account would
// leave the password untaken.
std::optional<AutoLogin> take_auto_login() {
  std::optional<std::string> account = env_text(k_account_var);
  // Taken from the environment (and wiped there) at the start of main.
  std::optional<platform::SecretText> password = take_auto_login_password();
  if (!account || !password) return std::nullopt;
  return AutoLogin{std::move(*account), std::move(*password)};
}

// Tests mere presence with getenv instead of env_text, so a value that is not valid text counts
// too.
bool auto_select_character_switch() { return std::getenv(k_noselect_var) == nullptr; }

// Names only the server; the account and password stay out of the log text.
std::string auto_login_line(const std::string& host, std::uint16_t port) {
  return fmt::format("PELMORA_AUTOLOGIN_* set — auto-connecting to login server {}:{}", host, port);
}

}  // namespace kavra::app
