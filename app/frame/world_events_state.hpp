#pragma once
// What the world and creature events keep in the application state beyond the map store and the
// frame's draw records: the death hold with its held values, the player's own records as the HUD
// shows them, the own outfit refresh mark, the animated texts, the world light's first-light
// flag, and the latency reading.
//
// Plain records, main thread only.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/frame/list_lifetimes.hpp"
#include "app/frame/minimap.hpp"
#include "core/types.hpp"
#include "net/events.hpp"

namespace kavra::app {

// Live plays on; Held follows "You are dead."; HeldWithStats once statistics arrived while held.
enum class PlayerHold : std::uint8_t { Held = 0, HeldWithStats = 1, Live = 2 };

// The kind of the position kept while held.
enum class HeldMoveKind : std::uint8_t { None, ConfirmedMove, RefusedStep };

// What the server sent while the death dialog was shown; applied when it is dismissed.
struct HeldValues {
  core::Position position;
  HeldMoveKind kind = HeldMoveKind::None;
  std::optional<net::ev::PlayerStats> stats;
  std::optional<net::ev::PlayerSkills> skills;
  std::optional<net::ev::InventorySlot> inventory;
  std::optional<net::ev::PlayerIcons> icons;
};

// The player's values as the HUD shows them in the game.
struct PlayerRecords {
  std::optional<net::ev::PlayerStats> stats;
  std::optional<net::ev::PlayerSkills> skills;
  std::optional<net::ev::InventorySlot> inventory;
  std::optional<net::ev::PlayerIcons> icons;
  std::uint16_t speed = 0;
  std::uint8_t skull = 0;
  std::uint8_t shield = 0;
};

struct LatencyReading {
  std::uint32_t milliseconds = 0;
  std::chrono::steady_clock::time_point read_at;
};

struct WorldEventsState {
  PlayerHold hold = PlayerHold::Live;
  HeldValues held;
  PlayerRecords hud;
  std::uint8_t own_skull = 0;
  std::uint8_t own_shield = 0;
  std::vector<AnimatedTextEntry> animated_texts;
  // No world light has arrived yet: the first one is shown at once, later ones fade.
  bool awaiting_first_light = true;
  std::optional<LatencyReading> latency;
};

}  // namespace kavra::app
