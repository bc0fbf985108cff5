/*
 * Plays the server and the clock for the walking functions, so each outcome is checked without a
 * connection or real waiting. A call such as walk_to or walk_keyboard changes the shared
 * PlayerWalk and puts commands into the client's session, where sent() takes them out. The
 * server's answers are direct calls of apply_player_move and handle_cancel_walk, and time passes
 * only through the instants handed in. Because sent() empties the channel, a test calls it once
 * after its set-up so that the next count holds new commands alone.
 */
#include "app/frame/player_walking.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/log.hpp"
#include "net/client.hpp"

namespace kavra::app {
namespace {

using core::Direction;
using core::Position;
using std::chrono::milliseconds;

// A world of loaded tiles, a few walls and a scripted route; every step takes 500 ms straight
// and 1250 ms diagonal.
class TableWorld : public WalkWorld {
 public:
  bool in_game() const override { return game; }
  // The sets list exceptions, so with nothing inserted every tile is loaded, free and without
  // stairs.
  bool tile_exists(Position p) const override { return !unloaded.contains(key(p)); }
  // Only the destination is looked up, so a wall blocks the steps onto its tile from every side.
  bool can_step_to(Position from, Direction d) const override {
    return !walls.contains(key(step_destination(from, d)));
  }
  Clock::duration step_duration(Direction d, Position) const override {
    // Direction values from 4 up are the diagonals; their step takes 2.5 times as long as a
    // straight one.
    return static_cast<std::uint8_t>(d) >= 4 ? milliseconds(1250) : milliseconds(500);
  }
  bool leads_to_other_floor(Position p) const override { return stairs.contains(key(p)); }
  // Both positions are ignored and the scripted route comes back as it is, so a test must script a
  // route that fits its goal. The count tells a refusal made before the search from one made by
  // it.
  std::expected<core::Route, core::PathError> find_path(Position, Position, bool) const override {
    ++searches;
    return route;
  }
  void show_status(std::string_view text) override { statuses.emplace_back(text); }

  // The tuple brings the ordering that std::set needs, without asking it of Position.
  static std::tuple<int, int, int> key(Position p) { return {p.x, p.y, p.z}; }

  bool game = true;
  std::set<std::tuple<int, int, int>> unloaded, walls, stairs;
  std::expected<core::Route, core::PathError> route = core::Route{};
  // Mutable because find_path is const in the interface and still counts its calls.
  mutable int searches = 0;
  std::vector<std::string> statuses;
};

class PlayerWalking : public ::testing::Test {
 protected:
  // The session comes from net, so net must stay declared before it: members are built in the
  // order of their declaration.
  PlayerWalking() : session(net.start_session()) { place({100, 100, 7}); }

  // Sets the position, the camera and both floors together, as for a player at rest. A running
  // glide, a prediction, queued steps and a hold-off stay as they are, so a test that places the
  // player again clears what it needs to.
  void place(Position p) {
    walk.player_position = p;
    walk.camera_centre = world_pixels(p);
    walk.viewed_floor = walk.minimap_floor = static_cast<std::uint8_t>(p.z);
  }
  // Takes out what was sent since the last call and leaves the channel empty; a second call in a
  // row gives nothing.
  std::vector<net::ClientCommand> sent() {
    std::vector<net::ClientCommand> out;
    while (auto c = session.commands.try_recv()) out.push_back(std::move(*c));
    return out;
  }
  Clock::time_point at(int ms) const { return t0 + milliseconds(ms); }

