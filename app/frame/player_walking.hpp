#pragma once
// The player's own walking: predicted steps that the server confirms or corrects, the queue of
// confirmations that arrive while a glide still runs, keyboard walking with early sends, and
// auto-walk to a clicked tile with a bounded number of re-plans.
//
// The server is authoritative. A step request starts its glide at once (the prediction,
// `prewalk`); the server's MapChanged confirms it, or moves the player elsewhere, and its
// WalkCancelled refuses it. Everything here runs on the main thread inside the frame and never
// waits: requests are queued on the NetClient.
//
// Sections:
//   [SECTION] State
//   [SECTION] What walking asks of the world
//   [SECTION] Operations

#include <array>
#include <cstdint>
#include <deque>
#include <expected>
#include <optional>
#include <string_view>

#include "app/frame/frame_state.hpp"
#include "app/frame/step_timing.hpp"
#include "core/pathfind.hpp"
#include "core/types.hpp"

namespace kavra::net {
class NetClient;
}

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] State
// ---------------------------------------------------------------------------------------------

// The status texts walking shows the player.
inline constexpr std::string_view k_text_not_possible = "Sorry, not possible.";
inline constexpr std::string_view k_text_out_of_range = "Destination is out of range.";
inline constexpr std::string_view k_text_go_upstairs = "First go upstairs.";
inline constexpr std::string_view k_text_go_downstairs = "First go downstairs.";
inline constexpr std::string_view k_text_no_way = "There is no way.";

// A goal further than this many tiles in x or y is refused without a search.
inline constexpr std::int32_t k_max_walk_distance = 110;
// Confirmations that may wait while a glide runs; one more snaps the player.
inline constexpr std::size_t k_max_queued_confirmations = 3;
// How long new steps are held back after a snap to a non-adjacent position.
inline constexpr Clock::duration k_snap_hold = std::chrono::milliseconds(250);
// A prediction the server leaves unanswered this long is dropped.
inline constexpr Clock::duration k_prewalk_timeout = std::chrono::seconds(1);
// A held step may be sent this long before the running glide ends.
inline constexpr Clock::duration k_early_send_window = std::chrono::milliseconds(100);
// Re-plans after refusals at one and the same position.
inline constexpr std::uint32_t k_max_replans = 3;

// A predicted step that awaits the server's answer.
struct Prewalk {
  core::Position destination;
  Clock::time_point sent_at;
};

// A step request sent although the local rules refused it (the server answers with a turn or a
// refusal); repeated at most once per step duration.
struct BlockedStep {
  core::Direction direction = core::Direction::North;
  Clock::time_point at;
};

struct PlayerWalk {
  // The position the server last confirmed; changes only on a confirmation or correction.
  core::Position player_position;
  // The last position a MapChanged or WalkCancelled carried.
  core::Position last_server_position;
  core::Direction facing = core::Direction::South;
  // World pixels (position × 32) the view is centred on.
  std::array<float, 2> camera_centre = {0.0f, 0.0f};
  // The floors the world view and the minimap show.
  std::uint8_t viewed_floor = 7;
  std::uint8_t minimap_floor = 7;
  // The running glide of the player's sprite; empty when idle.
  std::optional<StepAnimation> player_glide;
  // Confirmed positions that arrived while a glide ran (at most three).
  std::deque<core::Position> server_step_queue;
  std::optional<Prewalk> prewalk;
  std::optional<Clock::time_point> snap_hold_until;
  std::optional<core::Direction> early_sent_step;
  std::optional<BlockedStep> last_blocked_step;
  // The walk plan: where the route just sent ends, and the goal when that route stops short.
  std::optional<core::Position> step_target;
  std::optional<core::Position> final_goal;
  bool walk_active = false;
  core::Position walk_goal;
  bool goal_from_minimap = false;
  bool walk_stopped_by_user = false;
  // The frame instant at which a walking key stopped an auto-walk: that frame's held key only
  // stopped it, and walks from the next frame on.
  std::optional<Clock::time_point> key_stopped_auto_walk_at;
  // Re-planning after refusals.
  std::optional<core::Position> replan_origin;
  std::uint32_t replan_tries = 0;
  // The walking direction the HUD reports held in this frame's UI pass.
  std::optional<core::Direction> held_walk_direction;

