// The dialogs' answers after the UI pass: the logout or quit confirmation, the death dialog's
// dismissal with what the death hold kept, and the move-count dialog; and, over a whole frame,
// what the death dialog drops.
#include "app/frame/dialog_results.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/frame_update.hpp"
#include "app/frame/intents.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/world_events.hpp"
#include "tests/app/frame/sent_text.hpp"
#include "tests/app/frame/session_fixture.hpp"
#include "tests/support/forge_holding.hpp"

namespace kavra::app {
namespace {

using net::ItemLocation;
using testing::sent_texts;
using Texts = std::vector<std::string>;

// Drives the answers that a UI pass leaves in UiResults through dialog_results_phase and checks
// what changed in the app state and what was sent to the server. The fixture enters the game, lays
// out walkable ground and calls that one phase directly, with a fresh scratch each time. The death
// tests start a hold first, feed events or clicks into it and then dismiss the dialog. DeadFrame
// instead runs whole frames through run_frame, so that what the open death dialog drops can be
// seen as well.
class DialogResults : public testing::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    enter_game();
    // A strip of walkable ground on floor 7 from (100, 100) to (110, 100); stackable item 3031.
    auto things = std::make_shared<assets::DatFile>();
    // Items are indexed by id minus 100, so 3031 sits at index 2931 and the table must be larger
    // than that.
    things->items.resize(3000);
    things->items[3031 - 100].stackable = true;
    app.thing_types = things;
    for (std::int32_t x = 100; x <= 110; ++x) {
      assets::Tile tile;
      tile.ground = 100;
      app.world_map.tiles.insert_or_assign(core::Position{x, 100, 7}, tile);
    }
    app.frame.player.position = {100, 100, 7};
  }
  void run(const UiResults& results) {
    FrameScratch scratch;
    scratch.now = now;
    scratch.results = results;
    dialog_results_phase(app, scratch);
  }
  // The amount goes in both as text and as a number, so the two agree however the dialog reads it.
  void open_prompt(std::uint8_t amount) {
    app.interaction.move_count_prompt = MoveCountPrompt{std::to_string(amount), from, to, 3031, true, 100, amount};
  }
  // The forge cases reuse these two locations, so "in the forge" means exactly the source or the
  // destination of the prompt.
  const ItemLocation from = ItemLocation::container(0, 1);
  const ItemLocation to = ItemLocation::inventory(6);
};

TEST_F(DialogResults, the_confirmation_answers_close_it_and_log_out_or_quit) {
  struct Case {
    const char* name;
    bool logout_open, quit_open, yes, no;
    bool logout_open_after, quit_open_after, quit, logout_requested;
    Texts sent;
  };
  // Quitting takes a yes alone with the quit question open. With yes and no together there, the
  // question closes and a logout is sent instead. When both questions are open, yes answers the
  // quit one and leaves the logout one standing.
  const Case cases[] = {
      {"yes on logout", true, false, true, false, false, false, false, true, {"logout"}},
      {"yes and no together", true, false, true, true, false, false, false, true, {"logout"}},
      {"yes and no on quit", false, true, true, true, false, false, false, true, {"logout"}},
      {"yes on quit", false, true, true, false, false, false, true, false, {}},
      {"yes with both asked", true, true, true, false, true, false, true, false, {}},
      {"no on logout", true, false, false, true, false, false, false, false, {}},
      {"no on quit", false, true, false, true, false, false, false, false, {}},
      {"no answer", true, false, false, false, true, false, false, false, {}},
  };
  for (const Case& c : cases) {
    // The app is shared by all cases, so both questions and both outcome flags are set anew;
    // otherwise the quit or logout of one case would show in the next.
    app.logout_confirm_open = c.logout_open;
    app.quit_confirm_open = c.quit_open;
    app.quit = false;
    app.logout_requested = false;
    UiResults results;
    results.confirm_yes = c.yes;
    results.confirm_no = c.no;
    run(results);
    EXPECT_EQ(app.logout_confirm_open, c.logout_open_after) << c.name;
    EXPECT_EQ(app.quit_confirm_open, c.quit_open_after) << c.name;
    EXPECT_EQ(app.quit, c.quit) << c.name;
    EXPECT_EQ(app.logout_requested, c.logout_requested) << c.name;
    // Reading the sent messages also takes them, so each case sees its own only.
    EXPECT_EQ(sent_texts(sent()), c.sent) << c.name;
  }
}

TEST_F(DialogResults, dismissing_the_death_dialog_applies_the_held_move_and_values) {
  start_death_hold(app, now);
  net::ev::PlayerSkills skills;
  // Both events arrive after the hold began, so the new position and the skills flag checked below
  // have to come through the dismissal.
  apply_world_event(app, net::ev::MapChanged{{103, 100, 7}}, now);
  apply_world_event(app, skills, now);
  UiResults results;
  results.death_dialog_dismissed = true;
  run(results);
  EXPECT_FALSE(app.death_dialog_open);
  EXPECT_EQ(app.world_events.hold, PlayerHold::Live);
  EXPECT_EQ(app.frame.player.position, (core::Position{103, 100, 7}));
  EXPECT_TRUE(app.world_events.hud.skills);
  // Only what was held reaches the HUD.
  EXPECT_FALSE(app.world_events.hud.stats);
  EXPECT_FALSE(app.world_events.hud.inventory);
  EXPECT_FALSE(app.world_events.hud.icons);
}