  TableWorld world;
  net::NetClient net;
  net::SessionChannels session;
  PlayerWalk walk;
  // An hour past the clock's epoch, so that t0 differs from a default-made time point.
  Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
};

// [walk_to] ------------------------------------------------------------------------------------

TEST_F(PlayerWalking, WalkToRefusalsShowTheirStatusTexts) {
  // The range and unloaded cases script a usable route, so their refusal cannot come from the
  // search. Both floor cases carry the same error: the text depends on the goal's z, where 6 lies
  // above the player's 7 and 8 below it.
  struct Case {
    const char* name;
    Position goal;
    bool unloaded;
    std::expected<core::Route, core::PathError> route;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"111 tiles east", {211, 100, 7}, false, core::Route{Direction::East}, "Destination is out of range."},
      {"111 tiles north", {100, -11, 7}, false, core::Route{Direction::East}, "Destination is out of range."},
      {"unloaded tile", {105, 100, 7}, true, core::Route{Direction::East}, "Sorry, not possible."},
      {"floor above", {105, 100, 6}, false, std::unexpected(core::PathError::DifferentFloor), "First go upstairs."},
      {"floor below", {105, 100, 8}, false, std::unexpected(core::PathError::DifferentFloor), "First go downstairs."},
      {"no path", {105, 100, 7}, false, std::unexpected(core::PathError::NoPath), "There is no way."},
      {"too far", {105, 100, 7}, false, std::unexpected(core::PathError::TooFar), "There is no way."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The world is cleared for each case but the walk is not, so every refusal has to leave it
    // idle for the next one.
    world.statuses.clear();
    world.unloaded.clear();
    if (c.unloaded) world.unloaded.insert(TableWorld::key(c.goal));
    world.route = c.route;
    walk_to(walk, world, net, c.goal, false, t0);
    ASSERT_EQ(world.statuses, std::vector<std::string>{c.status});
    EXPECT_TRUE(sent().empty());
    EXPECT_FALSE(walk.walk_active);
  }
}

TEST_F(PlayerWalking, WalkToWithoutRouteLogsTheErrorName) {
  log::CaptureLog capture;
  // The status text for the player is the same for NoPath and TooFar; the log line keeps them
  // apart by name.
  world.route = std::unexpected(core::PathError::NoPath);
  walk_to(walk, world, net, {103, 100, 7}, false, t0);
  EXPECT_TRUE(
      capture.contains("walk_to(Position { x: 103, y: 100, z: 7 }) from Position { x: 100, y: 100, z: 7 }: "
                       "no route (NoPath)"));
}

TEST_F(PlayerWalking, SamePositionAndBlockedGoalAreSilent) {
  // Neither error has a status text: the player is there already or clicked something that cannot
  // be entered, and nothing is sent.
  for (const auto error : {core::PathError::SamePosition, core::PathError::GoalBlocked}) {
    world.route = std::unexpected(error);
    walk_to(walk, world, net, {101, 100, 7}, false, t0);
  }
  EXPECT_TRUE(world.statuses.empty());
  EXPECT_TRUE(sent().empty());
}

TEST_F(PlayerWalking, OneStepRouteIsSentAsOneWalk) {
  world.route = core::Route{Direction::SouthEast};
  walk_to(walk, world, net, {101, 101, 7}, false, t0);
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  // A route of one step goes out as a plain Walk, not as an AutoWalk with one entry.
  const auto* step = std::get_if<net::cmd::Walk>(&commands[0]);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->direction, Direction::SouthEast);
  EXPECT_EQ(walk.step_target, (Position{101, 101, 7}));
  EXPECT_FALSE(walk.final_goal);
  ASSERT_TRUE(walk.prewalk) << "the first step is predicted";
  EXPECT_EQ(walk.prewalk->destination, (Position{101, 101, 7}));
}

TEST_F(PlayerWalking, LongerRouteIsSentAsOneAutoWalkAndRemembersAShortGoal) {
  // From (100, 100) the steps lead over (101, 100) and (102, 100) to (102, 99), one diagonal short
  // of the goal. step_target holds the end of the route and final_goal the tile that was asked
  // for.
  world.route = core::Route{Direction::East, Direction::East, Direction::North};
  walk_to(walk, world, net, {103, 98, 7}, false, t0);
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  const auto* route = std::get_if<net::cmd::AutoWalk>(&commands[0]);
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->steps, world.route.value());
  EXPECT_EQ(walk.step_target, (Position{102, 99, 7}));
  EXPECT_EQ(walk.final_goal, (Position{103, 98, 7})) << "the route stops short of the goal";
  EXPECT_TRUE(walk.walk_active);
}

TEST_F(PlayerWalking, WalkToOutsideTheGameDoesNothing) {
  world.game = false;
  // A usable route is scripted so that only the in-game check can hold the command back; no search
  // means that the check comes first.
  world.route = core::Route{Direction::East};
  walk_to(walk, world, net, {101, 100, 7}, false, t0);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(world.searches, 0);
}

// [Confirmations] ------------------------------------------------------------------------------