  bool glide_running() const { return player_glide.has_value(); }
  // Where a click walk is heading, while it runs (the game view marks it).
  std::optional<core::Position> shown_goal() const { return walk_active ? std::optional(walk_goal) : std::nullopt; }
};

// ---------------------------------------------------------------------------------------------
// [SECTION] What walking asks of the world
// ---------------------------------------------------------------------------------------------

// The frame answers these from the application state: the map, the item types, the creatures,
// the player's speed and the HUD. Tests answer them from tables.
class WalkWorld {
 public:
  virtual ~WalkWorld() = default;

  // The game screen is shown.
  virtual bool in_game() const = 0;
  // The world map has a tile at the position.
  virtual bool tile_exists(core::Position position) const = 0;
  // The player standing at `from` may take one step in `direction` (walkable destination, at
  // most one elevated item higher).
  virtual bool can_step_to(core::Position from, core::Direction direction) const = 0;
  // The glide time of one player step in `direction` at the player's speed, with the ground
  // speed of the tile at `decider`.
  virtual Clock::duration step_duration(core::Direction direction, core::Position decider) const = 0;
  // Some ground item or item of the tile leads to another floor.
  virtual bool leads_to_other_floor(core::Position position) const = 0;
  // A route on one floor, by the walking tile rules.
  virtual std::expected<core::Route, core::PathError> find_path(core::Position from, core::Position goal,
                                                                bool goal_from_minimap) const = 0;
  // Shows a status text to the player.
  virtual void show_status(std::string_view text) = 0;
  // A primary click that a pending use-with or trade-with takes, so that it does not walk; the
  // frame also ends a chase here when the options say so. False: the click walks.
  virtual bool primary_click_taken(core::Position /*position*/) { return false; }
};

// The direction of a step to one of the eight neighbours (dx, dy in -1..1, not both 0).
core::Direction direction_of_step(std::int32_t dx, std::int32_t dy);
// `b` is one of the eight neighbours of `a` on the same floor.
bool is_neighbour(core::Position a, core::Position b);
// Position × 32 in world pixels.
std::array<float, 2> world_pixels(core::Position position);

// ---------------------------------------------------------------------------------------------
// [SECTION] Operations
// ---------------------------------------------------------------------------------------------

// Starts the predicted glide of one step from the confirmed position.
void begin_predicted_step(PlayerWalk& walk, const WalkWorld& world, core::Direction direction, Clock::time_point now);

// Whether a refused step in `direction` may be sent again.
bool step_elapsed(const PlayerWalk& walk, const WalkWorld& world, core::Direction direction, const BlockedStep& last,
                  Clock::time_point now);

// Whether a new step may be sent now; drops a prediction left unanswered for a second.
bool prewalk_tick(PlayerWalk& walk, Clock::time_point now);

// The server confirmed or moved the player (MapChanged).
void apply_player_move(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                       Clock::time_point now);

// The server refused a step (WalkCancelled) and holds the player at `position`.
void handle_cancel_walk(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                        Clock::time_point now);

// Plans a route to `goal` and sends it: one step as a walk, more as one auto-walk.
void walk_to(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position goal, bool goal_from_minimap,
             Clock::time_point now);

// A primary click on a map tile after the UI pass.
void handle_primary_click(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Position position,
                          bool goal_from_minimap, Clock::time_point now);

// One step asked for by a walking key: stops a running auto-walk instead; otherwise, when no glide
// runs and no prediction waits, sends the step (a refused one at most once per step duration).
void keyboard_step(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, core::Direction direction,
                   Clock::time_point now);

// The keyboard-walking phase of the frame (game screen only).
void walk_keyboard(PlayerWalk& walk, WalkWorld& world, net::NetClient& net, Clock::time_point now);

// Frame tail: moves the camera along the glide and starts the next queued confirmation.
void advance_player_glide(PlayerWalk& walk, const WalkWorld& world, Clock::time_point now);

}  // namespace kavra::app
