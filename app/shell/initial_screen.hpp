#pragma once
// How the client starts: on the login form (the normal case), directly in the game world without
// a server (the map preview), or on the login form with a login already under way (the automatic
// login). The same step fixes the player's start position and look.
//
// | variable                    | effect                                                          |
// | PELMORA_MAP_PREVIEW         | set to any text, the empty text too: map preview                |
// | PELMORA_AUTOLOGIN_ACCOUNT   | with _PASSWORD, outside the map preview: automatic login        |
// | PELMORA_AUTOLOGIN_PASSWORD  | removed from the environment as soon as it is read; never logged|
// | PELMORA_AUTOLOGIN_NOSELECT  | present (any value): the character is not chosen automatically  |
//
// Sections:
//   [SECTION] Map preview and start position
//   [SECTION] Start look
//   [SECTION] Automatic login

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "assets/dat_file.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"
#include "platform/secret_text.hpp"
#include "render/atlas.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Map preview and start position
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint8_t k_start_floor = 7;

struct StartView {
  bool map_preview = false;
  // PELMORA_MAP_PREVIEW_POS, read only in the map preview.
  std::optional<core::Position> preview_position;
  std::uint8_t floor = k_start_floor;
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
};

// PELMORA_MAP_PREVIEW set to any valid text, the empty one included.
bool map_preview_switch();

// The mode, the preview position, the start floor and the world camera's start centre.
StartView decide_start_view(const assets::TileMap& tiles);

// The tile under the camera centre (each coordinate / 32, rounded half away from zero, saturated
// to 32-bit; not-a-number gives 0) on `floor`.
core::Position start_position(std::array<float, 2> camera_centre, std::uint8_t floor);

// "PELMORA_MAP_PREVIEW set — skipping login, rendering Position { … } directly (…)"
std::string map_preview_line(const core::Position& position);

// ---------------------------------------------------------------------------------------------
// [SECTION] Start look
// ---------------------------------------------------------------------------------------------

inline constexpr std::uint16_t k_preferred_looktype = 136;

// 136 when there is such an outfit; else the first outfit with two layers and a sprite; else the
// first outfit; 1 without outfits.
std::uint16_t start_looktype(std::span<const assets::ThingType> outfits);

// Logs the start outfit (kavra_app): "player outfit: …" at information level when the outfit
// exists, else "demo player: outfit id … not found in .dat outfits" as a warning.
void log_player_outfit(std::uint16_t looktype, std::span<const assets::ThingType> outfits,
                       const render::SpriteAtlas& atlas, const core::Position& position);

// ---------------------------------------------------------------------------------------------
// [SECTION] Automatic login
// ---------------------------------------------------------------------------------------------

struct AutoLogin {
  std::string account;
  platform::SecretText password;
};

// Both variables as valid text (empty ones too), else none. The password is the one main took from
// the environment (auto_login_secret.hpp); it is taken once, whether or not the login goes ahead.
std::optional<AutoLogin> take_auto_login();

// Wipes and forgets the automatic login's password (see discard_auto_login_password).
void scrub_auto_login_password();

// False when PELMORA_AUTOLOGIN_NOSELECT is present with any value.
bool auto_select_character_switch();

// "PELMORA_AUTOLOGIN_* set — auto-connecting to login server <host>:<port>"
std::string auto_login_line(const std::string& host, std::uint16_t port);

}  // namespace kavra::app