TEST_F(PlayerWalking, ConfirmationEqualToThePredictionLeavesGlideAndCameraAlone) {
  begin_predicted_step(walk, world, Direction::East, t0);
  advance_player_glide(walk, world, at(250));
  const auto glide = walk.player_glide;
  const auto camera = walk.camera_centre;
  ASSERT_TRUE(glide);
  // Half of the 500 ms have passed, so the camera is 16 of the 32 pixels along: 3200 + 16.
  EXPECT_EQ(camera[0], 100.0f * 32 + 16);

  // The confirmation comes 10 ms after the last advance, yet the camera must stay where that
  // advance put it: moving or restarting it here would show as a jerk.
  apply_player_move(walk, world, net, {101, 100, 7}, at(260));
  EXPECT_FALSE(walk.prewalk);
  EXPECT_EQ(walk.player_position, (Position{101, 100, 7}));
  ASSERT_TRUE(walk.player_glide);
  EXPECT_EQ(walk.player_glide->start, glide->start);
  EXPECT_EQ(walk.camera_centre, camera);
}

TEST_F(PlayerWalking, DistantOrOtherFloorConfirmationSnapsAndHoldsSteps) {
  // The prediction is (101, 100, 7). The first target is two tiles from the start, the second is
  // the predicted x and y on another floor; neither can be glided to.
  for (const Position target : {Position{102, 100, 7}, Position{101, 100, 6}}) {
    SCOPED_TRACE(core::debug_text(target));
    place({100, 100, 7});
    // The round before left its hold-off behind, and place() does not clear it.
    walk.snap_hold_until.reset();
    begin_predicted_step(walk, world, Direction::East, t0);
    apply_player_move(walk, world, net, target, at(100));
    EXPECT_EQ(walk.player_position, target);
    EXPECT_EQ(walk.camera_centre, world_pixels(target));
    EXPECT_EQ(walk.viewed_floor, target.z);
    EXPECT_EQ(walk.minimap_floor, target.z);
    EXPECT_FALSE(walk.player_glide);
    // The snap came at 100 ms, so the hold ends at 350 ms.
    EXPECT_FALSE(prewalk_tick(walk, at(349))) << "steps are held for 250 ms";
    EXPECT_TRUE(prewalk_tick(walk, at(350)));
  }
}

TEST_F(PlayerWalking, FourthConfirmationDuringOneGlideSnapsWithoutHoldOff) {
  begin_predicted_step(walk, world, Direction::East, t0);
  apply_player_move(walk, world, net, {101, 100, 7}, at(10));  // the prediction
  apply_player_move(walk, world, net, {102, 100, 7}, at(20));
  apply_player_move(walk, world, net, {103, 100, 7}, at(30));
  apply_player_move(walk, world, net, {104, 100, 7}, at(40));
  // The first confirmation only settled the prediction; the next three wait behind the running
  // glide, which fills the queue.
  EXPECT_EQ(walk.server_step_queue.size(), 3u);
  // Each confirmation is one tile from the last, so this snap comes from the full queue and not
  // from the distance. The queue is emptied with it, as its steps would lead the camera back.
  apply_player_move(walk, world, net, {105, 100, 7}, at(50));
  EXPECT_TRUE(walk.server_step_queue.empty());
  EXPECT_EQ(walk.camera_centre, world_pixels({105, 100, 7}));
  EXPECT_FALSE(walk.snap_hold_until);
}

TEST_F(PlayerWalking, QueuedConfirmationsGlideOneAfterAnother) {
  begin_predicted_step(walk, world, Direction::East, t0);
  apply_player_move(walk, world, net, {101, 100, 7}, at(10));
  apply_player_move(walk, world, net, {102, 100, 7}, at(20));
  // The first glide ends exactly here: the camera rests on its tile and the queued step starts its
  // own 500 ms, up to 1000.
  advance_player_glide(walk, world, at(500));
  ASSERT_TRUE(walk.player_glide);
  EXPECT_EQ(walk.player_glide->to, world_pixels({102, 100, 7}));
  EXPECT_EQ(walk.camera_centre, world_pixels({101, 100, 7}));
  advance_player_glide(walk, world, at(1000));
  EXPECT_FALSE(walk.player_glide);
  EXPECT_EQ(walk.camera_centre, world_pixels({102, 100, 7}));
}

