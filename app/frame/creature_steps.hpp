#pragma once
// Step animations of the other creatures. The session only sends snapshots of the creature
// registry, a position per creature; successive snapshots become glides here: a one-tile move
// starts an animation (or waits in a one-leg queue behind the running one), anything else resets
// the creature. For monsters the formula duration is corrected by the rhythm in which their
// steps actually arrive (the cadence), so that a monster the server moves faster or slower than
// the formula says is drawn in step with it.
//
// Main thread only. The maps are keyed by creature id and emptied as creatures leave the registry.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "app/frame/frame_state.hpp"
#include "core/types.hpp"
#include "net/model.hpp"

namespace kavra::app {

// A queued step: the animation it becomes when the running one ends.
struct StepLeg {
  Clock::duration duration{};
  std::array<float, 2> from = {0.0f, 0.0f};
  std::array<float, 2> to = {0.0f, 0.0f};
  std::uint8_t direction = k_no_step_direction;
};

// How a monster's steps have actually been arriving.
struct CreatureCadence {
  Clock::time_point last_step_at;
  Clock::duration last_formula{};
  double ratio = 1.0;
  std::uint32_t samples = 0;
};

using CreatureAnims = std::unordered_map<std::uint32_t, StepAnimation>;
using CreatureRegistry = std::unordered_map<std::uint32_t, net::CreatureInfo>;

// The queues (at most one leg each: a present entry is a queue of one) and the cadences.
struct CreatureSteps {
  std::unordered_map<std::uint32_t, StepLeg> queues;
  std::unordered_map<std::uint32_t, CreatureCadence> cadence;
};

// The formula duration of a creature step: direction, the destination tile (its ground speed
// decides) and the creature's step speed (below 2 counting as 1).
using CreatureStepFormula = std::function<Clock::duration(core::Direction, core::Position, std::uint16_t)>;

// The added length of a first step: max(D ÷ 8, 60 ms).
Clock::duration first_step_padding(Clock::duration duration);

// Corrects a monster's formula duration by its cadence, learning from the interval since its
// last step; the entry is made on the first step.
Clock::duration cadence_duration(std::unordered_map<std::uint32_t, CreatureCadence>& cadence, std::uint32_t id,
                                 Clock::duration formula, Clock::time_point now);

// Turns the moves of `snapshot` against `previous` (the registry before it) into animations,
// queued legs or resets. The player's own record is skipped.
void apply_creature_steps(CreatureAnims& anims, CreatureSteps& steps, const CreatureRegistry& previous,
                          std::span<const net::CreatureInfo> snapshot, std::uint32_t player_id,
                          const CreatureStepFormula& formula, Clock::time_point now);

// Drops the animation, queue and cadence of every id that `registry` lacks.
void drop_departed_creatures(CreatureAnims& anims, CreatureSteps& steps, const CreatureRegistry& registry);

// Frame tail: ends finished animations and chains queued legs, each starting where the previous
// one ended.
void tick_creature_anims(CreatureAnims& anims, CreatureSteps& steps, Clock::time_point now);

// The pixel displacement (dx, dy) of a look type's outfit; (8, 8) for look type 0.
using OutfitDisplacement = std::function<std::array<std::int32_t, 2>(std::uint16_t)>;

// The creature a click on `tile` means: the one standing there, else one drawn there mid-step,
// else one that has done less than three quarters of its step away from there.
std::optional<std::uint32_t> creature_at_tile(const CreatureRegistry& registry, const CreatureAnims& anims,
                                              const OutfitDisplacement& displacement, core::Position tile,
                                              Clock::time_point now);

}  // namespace kavra::app
