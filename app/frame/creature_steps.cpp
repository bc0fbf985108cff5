/*
 * Turns position changes between two creature snapshots into timed glides from tile to tile.
 * apply_creature_steps compares each new position with the old registry entry and starts an
 * animation, stores one waiting leg or throws both away; tick_creature_anims later ends finished
 * glides and starts the waiting leg. Durations for ids from k_first_monster_id up pass through
 * cadence_duration, which keeps what it learns in CreatureSteps between calls. The registry handed
 * in must be the one from before the snapshot, because a step is the difference between the two.
 * creature_at_tile reads the same animations to match a click with what is drawn.
 */
#include "app/frame/creature_steps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/frame/player_walking.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_log = "kavra_app";
// Ids from this value up get the cadence correction, lower ids keep the plain formula. The value
// equals k_first_non_player_id in creature_draw_list.hpp, so the two belong together.
constexpr std::uint32_t k_first_monster_id = 0x40000000;

using Seconds = std::chrono::duration<double>;

// "675ms" (whole milliseconds, durations and instants alike).
std::string ms_text(Clock::duration duration) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + "ms";
}
std::string instant_text(Clock::time_point instant) { return ms_text(instant.time_since_epoch()); }
std::string point_text(const std::array<float, 2>& p) { return fmt::format("[{}, {}]", p[0], p[1]); }

Clock::duration from_seconds(double seconds) { return std::chrono::duration_cast<Clock::duration>(Seconds(seconds)); }

}  // namespace

// The eighth overtakes the fixed minimum at 480 ms: a 400 ms step gains 60 ms, an 800 ms step
// gains 100 ms.
Clock::duration first_step_padding(Clock::duration duration) {
  return std::max<Clock::duration>(duration / 8, std::chrono::milliseconds(60));
}

// The ratio is the arrival interval divided by the formula duration of the step before, so above 1
// means the steps come more slowly than the formula says. Time and formula are stored before any
// later return, so the next interval is measured from this step whichever branch is taken.
Clock::duration cadence_duration(std::unordered_map<std::uint32_t, CreatureCadence>& cadence, std::uint32_t id,
                                 Clock::duration formula, Clock::time_point now) {
  const auto found = cadence.find(id);
  if (found == cadence.end()) {
    cadence.emplace(id, CreatureCadence{now, formula, 1.0, 0});
    return formula;
  }
  CreatureCadence& record = found->second;
  const Clock::duration interval = now > record.last_step_at ? now - record.last_step_at : Clock::duration::zero();
  const Clock::duration previous = record.last_formula;
  record.last_step_at = now;
  record.last_formula = formula;
  // After a step with a 400 ms formula, a gap of more than 1000 ms counts as standing still and is
  // not taken as a sample.
  if (Seconds(interval).count() > 2.5 * Seconds(previous).count()) {
    // The creature paused: start learning afresh.
    record.ratio = 1.0;
    record.samples = 0;
    return formula;
  }
  // Steps less than 50 ms apart leave the ratio and the sample count alone, which includes the
  // zero interval of two steps handled at the same instant.
  if (interval >= std::chrono::milliseconds(50)) {
    const double sample =
        Seconds(interval).count() / std::max(Seconds(previous).count(), std::numeric_limits<double>::epsilon());
    if (record.samples == 0) {
      record.ratio = sample;
    } else if (sample >= 0.5 && record.ratio * 0.75 > sample) {
      record.ratio = sample;  // a sudden speed-up is taken at once
    } else {
      // Other changes are blended in: a ratio of 1.2 and a sample of 1.0 give 0.35 + 0.78 = 1.13.
      record.ratio = 0.35 * sample + 0.65 * record.ratio;
    }
    record.samples += 1;
  }
  // A single sample corrects nothing, and a ratio from 0.85 to 1.1 leaves the formula as it is. At
  // 1.13 a 400 ms formula becomes 452 ms; a ratio of 3 is held at 2.0 and gives 800 ms.
  if (record.samples >= 2 && (record.ratio < 0.85 || record.ratio > 1.1)) {
    const double scaled = Seconds(formula).count() * std::clamp(record.ratio, 0.5, 2.0);
    return std::max<Clock::duration>(from_seconds(scaled), std::chrono::milliseconds(50));
  }
  return formula;
}

