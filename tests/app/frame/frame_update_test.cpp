/*
 * Drives run_frame with a recorder in place of the real phases, so that order, skipping and
 * clearing can be checked without a window or a network. Each phase that runs is handed the one
 * scratch of the frame, and the recorder's flag tells run_frame whether the death dialog is open.
 * Actions hooked to a phase play the part of the UI pass or the dialog: they write results early
 * in the frame, flip the flag midway, or look at what later phases still find.
 */
#include "app/frame/frame_update.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

namespace kavra::app {
namespace {

// Records the phases in the order they ran; a phase may be given something to do.
class PhaseRecorder final : public FramePhases {
 public:
  void run(FramePhase phase, FrameScratch& scratch) override {
    ran.push_back(phase);
    // The phase is logged before its action runs, and one without an action still counts as run.
    if (auto it = actions.find(phase); it != actions.end()) it->second(scratch);
  }
  bool death_dialog_open() const override { return dead; }

  std::vector<FramePhase> ran;
  std::map<FramePhase, std::function<void(FrameScratch&)>> actions;
  bool dead = false;
};

// Filters the real order with skipped_while_dead, so the expectation follows when a phase is
// added.
std::vector<FramePhase> all_but_the_skipped() {
  std::vector<FramePhase> out;
  for (FramePhase p : k_frame_phase_order) {
    if (!skipped_while_dead(p)) out.push_back(p);
  }
  return out;
}

TEST(FrameUpdate, runs_every_phase_once_in_order) {
  PhaseRecorder recorder;
  FrameScratch scratch;
  run_frame(recorder, scratch);
  // Written out by hand, not copied from k_frame_phase_order, so a change to the order fails here.
  const std::vector<FramePhase> expected = {
      FramePhase::KeyboardFocus,
      FramePhase::AnimatedIcons,
      FramePhase::CharacterPortraits,
      FramePhase::RememberedLogin,
      FramePhase::AutoDumpDeadline,
      FramePhase::FrameClockAndInput,
      FramePhase::DiagnosticsAndFacts,
      FramePhase::Minimap,
      FramePhase::WindowDataAndCaches,
      FramePhase::UiPass,
      FramePhase::WindowSnapping,
      FramePhase::DialogResults,
      FramePhase::Clicks,
      FramePhase::Intents,
      FramePhase::Walking,
      FramePhase::NetworkEvents,
      FramePhase::FrameTail,
      FramePhase::RenderPasses,
      FramePhase::FrameDump,
  };
  EXPECT_EQ(recorder.ran, expected);
}

TEST(FrameUpdate, open_death_dialog_skips_clicks_intents_and_walking_and_drops_their_results) {
  PhaseRecorder recorder;
  recorder.actions[FramePhase::UiPass] = [](FrameScratch& s) {
    s.results.intents.push_back(intent::OpenPrivateChat{"say hello"});
    s.results.primary_click = core::Position{1, 2, 7};
    s.results.npc_lines.push_back({"Ferrin", "trade"});
    s.results.pending_context_action = ContextAction{context_action::SetOutfit{}};
  };
  // The dialog opens during this frame's pass (for instance the player just died).
  recorder.actions[FramePhase::DialogResults] = [&](FrameScratch&) { recorder.dead = true; };
  // Both start at values the checks below reject, so a NetworkEvents phase that did not run cannot
  // pass.
  std::optional<std::size_t> intents_seen_by_events;
  bool click_seen_by_events = true;
  recorder.actions[FramePhase::NetworkEvents] = [&](FrameScratch& s) {
    intents_seen_by_events = s.results.intents.size();
    click_seen_by_events = s.results.primary_click.has_value() || !s.results.npc_lines.empty() ||
                           s.results.pending_context_action.has_value();
  };
  FrameScratch scratch;
  run_frame(recorder, scratch);
  EXPECT_EQ(recorder.ran, all_but_the_skipped());
  EXPECT_EQ(intents_seen_by_events, std::optional<std::size_t>{0});
  EXPECT_FALSE(click_seen_by_events);

  // Dropped, not deferred: the next frame starts empty and (dialog still open) skips again.
  recorder.ran.clear();
  recorder.actions.erase(FramePhase::UiPass);
  // Stays 99 if Intents does not run, which the check for 0 catches.
  std::size_t intents_at_clicks = 99;
  recorder.actions[FramePhase::Intents] = [&](FrameScratch& s) { intents_at_clicks = s.results.intents.size(); };
  // Closes the dialog before Clicks, so this frame runs all its phases and Intents can see that
  // the first frame's intent did not come back.
  recorder.actions[FramePhase::DialogResults] = [&](FrameScratch&) { recorder.dead = false; };
  run_frame(recorder, scratch);
  EXPECT_EQ(recorder.ran.size(), k_frame_phase_count);
  EXPECT_EQ(intents_at_clicks, 0u);
}

TEST(FrameUpdate, dialog_dismissed_in_the_frame_applies_that_frames_clicks) {
  PhaseRecorder recorder;
  // Open as the frame starts, closed in DialogResults: the full count needs the flag to be asked
  // after that phase. An answer taken at the start would skip Clicks, Intents and Walking.
  recorder.dead = true;
  recorder.actions[FramePhase::UiPass] = [](FrameScratch& s) {
    s.results.death_dialog_dismissed = true;
    s.results.intents.push_back(intent::OpenPrivateChat{"say hello"});
  };
  recorder.actions[FramePhase::DialogResults] = [&](FrameScratch& s) {
    if (s.results.death_dialog_dismissed) recorder.dead = false;
  };
  std::size_t intents_drained = 0;
  recorder.actions[FramePhase::Intents] = [&](FrameScratch& s) { intents_drained = s.results.intents.size(); };
  FrameScratch scratch;
  run_frame(recorder, scratch);
  EXPECT_EQ(recorder.ran.size(), k_frame_phase_count);
  EXPECT_EQ(intents_drained, 1u);
}

TEST(FrameUpdate, frame_starts_with_empty_scratch) {
  // A used scratch is handed in on purpose. Unless it is cleared before the first phase, an old
  // confirm_yes or intent would act as if given in this frame.
  FrameScratch scratch;
  scratch.results.intents.push_back(intent::OpenPrivateChat{"left over"});
  scratch.results.confirm_yes = true;
  scratch.escape_pressed = true;
  scratch.sync_debug_text = "old";
  scratch.game_view_rect = ui::Rect{0, 0, 1, 1};
  PhaseRecorder recorder;
  bool empty_at_first_phase = false;
  recorder.actions[FramePhase::KeyboardFocus] = [&](FrameScratch& s) {
    empty_at_first_phase = s.results.intents.empty() && !s.results.confirm_yes && !s.escape_pressed &&
                           !s.sync_debug_text && !s.game_view_rect;
  };
  run_frame(recorder, scratch);
  EXPECT_TRUE(empty_at_first_phase);
}

}  // namespace
}  // namespace kavra::app
