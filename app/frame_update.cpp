/*
 * Runs one frame as a fixed sequence of phases that share a FrameScratch. The scratch is cleared
 * first, so a phase sees only what earlier phases of the same frame left there. An open death
 * dialog cuts the sequence short from the Clicks phase on.
 */
#include "app/frame_update.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases
// ---------------------------------------------------------------------------------------------

std::string_view frame_phase_name(FramePhase phase) {
  switch (phase) {
    case FramePhase::KeyboardFocus: return "keyboard focus";
    case FramePhase::AnimatedIcons: return "animated icons";
    case FramePhase::CharacterPortraits: return "character portraits";
    case FramePhase::RememberedLogin: return "remembered login";
    case FramePhase::AutoDumpDeadline: return "automatic dump deadline";
    case FramePhase::FrameClockAndInput: return "frame clock and input";
    case FramePhase::DiagnosticsAndFacts: return "diagnostics and facts";
    case FramePhase::Minimap: return "minimap";
    case FramePhase::WindowDataAndCaches: return "window data and caches";
    case FramePhase::UiPass: return "ui pass";
    case FramePhase::WindowSnapping: return "window snapping";
    case FramePhase::DialogResults: return "dialog results";
    case FramePhase::Clicks: return "clicks";
    case FramePhase::Intents: return "intents";
    case FramePhase::Walking: return "walking";
    case FramePhase::NetworkEvents: return "network events";
    case FramePhase::FrameTail: return "frame tail";
    case FramePhase::RenderPasses: return "render passes";
    case FramePhase::FrameDump: return "frame dump";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown phase";
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Frame scratch
// ---------------------------------------------------------------------------------------------

void FrameScratch::reset() {
  // The fields are set one by one, so a field added to the scratch needs its own line here or it
  // carries its value into the next frame.
  now = {};
  player_position = {};
  viewed_floor = 7;
  escape_pressed = false;
  preview_effect_key = false;
  preview_missile_key = false;
  sync_debug_text.reset();
  preview_tile_text.reset();
  pointer_line.reset();
  cutoff_line.reset();
  pointer_tile.reset();
  hovered_creature.reset();
  floor_cutoff = 0;
  results.reset();
  game_view = {};
  surface_frame.reset();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Running a frame
// ---------------------------------------------------------------------------------------------

void run_frame(FramePhases& phases, FrameScratch& scratch) {
  scratch.reset();
  bool skipping = false;
  for (const FramePhase phase : k_frame_phase_order) {
    // Asked when the loop comes to Clicks, so a dialog opened by an earlier phase already counts
    // in this frame, and one opened later counts from the next.
    if (phase == FramePhase::Clicks && phases.death_dialog_open()) {
      // Dropped, not deferred: nothing of this frame's clicks or intents reaches the next frame.
      scratch.results.drop_clicks_and_intents();
      skipping = true;
    }
    // Clicks itself is tested too, as the flag is set just above. Phases that skipped_while_dead
    // does not name still run.
    if (skipping && skipped_while_dead(phase)) continue;
    phases.run(phase, scratch);
  }
  // Lets go of the surface frame now instead of holding it until the next frame's reset.
  scratch.surface_frame.reset();
}

}  // namespace kavra::app