TEST_F(PlayerWalking, UnansweredPredictionIsDroppedAfterOneSecond) {
  log::CaptureLog capture;
  begin_predicted_step(walk, world, Direction::South, t0);
  // The glide is over after 500 ms, but the prediction outlives it and keeps further steps back
  // until the full second has passed.
  advance_player_glide(walk, world, at(600));
  EXPECT_FALSE(prewalk_tick(walk, at(999)));
  EXPECT_TRUE(walk.prewalk);
  EXPECT_TRUE(prewalk_tick(walk, at(1000)));
  EXPECT_FALSE(walk.prewalk);
  EXPECT_TRUE(capture.contains("prewalk to Position { x: 100, y: 101, z: 7 } unanswered for 1s — dropping it"));
}

TEST_F(PlayerWalking, FourRefusalsGiveThreeReplansThenTheBudgetLine) {
  log::CaptureLog capture;
  world.route = core::Route{Direction::East, Direction::East, Direction::East};
  walk_to(walk, world, net, {103, 100, 7}, false, t0);
  ASSERT_EQ(sent().size(), 1u);
  for (int refusal = 1; refusal <= 4; ++refusal) {
    // The refusal names the confirmed position, so there is no snap, only a new search from the
    // same tile.
    handle_cancel_walk(walk, world, net, {100, 100, 7}, at(100 * refusal));
    const auto commands = sent();
    if (refusal <= 3) {
      EXPECT_EQ(commands.size(), 1u) << "re-plan " << refusal;
      EXPECT_TRUE(walk.walk_active);
    } else {
      EXPECT_TRUE(commands.empty());
      EXPECT_FALSE(walk.walk_active);
    }
  }
  // One search by walk_to and one for each of the three re-plans; the fourth refusal stops before
  // searching.
  EXPECT_EQ(world.searches, 4);
  EXPECT_TRUE(
      capture.contains("0xB5 re-plan budget spent at Position { x: 100, y: 100, z: 7 } toward "
                       "Position { x: 103, y: 100, z: 7 } (4 tries) — stopping"));
  // The count starts afresh, so the next walk has its whole budget again.
  EXPECT_EQ(walk.replan_tries, 0u);
}

TEST_F(PlayerWalking, RefusalElsewhereSnapsWithAWarning) {
  log::CaptureLog capture;
  // No walk or prediction is under way, and the server still has the last word: its tile, two to
  // the west, replaces the confirmed position.
  handle_cancel_walk(walk, world, net, {98, 100, 7}, t0);
  EXPECT_EQ(walk.player_position, (Position{98, 100, 7}));
  EXPECT_EQ(walk.camera_centre, world_pixels({98, 100, 7}));
  EXPECT_TRUE(capture.contains("0xB5 at Position { x: 98, y: 100, z: 7 } disagrees with the confirmed position"));
}

TEST_F(PlayerWalking, ArrivalAtAShortRouteEndWalksOnToTheGoal) {
  world.route = core::Route{Direction::East};
  walk_to(walk, world, net, {102, 100, 7}, false, t0);  // the route stops beside the goal
  sent();
  EXPECT_EQ(walk.final_goal, (Position{102, 100, 7}));
  world.route = core::Route{Direction::East};
  // This tile is the step_target but not the final_goal, so the arrival itself starts the second
  // search and sends its route.
  apply_player_move(walk, world, net, {101, 100, 7}, at(500));
  EXPECT_EQ(world.searches, 2);
  EXPECT_EQ(sent().size(), 1u);
}

// [Keyboard] -----------------------------------------------------------------------------------

