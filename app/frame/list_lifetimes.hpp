#pragma once
// The short-lived visual lists of the frame (animated texts, speech bubbles, magic effects and
// projectiles) with their lifetimes, and the other list rules the frame and the HUD rely on: the
// stacking level of animated texts, the creature table, NPC shop windows in reach and the minimap
// markers.
//
// An entry's age is now minus its creation instant (zero when created in the future). An entry stays
// while its age is below its lifetime and goes at the first prune at which the age has reached it.
// Pruning keeps the order of the survivors. Nothing here logs.
//
// The rules over records owned elsewhere (creatures, shop windows, markers, thing types) are templates
// that read only these members: creature .id, .name, .position; shop window .npc_name; marker .x, .y,
// .z; effect thing type .frames.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/frame/frame_state.hpp"
#include "core/types.hpp"

namespace kavra::app {

using FrameClock = std::chrono::steady_clock;
using Millis = std::chrono::milliseconds;

//-----------------------------------------------------------------------------
// [SECTION] Timed lists
//-----------------------------------------------------------------------------

struct AnimatedTextEntry {
  std::string text;
  FrameClock::time_point created;
  core::Position position;
  std::uint8_t colour = 0;
  std::uint8_t level = 0;  // stacking level at its position, 0 to 6
};

struct SpeechBubble {
  std::string speaker;
  std::string text;
  FrameClock::time_point created;
  core::Position position;
  std::uint8_t speak_kind = 0;
};

inline constexpr Millis kAnimatedTextLifetime{1000};
inline constexpr Millis kEffectFrameTime{75};
// New animated texts stack above those at the same tile younger than this.
inline constexpr Millis kTextStackWindow{500};
inline constexpr std::uint8_t kMaxTextLevel = 6;

FrameClock::duration age_of(FrameClock::time_point created, FrameClock::time_point now);

// max(4000, 60 x characters of the text) ms; characters are the UTF-8 bytes that are not continuation
// bytes. The speaker's name does not count.
Millis speech_bubble_lifetime(const SpeechBubble& bubble);
// 150 x the square root of the tiles' Euclidean distance, in single precision, truncated to whole ms
// (floors are not used): 150 ms for one tile, 212 ms for two, 300 ms for four.
Millis projectile_flight_time(const core::Position& source, const core::Position& target);
// max(1, frames) x 75 ms.
Millis effect_lifetime(std::uint8_t frames);

void retain_young_texts(std::vector<AnimatedTextEntry>& texts, FrameClock::time_point now);
void retain_live_speech_texts(std::vector<SpeechBubble>& bubbles, FrameClock::time_point now);
void retain_flying_missiles(std::vector<Projectile>& projectiles, FrameClock::time_point now);

// Effect id e lives by the frame count of effects[e - 1]; an id of 0 or beyond the list goes at once.
template <class EffectType>
void retain_running_effects(std::vector<MapEffect>& effects, std::span<const EffectType> effect_types,
                            FrameClock::time_point now) {
  std::erase_if(effects, [&](const MapEffect& effect) {
    if (effect.effect_id == 0 || effect.effect_id > effect_types.size()) return true;
    const Millis lifetime = effect_lifetime(static_cast<std::uint8_t>(effect_types[effect.effect_id - 1].frames));
    return age_of(effect.start, now) >= lifetime;
  });
}

// The highest level + 1 among the texts at that tile (x, y and floor) younger than 500 ms, or `level`
// when that is higher.
std::uint8_t recent_height_at_position(std::span<const AnimatedTextEntry> texts, const core::Position& position,
                                       std::uint8_t level, FrameClock::time_point now);
// The stacking level of a text appended now at that tile: 0 on a quiet tile, at most 6.
std::uint8_t new_text_level(std::span<const AnimatedTextEntry> texts, const core::Position& position,
                            FrameClock::time_point now);

//-----------------------------------------------------------------------------
// [SECTION] Minimap markers
//-----------------------------------------------------------------------------

// max(|dx|, |dy|), saturated to the 32-bit range.
std::int32_t chebyshev_distance(std::int32_t ax, std::int32_t ay, std::int32_t bx, std::int32_t by);

// The marker of `floor` nearest (Chebyshev) to (x, y) at a distance strictly below `limit`, with that
// distance; on a tie the earlier marker stays. Without one, `choice` and `limit` come back unchanged.
template <class Marker>
std::pair<const Marker*, std::int32_t> nearest_on_floor_within(std::span<const Marker> markers, std::uint8_t floor,
                                                               std::int32_t x, std::int32_t y, std::int32_t limit,
                                                               const Marker* choice) {
  for (const Marker& marker : markers) {
    if (marker.z != floor) continue;
    const std::int32_t distance = chebyshev_distance(marker.x, marker.y, x, y);
    if (distance < limit) {
      limit = distance;
      choice = &marker;
    }
  }
  return {choice, limit};
}

// The marker of `floor` nearest to (x, y), the earliest of equally near ones, with its distance.
template <class Marker>
std::optional<std::pair<std::size_t, std::int32_t>> nearest_marker_on_floor(std::span<const Marker> markers,
                                                                            std::uint8_t floor, std::int32_t x,
                                                                            std::int32_t y) {
  const auto first = std::ranges::find_if(markers, [&](const Marker& m) { return m.z == floor; });
  if (first == markers.end()) return std::nullopt;
  const auto rest = markers.subspan(static_cast<std::size_t>(first - markers.begin()) + 1);
  const auto [nearest, distance] =
      nearest_on_floor_within(rest, floor, x, y, chebyshev_distance(first->x, first->y, x, y), &*first);
  return std::pair{static_cast<std::size_t>(nearest - markers.data()), distance};
}

// Removes every marker at the position's x, y and floor.
template <class Marker>
void retain_not_at_position(std::vector<Marker>& markers, const core::Position& position) {
  std::erase_if(markers, [&](const Marker& m) {
    return m.x == position.x && m.y == position.y && static_cast<int>(m.z) == static_cast<int>(position.z);
  });
}

//-----------------------------------------------------------------------------
// [SECTION] Creatures and NPC shop windows
//-----------------------------------------------------------------------------

// Inserts every creature but the player's own, keyed by id; a repeated id keeps the later entry.
template <class Creature, class Table>
void fill_creature_table(std::span<const Creature> creatures, std::uint32_t player_id, Table& table) {
  for (const Creature& creature : creatures) {
    if (creature.id != player_id) table.insert_or_assign(creature.id, creature);
  }
}

// NPCs farther than this (Chebyshev, same floor) close their shop windows.
inline constexpr std::int32_t kNpcShopReach = 3;

// Closes every shop window unless a creature of its NPC's name (exact bytes) stands on the player's
// floor at most 3 tiles away (the larger of the two distances); returns the closed windows' NPC
// names, in list order. Any creature of that name keeps the window open, not only the first the
// table lists: two NPCs of one name (or a player named like the NPC) must not close the window of
// the one the player stands beside, whatever order the hash table happens to hold them in.
template <class ShopWindow, class Table>
std::vector<std::string> retain_npc_shops_in_reach(std::vector<ShopWindow>& windows, const Table& creatures,
                                                   const core::Position& player) {
  const auto in_reach = [&](const ShopWindow& window) {
    for (const auto& [id, creature] : creatures) {
      const core::Position& at = creature.position;
      if (creature.name == window.npc_name && at.z == player.z &&
          chebyshev_distance(at.x, at.y, player.x, player.y) <= kNpcShopReach) {
        return true;
      }
    }
    return false;
  };
  std::vector<std::string> closed;
  std::erase_if(windows, [&](const ShopWindow& window) {
    if (in_reach(window)) return false;
    closed.push_back(window.npc_name);
    return true;
  });
  return closed;
}

// Draws each window with draw(window) and removes those for which it reports false (closed).
template <class ShopWindow, class Draw>
void retain_shown_npc_shops(std::vector<ShopWindow>& windows, Draw&& draw) {
  std::erase_if(windows, [&](ShopWindow& window) { return !draw(window); });
}

}  // namespace kavra::app
