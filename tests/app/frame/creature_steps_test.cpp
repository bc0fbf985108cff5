/*
 * Turns successive snapshots of creature positions into timed glides and checks their start, end
 * and duration. Each snapshot is compared with the registry of the previous one: a neighbouring
 * tile starts a glide or waits behind the running one, while a jump or floor change clears both.
 * Ticking later promotes the waiting step or removes a finished glide. The animations, the queues
 * with the learned step rhythm, and the registry are shared by these calls, so a snapshot must be
 * applied before the registry is replaced. The last test uses the same state to find a creature by
 * a clicked tile.
 */
#include "app/frame/creature_steps.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "app/frame/player_walking.hpp"

namespace kavra::app {
namespace {

using core::Position;
using std::chrono::milliseconds;

constexpr std::uint32_t k_monster = 0x40000010;
constexpr std::uint32_t k_player_creature = 0x10000002;

// Holds the shared state and plays the part of the caller. Time is passed in explicitly, so no
// test depends on the real clock.
class CreatureStepsTest : public ::testing::Test {
 protected:
  net::CreatureInfo creature(std::uint32_t id, Position p) const {
    net::CreatureInfo info;
    info.id = id;
    info.name = "Rat";
    info.position = p;
    info.speed = 220;
    info.outfit.looktype = 21;
    return info;
  }
  // Applies a snapshot with one creature, then makes it the registry.
  void snapshot(std::uint32_t id, Position p, Clock::time_point now) {
    const std::vector<net::CreatureInfo> list = {creature(id, p)};
    // The registry must still hold the old positions here, since the step is the difference
    // between them and the list. Replacing it first would make each creature look as if it had
    // stood still.
    apply_creature_steps(anims, steps, registry, list, 1, formula, now);
    registry.clear();
    for (const auto& c : list) registry.emplace(c.id, c);
    // This runs after the registry is rebuilt, because a creature counts as departed when the new
    // registry no longer contains it.
    drop_departed_creatures(anims, steps, registry);
  }
  Clock::time_point at(int ms) const { return t0 + milliseconds(ms); }