TEST_F(PlayerWalking, HeldKeyAgainstAWallIsResentOncePerStepDuration) {
  world.walls.insert(TableWorld::key({101, 100, 7}));
  walk.held_walk_direction = Direction::East;
  // The wall does not keep the step from being sent; the server decides. The facing turns towards
  // the key at once.
  walk_keyboard(walk, world, net, t0);
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(walk.facing, Direction::East);
  // The resend is timed by the step duration of 500 ms: 499 is still too early, 500 is due.
  walk_keyboard(walk, world, net, at(499));
  EXPECT_TRUE(sent().empty());
  walk_keyboard(walk, world, net, at(500));
  EXPECT_EQ(sent().size(), 1u);
  walk.held_walk_direction = Direction::West;  // a new direction goes at once
  world.walls.insert(TableWorld::key({99, 100, 7}));
  walk_keyboard(walk, world, net, at(510));
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PlayerWalking, KeyDuringAnAutoWalkOnlyStopsIt) {
  world.route = core::Route{Direction::East, Direction::East};
  walk_to(walk, world, net, {102, 100, 7}, false, t0);
  sent();
  walk.held_walk_direction = Direction::South;
  walk_keyboard(walk, world, net, at(10));
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  // The key costs one command, the stop; no step south goes with it.
  EXPECT_TRUE(std::holds_alternative<net::cmd::StopAutoWalk>(commands[0]));
  EXPECT_TRUE(walk.walk_stopped_by_user);
  EXPECT_FALSE(walk.step_target);
}

TEST_F(PlayerWalking, TheWalkKeyPressThatStopsAnAutoWalkSendsNoStepInThatFrame) {
  world.route = core::Route{Direction::East, Direction::East};
  walk_to(walk, world, net, {102, 100, 7}, false, t0);
  sent();
  // The press's intent, then the walking phase with the key held, both at the frame's instant.
  keyboard_step(walk, world, net, Direction::South, at(10));
  walk.held_walk_direction = Direction::South;
  walk_keyboard(walk, world, net, at(10));
  const auto commands = sent();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<net::cmd::StopAutoWalk>(commands[0]));
  // The next frame's held key walks (the step the auto-walk began has ended meanwhile).
  walk.player_glide.reset();
  // The step east that walk_to began would otherwise still hold the key back at 20 ms.
  walk.prewalk.reset();
  walk_keyboard(walk, world, net, at(20));
  EXPECT_EQ(sent().size(), 1u);
}

TEST_F(PlayerWalking, HeldKeySendsEarlyShortlyBeforeTheGlideEnds) {
  log::CaptureLog capture;
  walk.held_walk_direction = Direction::East;
  walk_keyboard(walk, world, net, t0);
  EXPECT_EQ(sent().size(), 1u);
  apply_player_move(walk, world, net, {101, 100, 7}, at(50));
  // The glide ends at 500 ms and the early send opens 100 ms before that: at 399 there are 101 ms
  // left, at 400 exactly 100.
  walk_keyboard(walk, world, net, at(399));
  EXPECT_TRUE(sent().empty());
  walk_keyboard(walk, world, net, at(400));
  EXPECT_EQ(sent().size(), 1u);
  EXPECT_EQ(walk.early_sent_step, Direction::East);
  EXPECT_TRUE(capture.contains("early-send held step East (100ms before glide end)"));
  // The confirmation of the early step arrives before the glide ends: it queues.
  apply_player_move(walk, world, net, {102, 100, 7}, at(450));
  EXPECT_EQ(walk.server_step_queue.size(), 1u);
  // With the next step already queued, the new glide starts at the instant the old one ends and
  // the player does not stand still between tiles.
  advance_player_glide(walk, world, at(500));
  ASSERT_TRUE(walk.player_glide);
  EXPECT_EQ(walk.player_glide->to, world_pixels({102, 100, 7}));
}

TEST_F(PlayerWalking, DiagonalGlideReachesItsTileAfterTwoFifths) {
  begin_predicted_step(walk, world, Direction::SouthEast, t0);
  // Two fifths of 1250 ms are 500, the time of a straight step, so the camera moves at the same
  // pace per axis and then waits out the remaining 750 ms.
  advance_player_glide(walk, world, at(500));
  EXPECT_EQ(walk.camera_centre, world_pixels({101, 101, 7}));
  EXPECT_TRUE(walk.player_glide) << "the glide rests until its whole duration has passed";
  advance_player_glide(walk, world, at(1250));
  EXPECT_FALSE(walk.player_glide);
}

TEST_F(PlayerWalking, ClickOnTheOwnTileDoesNothing) {
  // The click is passed over in silence, with neither a command nor a status text.
  world.route = std::unexpected(core::PathError::SamePosition);
  handle_primary_click(walk, world, net, {100, 100, 7}, false, t0);
  EXPECT_TRUE(sent().empty());
  EXPECT_TRUE(world.statuses.empty());
}

}  // namespace
}  // namespace kavra::app