void apply_creature_steps(CreatureAnims& anims, CreatureSteps& steps, const CreatureRegistry& previous,
                          std::span<const net::CreatureInfo> snapshot, std::uint32_t player_id,
                          const CreatureStepFormula& formula, Clock::time_point now) {
  for (const net::CreatureInfo& creature : snapshot) {
    if (creature.id == player_id) continue;
    const core::Position to_tile = creature.position;
    const auto old = previous.find(creature.id);
    if (old == previous.end()) {
      log::debug(k_log, "CreaturesUpdated: id={} name={} just-appeared (no previous entity) -> new_pos={}", creature.id,
                 creature.name, core::debug_text(to_tile));
      continue;
    }
    const core::Position from_tile = old->second.position;
    // Reached for creatures that stand still too, so the level is tested first to avoid building
    // their position texts for nothing.
    if (log::enabled(log::Level::Trace, k_log)) {
      log::trace(k_log, "CreaturesUpdated: id={} name={} old_pos={} new_pos={}", creature.id, creature.name,
                 core::debug_text(from_tile), core::debug_text(to_tile));
    }
    if (from_tile == to_tile) continue;
    log::debug(k_log, "CreaturesUpdated: id={} name={} position changed {} -> {}", creature.id, creature.name,
               core::debug_text(from_tile), core::debug_text(to_tile));

    const std::int32_t dx = to_tile.x - from_tile.x;
    const std::int32_t dy = to_tile.y - from_tile.y;
    if (to_tile.z != from_tile.z || std::abs(dx) > 1 || std::abs(dy) > 1) {
      // The creature shows up at its new place without a glide. The waiting leg has to go with the
      // animation, or the next ordinary step would find it and be handled as an overflow. The
      // cadence record stays.
      steps.queues.erase(creature.id);
      const auto anim = anims.find(creature.id);
      if (anim != anims.end()) {
        log::debug(k_log,
                   "creature_anims remove (floor change or non-adjacent jump, e.g. reappeared after being out of "
                   "view): id={} name={} stale_from={} stale_to={} old_pos={} new_pos={}",
                   creature.id, creature.name, point_text(anim->second.from), point_text(anim->second.to),
                   core::debug_text(from_tile), core::debug_text(to_tile));
        anims.erase(anim);
      }
      continue;
    }

    const core::Direction direction = direction_of_step(dx, dy);
    const std::array<float, 2> from = world_pixels(from_tile);
    const std::array<float, 2> to = world_pixels(to_tile);
    const Clock::duration formula_duration = formula(direction, to_tile, creature.speed);
    // Runs before the choice between starting and queueing, so the cadence also learns from steps
    // that only wait.
    const Clock::duration duration = creature.id >= k_first_monster_id
                                         ? cadence_duration(steps.cadence, creature.id, formula_duration, now)
                                         : formula_duration;
    const auto dir_code = static_cast<std::uint8_t>(direction);

    const auto anim = anims.find(creature.id);
    // An animation past its end but not yet ticked away is not running; with no leg waiting, its
    // entry is simply overwritten below.
    const bool running = anim != anims.end() && now - anim->second.start < anim->second.duration;
    const auto queued = steps.queues.find(creature.id);
    if (running || queued != steps.queues.end()) {
      if (queued == steps.queues.end()) {
        steps.queues.emplace(creature.id, StepLeg{duration, from, to, dir_code});
        log::debug(k_log,
                   "creature step queued: id={} name={} from={} to={} duration={} formula_duration={} queue_len={} "
                   "at={}",
                   creature.id, creature.name, point_text(from), point_text(to), ms_text(duration),
                   ms_text(formula_duration), 1, instant_text(now));
      } else {
        log::debug(k_log,
                   "creature step queue overflow: id={} name={} dropping {} queued step(s) + in-flight anim, "
                   "restarting at {}",
                   creature.id, creature.name, 1, point_text(from));
        // One step is gliding and one is waiting, so the drawing lags behind the snapshots. Both
        // are dropped and the glide restarts now from this step's own start tile, without the
        // first-step padding.
        steps.queues.erase(queued);
        anims[creature.id] = StepAnimation{now, duration, from, to, dir_code};
      }
      continue;
    }
    // Only a step that finds nothing running or waiting is padded. A 400 ms step then lasts 460
    // ms, so a next step arriving after 430 ms is queued behind it and the creature moves on
    // without a halt.
    const Clock::duration padded = duration + first_step_padding(duration);
    anims[creature.id] = StepAnimation{now, padded, from, to, dir_code};
    log::debug(k_log,
               "creature_anims insert: id={} name={} from={} to={} duration={} (unpadded={} formula={}) "
               "step_speed={} at={}",
               creature.id, creature.name, point_text(from), point_text(to), ms_text(padded), ms_text(duration),
               ms_text(formula_duration), creature.speed, instant_text(now));
  }
}

