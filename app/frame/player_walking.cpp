/*
 * Runs the player's walk as state that steps, clicks and server answers change together through
 * one PlayerWalk. Requests come from walk_keyboard and handle_primary_click, go out on the
 * NetClient and, when the player is idle, start a glide ahead of the answer. Answers come back
 * through apply_player_move and handle_cancel_walk, which here are what moves player_position,
 * while camera_centre trails behind it along the glide. advance_player_glide then moves the camera
 * and turns queued confirmations into further glides. Both sides compare against the same `now`,
 * so one frame must pass one instant to its calls.
 */
#include "app/frame/player_walking.hpp"

#include <cmath>
#include <cstdlib>

#include "core/log.hpp"
#include "net/client.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_player_walking_log = "kavra_app";

// Floors are left out, so callers compare z themselves. From (1,2) to (3,1) the result is max(2,
// 1) = 2.
std::int32_t chebyshev(core::Position a, core::Position b) {
  return std::max(std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The start is in pixels and the end is a tile, so a glide can begin wherever the camera is, even
// between two tiles, without a jump.
StepAnimation make_glide(Clock::time_point now, Clock::duration duration, std::array<float, 2> from, core::Position to,
                         core::Direction direction) {
  return StepAnimation{now, duration, from, world_pixels(to), static_cast<std::uint8_t>(direction)};
}

// Clears the auto-walk plan.
void clear_plan(PlayerWalk& walk) {
  // walk_goal and goal_from_minimap stay as they are: handle_cancel_walk still reads
  // goal_from_minimap after clearing the plan.
  walk.step_target.reset();
  walk.final_goal.reset();
  walk.walk_active = false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Geometry helpers
// ---------------------------------------------------------------------------------------------

core::Direction direction_of_step(std::int32_t dx, std::int32_t dy) {
  // Negative dy is north. The straight cases go first, so the last two lines see only diagonals:
  // (1, -1) gives NorthEast. (0, 0) would come out as South, which is why callers must rule it
  // out.
  if (dx == 0) return dy < 0 ? core::Direction::North : core::Direction::South;
  if (dy == 0) return dx > 0 ? core::Direction::East : core::Direction::West;
  if (dx > 0) return dy < 0 ? core::Direction::NorthEast : core::Direction::SouthEast;
  return dy < 0 ? core::Direction::NorthWest : core::Direction::SouthWest;
}

// A distance of exactly 1 takes in the diagonals and leaves out the tile itself.
bool is_neighbour(core::Position a, core::Position b) { return a.z == b.z && chebyshev(a, b) == 1; }

// Tile (100, 50) becomes (3200, 1600). The floor does not enter, so a change of floor alone leaves
// the pixels the same.
std::array<float, 2> world_pixels(core::Position position) {
  return {static_cast<float>(position.x) * 32.0f, static_cast<float>(position.y) * 32.0f};
}

// ---------------------------------------------------------------------------------------------
// Prediction
// ---------------------------------------------------------------------------------------------

void begin_predicted_step(PlayerWalk& walk, const WalkWorld& world, core::Direction direction, Clock::time_point now) {
  walk.facing = direction;
  // The destination counts from the confirmed position, but the glide starts at camera_centre.
  // player_position stays untouched until apply_player_move sees the answer.
  const core::Position destination = step_destination(walk.player_position, direction);
  const Clock::duration duration = world.step_duration(direction, destination);
  walk.player_glide = make_glide(now, duration, walk.camera_centre, destination, direction);
  walk.prewalk = Prewalk{destination, now};
}

bool step_elapsed(const PlayerWalk& walk, const WalkWorld& world, core::Direction direction, const BlockedStep& last,
                  Clock::time_point now) {
  if (direction != last.direction) return true;
  // The wait is measured with the player's own tile as decider, since a refused step leaves the
  // player there. Another direction does not wait at all.
  return now - last.at >= world.step_duration(direction, walk.player_position);
}

bool prewalk_tick(PlayerWalk& walk, Clock::time_point now) {
  // The checks run from the visible to the unseen: a glide or queued confirmation, then the hold
  // after a snap, then an unanswered prediction. Expired holds and predictions are cleared on the
  // way, so calling this can change the state.
  if (walk.glide_running() || !walk.server_step_queue.empty()) return false;
  if (walk.snap_hold_until) {
    if (now < *walk.snap_hold_until) return false;
    walk.snap_hold_until.reset();
  }
  if (!walk.prewalk) return true;
  // A prediction sent at 0 ms whose glide ends at 400 ms still blocks new steps until 1000 ms. An
  // answer that comes after the drop is handled as an ordinary move.
  if (now - walk.prewalk->sent_at < k_prewalk_timeout) return false;
  log::debug(k_player_walking_log, "prewalk to {} unanswered for {} — dropping it",
             core::debug_text(walk.prewalk->destination), "1s");
  walk.prewalk.reset();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Server answers
// ---------------------------------------------------------------------------------------------

namespace {

// The glide to `to` has ended or the step was taken at once: the auto-walk may have arrived.
void arrival_check(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                   Clock::time_point now) {
  // An empty step_target equals no position, so steps taken without a plan end here.
  if (walk.step_target != position) return;
  walk.step_target.reset();
  if (walk.final_goal) {
    // Copied first, because the reset destroys the stored goal. The route just finished stopped
    // short of it, so walk_to plans the rest from the position now confirmed.
    const core::Position goal = *walk.final_goal;
    walk.final_goal.reset();
    walk_to(walk, world, net, goal, walk.goal_from_minimap, now);
  } else {
    walk.walk_active = false;
  }
}

// Puts the player, the view and the camera at `position` at once and drops every walk state.
void snap_to(PlayerWalk& walk, core::Position position) {
  walk.player_position = position;
  walk.viewed_floor = walk.minimap_floor = static_cast<std::uint8_t>(position.z);
  walk.camera_centre = world_pixels(position);
  // A glide left running would write its own pixels over camera_centre at the next
  // advance_player_glide.
  walk.player_glide.reset();
  walk.early_sent_step.reset();
  walk.server_step_queue.clear();
  clear_plan(walk);
}

}  // namespace

void apply_player_move(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                       Clock::time_point now) {
  walk.last_server_position = position;
  bool prediction_broken = false;
  if (walk.prewalk && walk.prewalk->destination == position) {
    // The prediction came true: its glide simply runs on.
    walk.prewalk.reset();
    walk.player_position = position;
    // The prediction must be cleared and player_position set by now: a follow-up walk_to plans
    // from that position, and would cut off the running glide if it still found a prediction.
    arrival_check(walk, world, net, position, now);
    return;
  }
  // A repeat of the confirmed position changes nothing, and an open prediction keeps waiting.
  if (position == walk.player_position) return;
  // The server put the player somewhere other than predicted. camera_centre keeps its place, so if
  // the real position is a neighbour, the branch below glides there from wherever the sprite had
  // got to.
  if (walk.prewalk) {
    walk.prewalk.reset();
    walk.player_glide.reset();
    walk.early_sent_step.reset();
    prediction_broken = true;
  }
  if (!prediction_broken && walk.early_sent_step && position.z == walk.player_position.z &&
      position == step_destination(walk.player_position, *walk.early_sent_step)) {
    walk.early_sent_step.reset();
    walk.player_position = position;
    // Queued rather than started, so that advance_player_glide begins it when the running glide
    // ends. No arrival check is needed: walk_to forgets the early step before it makes a plan.
    walk.server_step_queue.push_back(position);
    return;
  }
  if (walk.server_step_queue.size() < k_max_queued_confirmations && is_neighbour(walk.player_position, position)) {
    // Taken before player_position is overwritten, as it is the difference between the old and the
    // new position.
    const core::Direction direction =
        direction_of_step(position.x - walk.player_position.x, position.y - walk.player_position.y);
    walk.player_position = position;
    if (!walk.glide_running() && walk.server_step_queue.empty()) {
      walk.facing = direction;
      walk.player_glide =
          make_glide(now, world.step_duration(direction, position), walk.camera_centre, position, direction);
    } else {
      // With two positions waiting this one becomes the third. With three waiting, the size check
      // above fails and the player snaps instead.
      walk.server_step_queue.push_back(position);
    }
    // Arrival counts from the confirmation, not from the end of the glide, so the next part of a
    // long walk is requested while the sprite is still moving.
    arrival_check(walk, world, net, position, now);
    return;
  }
  // An adjacent position that found the queue full snaps without the hold-off.
  if (position.z != walk.player_position.z || chebyshev(position, walk.player_position) > 1) {
    // Decided before snap_to, which overwrites the position compared here. prewalk_tick then
    // refuses key steps until the hold has passed.
    walk.snap_hold_until = now + k_snap_hold;
  }
  snap_to(walk, position);
}

void handle_cancel_walk(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                        Clock::time_point now) {
  walk.last_server_position = position;
  // Read before clear_plan resets walk_active.
  const bool resume = walk.walk_active && !walk.walk_stopped_by_user;
  const core::Position goal = walk.walk_goal;
  walk.walk_stopped_by_user = false;
  // Only a predicted glide is taken back. Without a prediction the glide shows a confirmed step,
  // and it runs on if the positions agree.
  if (walk.prewalk) {
    walk.prewalk.reset();
    walk.player_glide.reset();
    walk.camera_centre = world_pixels(walk.player_position);
  }
  if (position != walk.player_position) {
    log::warn(k_player_walking_log, "0xB5 at {} disagrees with the confirmed position {} — snapping",
              core::debug_text(position), core::debug_text(walk.player_position));
    walk.player_position = position;
    walk.viewed_floor = walk.minimap_floor = static_cast<std::uint8_t>(position.z);
    walk.camera_centre = world_pixels(position);
    walk.player_glide.reset();
    // The waiting positions lead away from a place the player no longer holds.
    walk.server_step_queue.clear();
  }
  walk.early_sent_step.reset();
  clear_plan(walk);
  if (resume && goal != position && goal.z == position.z) {
    // The budget counts refusals at one position: the first three re-plan with tries at 1, 2 and
    // 3, the fourth makes it 4 and stops. A refusal elsewhere starts again at 1.
    if (walk.replan_origin == position) {
      walk.replan_tries += 1;
      if (walk.replan_tries > k_max_replans) {
        log::info(k_player_walking_log, "0xB5 re-plan budget spent at {} toward {} ({} tries) — stopping",
                  core::debug_text(position), core::debug_text(goal), walk.replan_tries);
        walk.replan_tries = 0;
        walk.replan_origin.reset();
        return;
      }
    } else {
      walk.replan_origin = position;
      walk.replan_tries = 1;
    }
    log::debug(k_player_walking_log, "0xB5 at {}: re-planning toward {} (try {})", core::debug_text(position),
               core::debug_text(goal), walk.replan_tries);
    walk_to(walk, world, net, goal, walk.goal_from_minimap, now);
    return;
  }
  walk.replan_tries = 0;
  walk.replan_origin.reset();
}

// ---------------------------------------------------------------------------------------------
// Auto-walk and clicks
// ---------------------------------------------------------------------------------------------

void walk_to(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position goal, bool goal_from_minimap,
             Clock::time_point now) {
  if (!world.in_game()) return;
  // The old walk is given up before the goal is checked, so a refused goal ends it as well.
  // walk_active stays false on each early return, which keeps shown_goal empty.
  clear_plan(walk);
  walk.walk_goal = goal;
  walk.goal_from_minimap = goal_from_minimap;
  if (walk.prewalk) {
    walk.prewalk.reset();
    walk.player_glide.reset();
  }
  walk.early_sent_step.reset();
  walk.walk_stopped_by_user = false;

  if (!world.tile_exists(goal)) {
    world.show_status(k_text_not_possible);
    return;
  }
  // Each axis is measured alone: from x 100, a goal at 210 is searched and one at 211 is refused,
  // while 110 tiles on both axes still pass.
  if (std::abs(goal.x - walk.player_position.x) > k_max_walk_distance ||
      std::abs(goal.y - walk.player_position.y) > k_max_walk_distance) {
    world.show_status(k_text_out_of_range);
    return;
  }
  const auto route = world.find_path(walk.player_position, goal, goal_from_minimap);
  if (!route) {
    switch (route.error()) {
      // These two end without a text to the player.
      case core::PathError::SamePosition:
      case core::PathError::GoalBlocked:
        return;
      case core::PathError::DifferentFloor:
        // Floor numbers grow downwards.
        world.show_status(goal.z < walk.player_position.z ? k_text_go_upstairs : k_text_go_downstairs);
        return;
      case core::PathError::NoPath:
      case core::PathError::TooFar:
        log::info(k_player_walking_log, "walk_to({}) from {}: no route ({})", core::debug_text(goal),
                  core::debug_text(walk.player_position), core::debug_text(route.error()));
        world.show_status(k_text_no_way);
        return;
    }
    return;
  }
  const core::Route& steps = *route;
  if (steps.size() == 1) {
    net.walk(steps.front());
  } else if (steps.size() > 1) {
    net.auto_walk(steps);
  }
  // Follows the route to find where it really ends. Two steps east from (10,10) end at (12,10); if
  // the goal is (13,10), final_goal keeps it and arrival_check plans again from (12,10).
  core::Position end = walk.player_position;
  for (const core::Direction step : steps) end = step_destination(end, step);
  walk.final_goal = end != goal ? std::optional(goal) : std::nullopt;
  walk.walk_active = true;
  walk.walk_goal = goal;
  walk.step_target = end;
  // Only the first step is predicted, and only from rest. The later ones glide as their
  // confirmations arrive.
  if (!steps.empty() && !walk.glide_running() && walk.server_step_queue.empty() &&
      world.can_step_to(walk.player_position, steps.front())) {
    begin_predicted_step(walk, world, steps.front(), now);
  }
}

void handle_primary_click(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                          bool goal_from_minimap, Clock::time_point now) {
  if (world.primary_click_taken(position)) return;
  // The re-plan budget is renewed here and not in walk_to, because handle_cancel_walk calls
  // walk_to too and would never run out of tries.
  walk.replan_tries = 0;
  walk.replan_origin.reset();
  walk_to(walk, world, net, position, goal_from_minimap, now);
}

// ---------------------------------------------------------------------------------------------
// Keyboard walking and the glide
// ---------------------------------------------------------------------------------------------

void keyboard_step(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Direction direction,
                   Clock::time_point now) {
  // With a plan in place the key only ends it. The stored instant makes later calls with the same
  // `now` return without a step.
  if (walk.step_target || walk.final_goal) {
    clear_plan(walk);
    walk.walk_stopped_by_user = true;
    walk.key_stopped_auto_walk_at = now;
    net.stop_auto_walk();
    return;
  }
  // The press that stopped an auto-walk in this frame sends no step in it as well.
  if (walk.key_stopped_auto_walk_at == now) return;
  if (walk.glide_running() || !prewalk_tick(walk, now)) return;
  if (world.can_step_to(walk.player_position, direction)) {
    net.walk(direction);
    begin_predicted_step(walk, world, direction, now);
    // Forgotten after a good step, so the next blocked press is sent without waiting.
    walk.last_blocked_step.reset();
  } else {
    walk.facing = direction;
    // The player turns at once, but requests are spaced out: with a step duration of 500 ms, a key
    // held against a wall sends at 0 and again at 500 ms.
    if (!walk.last_blocked_step || step_elapsed(walk, world, direction, *walk.last_blocked_step, now)) {
      net.walk(direction);
      walk.last_blocked_step = BlockedStep{direction, now};
    }
  }
}

void walk_keyboard(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, Clock::time_point now) {
  if (!walk.glide_running() && walk.server_step_queue.empty()) {
    // The glide ended before the early step was answered. It becomes an ordinary prediction
    // without a second request, and its timeout counts from now, not from when it was sent.
    const std::optional<core::Direction> early = walk.early_sent_step;
    walk.early_sent_step.reset();
    if (early) {
      begin_predicted_step(walk, world, *early, now);
      walk.last_blocked_step.reset();
      return;
    }
  }
  if (!walk.held_walk_direction || walk.key_stopped_auto_walk_at == now) return;
  const core::Direction direction = *walk.held_walk_direction;
  // Past this branch a glide is running, which makes reading player_glide below valid.
  if (walk.step_target || walk.final_goal || !walk.glide_running()) {
    keyboard_step(walk, world, net, direction, now);
    return;
  }
  if (walk.early_sent_step) return;
  const Clock::time_point end = walk.player_glide->start + walk.player_glide->duration;
  const Clock::duration left = end > now ? end - now : Clock::duration::zero();
  // For a glide of 300 ms the window opens at 200 ms. With no prediction open and nothing queued,
  // player_position is the tile being glided to, so the next step counts from there. A tile that
  // leads to another floor may move the player away first, so it sends nothing early.
  if (left <= k_early_send_window && !walk.prewalk && walk.server_step_queue.empty() && !walk.step_target &&
      !walk.final_goal && !world.leads_to_other_floor(walk.player_position) &&
      world.can_step_to(walk.player_position, direction)) {
    log::debug(k_player_walking_log, "early-send held step {} ({}ms before glide end)", core::debug_text(direction),
               std::chrono::duration_cast<std::chrono::milliseconds>(left).count());
    net.walk(direction);
    walk.early_sent_step = direction;
  }
}

void advance_player_glide(PlayerWalk& walk, const WalkWorld& world, Clock::time_point now) {
  if (walk.player_glide) {
    const StepAnimation& glide = *walk.player_glide;
    const Clock::duration elapsed = now > glide.start ? now - glide.start : Clock::duration::zero();
    if (elapsed >= glide.duration) {
      // `glide` refers into player_glide, so its end is read before the reset.
      walk.camera_centre = glide.to;
      walk.player_glide.reset();
    } else {
      const float progress = step_progress(glide, now);
      for (int axis = 0; axis < 2; ++axis) {
        // Rounded to whole pixels: from 320 to 352 at progress 0.4 gives 332.8, so 333.
        walk.camera_centre[axis] = std::round(glide.from[axis] + (glide.to[axis] - glide.from[axis]) * progress);
      }
    }
  }
  // Reached in the same call that ended a glide, so the next one starts without an idle frame.
  if (walk.player_glide || walk.server_step_queue.empty()) return;
  const core::Position next = walk.server_step_queue.front();
  walk.server_step_queue.pop_front();
  // The sprite's tile comes from the camera, because player_position is already at the newest
  // confirmation: the sprite may stand at x 11 with 12 and 13 queued and 13 confirmed.
  const std::int32_t sprite_x = static_cast<std::int32_t>(std::round(walk.camera_centre[0] / 32.0f));
  const std::int32_t sprite_y = static_cast<std::int32_t>(std::round(walk.camera_centre[1] / 32.0f));
  const std::int32_t dx = next.x - sprite_x;
  const std::int32_t dy = next.y - sprite_y;
  if (std::max(std::abs(dx), std::abs(dy)) == 1) {
    const core::Direction direction = direction_of_step(dx, dy);
    walk.facing = direction;
    walk.player_glide = make_glide(now, world.step_duration(direction, next), walk.camera_centre, next, direction);
    return;
  }
  log::warn(k_player_walking_log,
            "server_step_queue desync: queued {} is not adjacent to the sprite at ({},{}) — snapping to {}",
            core::debug_text(next), sprite_x, sprite_y, core::debug_text(walk.player_position));
  // What is left in the queue would start from the wrong tile too, so the view goes straight to
  // the newest confirmed position.
  walk.server_step_queue.clear();
  walk.viewed_floor = walk.minimap_floor = static_cast<std::uint8_t>(walk.player_position.z);
  walk.camera_centre = world_pixels(walk.player_position);
}

}  // namespace kavra::app