TEST_F(DialogResults, a_step_refused_while_dead_is_not_walked_again) {
  // An auto-walk east is under way when the player dies; the server refuses its step.
  FrameScratch click;
  click.now = now;
  // Eight tiles east on the strip, so the route has steps left when the first is refused.
  click.results.primary_click = core::Position{108, 100, 7};
  clicks_phase(app, click);
  // This read also empties the sent list, so the check after the dismissal sees only what the
  // dismissal itself sends.
  ASSERT_EQ(sent_texts(sent()), Texts{"walk"});
  ASSERT_TRUE(app_walk(app).walk_active);
  start_death_hold(app, now);
  // The refusal names the tile the player already stands on, so it moves nobody and only ends the
  // step.
  apply_world_event(app, net::ev::WalkCancelled{{100, 100, 7}}, now);

  UiResults results;
  results.death_dialog_dismissed = true;
  run(results);
  EXPECT_TRUE(sent().empty()) << "no new route toward the old goal";
  EXPECT_FALSE(app_walk(app).walk_active);
  EXPECT_FALSE(app_walk(app).walk_stopped_by_user) << "the refusal took the stop";
}

TEST_F(DialogResults, the_move_count_answers_and_the_forge) {
  struct Case {
    const char* name;
    bool confirm, cancel;
    std::optional<ItemLocation> in_forge;
    Texts sent;
  };
  // Cancel wins over confirm here, unlike the logout question, where yes wins over no. A forge
  // holding either end of the move blocks it, while inventory slot 1 is neither end and lets it
  // through.
  const Case cases[] = {
      {"confirm", true, false, std::nullopt, {"move 25 of 3031"}},
      {"cancel", false, true, std::nullopt, {}},
      {"confirm and cancel", true, true, std::nullopt, {}},
      {"source in the forge", true, false, from, {}},
      {"destination in the forge", true, false, to, {}},
      {"another item in the forge", true, false, ItemLocation::inventory(1), {"move 25 of 3031"}},
  };
  for (const Case& c : cases) {
    open_prompt(25);
    // Clears the forge left by the case before, which would otherwise block or change cases that
    // name none.
    app.interaction.forge.reset();
    if (c.in_forge) app.interaction.forge = test::forge_holding({*c.in_forge});
    UiResults results;
    results.move_count_confirm = c.confirm;
    results.move_count_cancel = c.cancel;
    run(results);
    // The prompt closes even when the forge blocks the move, so the answer is used up and not
    // retried.
    EXPECT_FALSE(app.interaction.move_count_prompt) << c.name;
    EXPECT_EQ(sent_texts(sent()), c.sent) << c.name;
  }
  open_prompt(25);
  run(UiResults{});
  EXPECT_TRUE(app.interaction.move_count_prompt) << "no answer: the dialog stays";
}

TEST_F(DialogResults, while_dead_the_move_count_dialog_closes_without_moving) {
  open_prompt(25);
  start_death_hold(app, now);
  UiResults results;
  results.move_count_confirm = true;
  run(results);
  EXPECT_FALSE(app.interaction.move_count_prompt);
  EXPECT_TRUE(sent().empty());
  // A prompt asked for while dead is closed again in the next frame.
  open_prompt(25);
  // No answer is given this time, so it is the hold that closes the prompt; alive, the same empty
  // results leave it open.
  run(UiResults{});
  EXPECT_FALSE(app.interaction.move_count_prompt);
}

// The dialog results, clicks and intents of whole frames, with the death dialog open.
class DeadFrame : public DialogResults {
 protected:
  // Stands in for the program's phases: the UI pass is replaced by prepared results, three real
  // phases run on them, and the other phases do nothing.
  class Phases final : public FramePhases {
   public:
    Phases(App& app, UiResults pass) : app_(app), pass_(std::move(pass)) {}
    void run(FramePhase phase, FrameScratch& scratch) override {
      scratch.now = Clock::time_point{} + std::chrono::hours(1);
      if (phase == FramePhase::UiPass) scratch.results = pass_;
      if (phase == FramePhase::DialogResults) dialog_results_phase(app_, scratch);
      if (phase == FramePhase::Clicks) clicks_phase(app_, scratch);
      if (phase == FramePhase::Intents) intents_phase(app_, scratch);
    }
    // Read from the app at each call, so a dismissal applied earlier in a frame counts for the
    // rest of that same frame.
    bool death_dialog_open() const override { return app_.death_dialog_open; }

   private:
    App& app_;
    UiResults pass_;
  };
};

TEST_F(DeadFrame, the_dialog_answers_apply_and_the_rest_of_the_frame_is_dropped_unless_dismissed) {
  for (const bool dismissed : {false, true}) {
    start_death_hold(app, now);
    app.logout_confirm_open = true;
    app.logout_requested = false;
    UiResults pass;
    pass.death_dialog_dismissed = dismissed;
    pass.confirm_yes = true;
    pass.npc_lines.push_back({"Ferrin", "trade"});
    pass.npc_lines.push_back({"Ferrin", "yes"});
    pass.intents.push_back(intent::Quit{});
    // Phases keeps its own copy of the pass, so the pass must be complete before this line.
    Phases phases(app, pass);
    FrameScratch scratch;
    run_frame(phases, scratch);
    EXPECT_EQ(app.death_dialog_open, !dismissed);
    EXPECT_TRUE(app.logout_requested) << dismissed;
    // The logout comes first because the dialog answers are applied before the NPC lines are said,
    // and the two lines keep their order.
    const Texts expected = dismissed ? Texts{"logout", "say trade", "say yes"} : Texts{"logout"};
    EXPECT_EQ(sent_texts(sent()), expected) << dismissed;
    EXPECT_EQ(app.quit_confirm_open, dismissed) << "the intent of the frame runs only once the dialog is gone";
    // A quit question left open would take the next yes in place of the logout question.
    app.quit_confirm_open = false;
    // The undismissed round leaves the hold running, so it is ended here for the next round to
    // start from a living player.
    end_death_hold(app);
  }
}

}  // namespace
}  // namespace kavra::app