  CreatureAnims anims;
  CreatureSteps steps;
  CreatureRegistry registry;
  Clock::duration step = milliseconds(600);
  // The formula ignores direction, tile and speed and returns the fixed 600 ms, so differences in
  // duration come from padding or learned cadence alone.
  CreatureStepFormula formula = [this](core::Direction, Position, std::uint16_t) { return step; };
  Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
};

// Without an earlier position there is nowhere to glide from, so the creature simply appears.
TEST_F(CreatureStepsTest, FirstSightingDoesNotGlide) {
  snapshot(k_player_creature, {10, 10, 7}, t0);
  EXPECT_TRUE(anims.empty());
}

TEST_F(CreatureStepsTest, FirstStepIsPaddedAndChainedStepsAreNot) {
  // Both values fit an eighth of the step with a minimum of 60 ms: 600 ÷ 8 = 75, while 200 ÷ 8 =
  // 25 is raised to 60.
  EXPECT_EQ(first_step_padding(milliseconds(600)), milliseconds(75));
  EXPECT_EQ(first_step_padding(milliseconds(200)), milliseconds(60));
  snapshot(k_player_creature, {10, 10, 7}, t0);
  snapshot(k_player_creature, {11, 10, 7}, at(100));
  ASSERT_TRUE(anims.contains(k_player_creature));
  EXPECT_EQ(anims[k_player_creature].duration, milliseconds(675));
  EXPECT_EQ(anims[k_player_creature].from, world_pixels({10, 10, 7}));
  EXPECT_EQ(anims[k_player_creature].to, world_pixels({11, 10, 7}));

  // A second step during the glide waits, and starts exactly where the first one ends.
  snapshot(k_player_creature, {12, 10, 7}, at(400));
  EXPECT_EQ(anims[k_player_creature].to, world_pixels({11, 10, 7}));
  ASSERT_TRUE(steps.queues.contains(k_player_creature));
  // The first glide runs from 100 to 775 ms, so one millisecond before its end the queued step
  // must still wait.
  tick_creature_anims(anims, steps, at(774));
  EXPECT_EQ(anims[k_player_creature].to, world_pixels({11, 10, 7}));
  tick_creature_anims(anims, steps, at(800));
  // The tick arrives 25 ms late, but the next step is dated from the end of the previous one.
  // Starting it at 800 would cause a visible pause and let delays add up.
  EXPECT_EQ(anims[k_player_creature].start, at(775));
  EXPECT_EQ(anims[k_player_creature].duration, milliseconds(600));
  EXPECT_EQ(anims[k_player_creature].to, world_pixels({12, 10, 7}));
  EXPECT_FALSE(steps.queues.contains(k_player_creature));
  tick_creature_anims(anims, steps, at(1375));
  EXPECT_TRUE(anims.empty());
}

// Only one step can wait. When the third arrives, the running glide and the queued step are both
// given up and the creature continues from tile 12, so it never falls further behind its real
// position.
TEST_F(CreatureStepsTest, ThirdStepDuringAGlideOverflowsAndRestartsFromTheSecondTile) {
  snapshot(k_player_creature, {10, 10, 7}, t0);
  snapshot(k_player_creature, {11, 10, 7}, at(100));
  snapshot(k_player_creature, {12, 10, 7}, at(200));
  snapshot(k_player_creature, {13, 10, 7}, at(300));
  EXPECT_FALSE(steps.queues.contains(k_player_creature));
  const StepAnimation& anim = anims.at(k_player_creature);
  EXPECT_EQ(anim.start, at(300));
  EXPECT_EQ(anim.from, world_pixels({12, 10, 7}));
  EXPECT_EQ(anim.to, world_pixels({13, 10, 7}));
  EXPECT_EQ(anim.duration, milliseconds(600)) << "an overflow restart is not padded";
}

TEST_F(CreatureStepsTest, JumpOrFloorChangeDropsAnimationAndQueue) {
  // From (11, 11, 7) the first target is two tiles away in x, and the second is a neighbouring
  // tile on another floor. Both arrive with a glide running and a step queued.
  for (const Position jump : {Position{13, 10, 7}, Position{11, 10, 6}}) {
    SCOPED_TRACE(core::debug_text(jump));
    anims.clear();
    steps = {};
    registry.clear();
    snapshot(k_player_creature, {10, 10, 7}, t0);
    snapshot(k_player_creature, {11, 10, 7}, at(100));
    snapshot(k_player_creature, {11, 11, 7}, at(200));
    snapshot(k_player_creature, jump, at(300));
    EXPECT_TRUE(anims.empty());
    EXPECT_TRUE(steps.queues.empty());
  }
}

TEST_F(CreatureStepsTest, MonsterCadenceIsLearnedAndForgottenAfterAPause) {
  // The formula says 600 ms; the monster steps every 300 ms.
  Position p{10, 10, 7};
  snapshot(k_monster, p, t0);
  std::vector<Clock::duration> durations;
  for (int i = 1; i <= 4; ++i) {
    p.x += 1;
    snapshot(k_monster, p, at(300 * i));
    tick_creature_anims(anims, steps, at(300 * i));
    // Emptying the queue keeps the next step from overflowing, so the test sees the learned
    // cadence without the effects of queued steps.
    steps.queues.erase(k_monster);
    durations.push_back(anims.contains(k_monster) ? anims[k_monster].duration : Clock::duration::zero());
  }
  // Step 1 makes the record (formula), step 2 gives the first sample (ratio 0.5), step 3 the
  // second: from then on the steps last 300 ms.
  EXPECT_EQ(steps.cadence[k_monster].samples, 3u);
  EXPECT_NEAR(steps.cadence[k_monster].ratio, 0.5, 1e-9);
  // The fourth step comes at 1200 ms, after the first glide ended at 975, so it is padded like a
  // first step. The learned duration is 600 · 0.5 = 300, and its padding is the 60 ms minimum.
  EXPECT_EQ(anims[k_monster].duration, milliseconds(300) + milliseconds(60));

  // A pause longer than 2.5 formula durations returns to the formula.
  p.x += 1;
  tick_creature_anims(anims, steps, at(5000));
  // The pause is 5000 − 1200 = 3800 ms, beyond the limit of 2.5 · 600 = 1500, so the samples are
  // dropped and the step lasts 600 + 75 ms.
  snapshot(k_monster, p, at(5000));
  EXPECT_EQ(steps.cadence[k_monster].samples, 0u);
  EXPECT_EQ(anims[k_monster].duration, milliseconds(675));
}

TEST_F(CreatureStepsTest, CadenceTable) {
  struct Case {
    const char* name;
    std::vector<int> intervals_ms;  // between successive steps, formula 600 ms
    int expected_ms;
  };
  const std::vector<Case> cases = {
      {"first step uses the formula", {}, 600},
      {"one sample is not enough", {300}, 600},
      {"two samples at half speed", {300, 300}, 300},
      {"ratio within 0.85..1.1 keeps the formula", {570, 570}, 600},
      {"slow monster capped at twice", {1400, 1400}, 1200},
      {"an interval below 50 ms gives no sample", {300, 40}, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unordered_map<std::uint32_t, CreatureCadence> cadence;
    Clock::time_point now = t0;
    // The first call only creates the record; each further call measures the interval since the
    // last one. The results carry no padding because cadence_duration is called directly. For 1400
    // ms the ratio 2.33 is capped at 2, giving 1200, and 1400 is still short enough not to count
    // as a pause.
    Clock::duration last = cadence_duration(cadence, 7, milliseconds(600), now);
    for (const int interval : c.intervals_ms) {
      now += milliseconds(interval);
      last = cadence_duration(cadence, 7, milliseconds(600), now);
    }
    EXPECT_EQ(std::chrono::duration_cast<milliseconds>(last).count(), c.expected_ms);
  }
}

TEST_F(CreatureStepsTest, DepartedCreaturesLoseTheirState) {
  snapshot(k_monster, {10, 10, 7}, t0);
  snapshot(k_monster, {11, 10, 7}, at(300));
  // Confirms that there is a glide to lose, since the checks after the drop would otherwise pass
  // on empty state.
  ASSERT_FALSE(anims.empty());
  registry.clear();
  drop_departed_creatures(anims, steps, registry);
  EXPECT_TRUE(anims.empty());
  EXPECT_TRUE(steps.cadence.empty());
}

// The stored tile is the destination from the first moment, but the player still sees the monster
// on the old tile. That tile stays clickable until three quarters of the glide, about 506 of 675
// ms, so 300 selects it and 520 does not.
TEST_F(CreatureStepsTest, ClickOnATileAMonsterIsLeavingStillSelectsIt) {
  snapshot(k_monster, {10, 10, 7}, t0);
  snapshot(k_monster, {11, 10, 7}, at(0));  // 675 ms step
  const OutfitDisplacement none = [](std::uint16_t) { return std::array<std::int32_t, 2>{0, 0}; };
  EXPECT_EQ(creature_at_tile(registry, anims, none, {11, 10, 7}, at(10)), k_monster) << "it stands there";
  EXPECT_EQ(creature_at_tile(registry, anims, none, {10, 10, 7}, at(300)), k_monster) << "still leaving it";
  EXPECT_EQ(creature_at_tile(registry, anims, none, {10, 10, 7}, at(520)), std::nullopt)
      << "three quarters of the step done";
  EXPECT_EQ(creature_at_tile(registry, anims, none, {10, 11, 7}, at(300)), std::nullopt);
}

}  // namespace
}  // namespace kavra::app