// An id that returns after being dropped starts with no learned cadence.
void drop_departed_creatures(CreatureAnims& anims, CreatureSteps& steps, const CreatureRegistry& registry) {
  std::erase_if(anims, [&](const auto& entry) { return !registry.contains(entry.first); });
  std::erase_if(steps.queues, [&](const auto& entry) { return !registry.contains(entry.first); });
  std::erase_if(steps.cadence, [&](const auto& entry) { return !registry.contains(entry.first); });
}

void tick_creature_anims(CreatureAnims& anims, CreatureSteps& steps, Clock::time_point now) {
  for (auto it = anims.begin(); it != anims.end();) {
    StepAnimation& anim = it->second;
    bool removed = false;
    // Repeats because a late frame may be past the end of the chained leg as well; the second
    // round then finds no leg and removes the animation.
    while (true) {
      const Clock::time_point end = anim.start + anim.duration;
      if (now < end) break;
      const auto queued = steps.queues.find(it->first);
      if (queued != steps.queues.end()) {
        // Copied, since the erase on the next line destroys the queue entry.
        const StepLeg leg = queued->second;
        steps.queues.erase(queued);
        // Starts at the previous end instead of now: a glide due to end at 460 ms but ticked at
        // 470 ms hands over at 460 ms, so late frames do not add up.
        anim = StepAnimation{end, leg.duration, leg.from, leg.to, leg.direction};
        log::debug(k_log,
                   "creature_anims chain (queued leg): id={} from={} to={} duration={} backlog={} "
                   "started_at_prev_end={}",
                   it->first, point_text(leg.from), point_text(leg.to), ms_text(leg.duration), 0, instant_text(end));
        continue;
      }
      log::debug(k_log, "creature_anims remove (finished): id={} from={} to={} duration={} elapsed={} at={}", it->first,
                 point_text(anim.from), point_text(anim.to), ms_text(anim.duration), ms_text(now - anim.start),
                 instant_text(now));
      removed = true;
      break;
    }
    it = removed ? anims.erase(it) : std::next(it);
  }
}

std::optional<std::uint32_t> creature_at_tile(const CreatureRegistry& registry, const CreatureAnims& anims,
                                              const OutfitDisplacement& displacement, core::Position tile,
                                              Clock::time_point now) {
  // When several creatures match in one pass, the first in the map's unspecified iteration order
  // wins.
  for (const auto& [id, creature] : registry) {
    if (creature.position == tile) return id;
  }
  for (const auto& [id, creature] : registry) {
    if (creature.position.z != tile.z) continue;
    const auto anim = anims.find(id);
    if (anim == anims.end()) continue;
    const float progress = step_progress(anim->second, now);
    const std::array<std::int32_t, 2> shift =
        creature.outfit.looktype == 0 ? std::array<std::int32_t, 2>{8, 8} : displacement(creature.outfit.looktype);
    std::array<std::int32_t, 2> drawn_tile{};
    for (int axis = 0; axis < 2; ++axis) {
      const float point =
          std::round(anim->second.from[axis] + (anim->second.to[axis] - anim->second.from[axis]) * progress);
      // Adding 31 before the floor rounds up to the next tile. Walking from x tile 10 to 11 with a
      // shift of 8, pixel 328 gives 351 / 32, tile 10, and pixel 329 gives 352 / 32, tile 11. A
      // negative shift counts as 0.
      drawn_tile[axis] =
          static_cast<std::int32_t>(std::floor((point - static_cast<float>(std::max(shift[axis], 0)) + 31.0f) / 32.0f));
    }
    if (drawn_tile[0] == tile.x && drawn_tile[1] == tile.y) return id;
  }
  for (const auto& [id, creature] : registry) {
    if (creature.position.z != tile.z) continue;
    const auto anim = anims.find(id);
    if (anim == anims.end()) continue;
    const auto from_x = static_cast<std::int32_t>(std::round(anim->second.from[0] / 32.0f));
    const auto from_y = static_cast<std::int32_t>(std::round(anim->second.from[1] / 32.0f));
    // The registry already holds the destination, so the tile being left needs this pass. In the
    // same walk it still answers for tile 10 after pixel 328, up to but not including three
    // quarters of the step.
    if (from_x == tile.x && from_y == tile.y && step_progress(anim->second, now) < 0.75f) return id;
  }
  return std::nullopt;
}

}  // namespace kavra::app
