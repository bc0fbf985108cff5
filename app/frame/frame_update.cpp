#include "app/frame/frame_update.hpp"

#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <mutex>
#include <utility>
#include <vector>

#include "app/frame/character_portraits.hpp"
#include "app/frame/chat_keys.hpp"
#include "app/frame/dialog_results.hpp"
#include "app/frame/frame_facts.hpp"
#include "app/frame/hud_statistics.hpp"
#include "app/frame/intents.hpp"
#include "app/frame/loop_entry.hpp"
#include "app/frame/minimap_bake.hpp"
#include "app/frame/player_walking_app.hpp"
#include "app/frame/render_passes.hpp"
#include "app/frame/screen_follow.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/frame/window_data.hpp"
#include "app/hud/game_hud.hpp"
#include "app/hud/game_viewport.hpp"
#include "app/screens/draw_screen.hpp"
#include "app/screens/remembered_login.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/boot.hpp"
#include "app/shell/keyboard_focus.hpp"
#include "app/shell/process_exit.hpp"
#include "app/windows/container_windows.hpp"
#include "app/windows/game_view_app_layer.hpp"
#include "ui/kept_keys.hpp"
#include "ui/shown_text.hpp"
#include "ui/toolkit_input.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Frame scratch
// ---------------------------------------------------------------------------------------------

void FrameScratch::reset() {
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
  walk_keys_blocked = false;
  floor_cutoff = 0;
  player_elevation = 0.0f;
  player_covered = false;
  creature_elevations.clear();
  covered_creatures.clear();
  update_status_copy.reset();
  container_links = {};
  results.reset();
  game_view = {};
  game_view_rect.reset();
  options_notes_language = ui::ReleaseNotesLanguage::English;
  surface_texture.reset();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Running a frame
// ---------------------------------------------------------------------------------------------

void run_frame(FramePhases& phases, FrameScratch& scratch) {
  scratch.reset();
  bool skipping = false;
  for (const FramePhase phase : k_frame_phase_order) {
    if (phase == FramePhase::Clicks && phases.death_dialog_open()) {
      // Dropped, not deferred: nothing of this frame's clicks or intents reaches the next frame.
      scratch.results.drop_clicks_and_intents();
      skipping = true;
    }
    if (skipping && skipped_while_dead(phase)) continue;
    phases.run(phase, scratch);
  }
  scratch.surface_texture.reset();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] The frame handler
// ---------------------------------------------------------------------------------------------

void AppFramePhases::run(FramePhase phase, FrameScratch& scratch) {
  App& app = app_;
  switch (phase) {
    case FramePhase::KeyboardFocus:
      take_keyboard_focus(app.window.get());
      break;
    case FramePhase::AnimatedIcons:
      animated_icons_phase(app);
      break;
    case FramePhase::CharacterPortraits:
      character_portraits_phase(app);
      break;
    case FramePhase::RememberedLogin:
      fill_login_form_once(app.screen, [] { return load_remembered_login(); });
      break;
    case FramePhase::AutoDumpDeadline:
      auto_dump_deadline_phase(app, scratch);
      break;
    case FramePhase::FrameClockAndInput:
      frame_clock_and_input(app, scratch);
      break;
    case FramePhase::DiagnosticsAndFacts:
      frame_facts_phase(app, scratch);
      break;
    case FramePhase::Minimap:
      update_minimap(app, scratch);
      break;
    case FramePhase::WindowDataAndCaches:
      window_data_phase(app, scratch);
      break;
    case FramePhase::UiPass:
      run_ui_pass(app, scratch);
      break;
    case FramePhase::WindowSnapping:
      after_ui_pass(app, scratch);
      break;
    case FramePhase::DialogResults:
      dialog_results_phase(app, scratch);
      break;
    case FramePhase::Clicks:
      clicks_phase(app, scratch);
      break;
    case FramePhase::Intents:
      intents_phase(app, scratch);
      break;
    case FramePhase::Walking:
      walking_phase(app, scratch);
      break;
    case FramePhase::NetworkEvents:
      network_events_phase(app, scratch);
      break;
    case FramePhase::FrameTail:
      frame_tail_phase(app, scratch);
      break;
    case FramePhase::RenderPasses:
      render_passes_phase(app, scratch);
      break;
    case FramePhase::FrameDump:
      frame_dump_phase(app, scratch);
      break;
  }
}

bool AppFramePhases::death_dialog_open() const { return app_.death_dialog_open; }

void frame_update(App& app) {
  AppFramePhases phases(app);
  FrameScratch scratch;
  run_frame(phases, scratch);
  // The frame has read its presses; keys held down stay held.
  app.frame_input.end_frame();
}

void frame_clock_and_input(App& app, FrameScratch& scratch) {
  scratch.now = Clock::now();
  app.frame.now = scratch.now;
  scratch.player_position = app.frame.player.position;
  scratch.viewed_floor = app.frame.camera_floor;
}

void run_ui_pass(App& app, FrameScratch& scratch) {
  if (!app.ui_context || app.ui_context->imgui == nullptr || !app.ui_input.active()) return;
  std::lock_guard lock(app.ui_context->lock);
  ImGui::SetCurrentContext(app.ui_context->imgui);
  ImGui_ImplSDL2_NewFrame();
  app.frame_input.feed_toolkit_pointer(ImGui::GetIO());
  if (app.ui_zoom.apply(ImGui::GetIO()) && app.ui_renderer) app.ui_renderer->upload_fonts();
  // Before any window is laid out on a screen of another size, so that none is left outside it.
  follow_screen_size(app.window_places, app);
  // The logout or quit question holds the keyboard while it is asked.
  take_question_keys(app);
  // A text field waiting for the keyboard keeps its keys first: an Enter typed after them waits
  // behind them too, instead of saying the line before they act in it.
  app.frame_input.keep_for_waiting_field();
  // The HUD takes its keys before the toolkit is fed (the toolkit's typing state is the previous
  // frame's); the rest goes to the toolkit's active field or dialog.
  hud::HudKeysTaken hud_keys = take_hud_keys(app, scratch, ui::text_field_holds_keyboard());
  app.frame_input.feed_toolkit(ImGui::GetIO());
  // Every ordinary window laid out in this frame is shown in the room above the menu bar.
  const ui::WindowPlacesScope places(app.window_places);
  // The text fields say here which of them waits for the keyboard.
  const ui::KeptKeysScope kept_keys(app.frame_input.kept_keys());
  ImGui::NewFrame();
  hud::HudFrameData hud_data;
  hud_data.notes_language = app.release_notes_language;
  hud_data.chat_enters = hud_keys.chat_enters;
  hud_data.typed_keys = std::move(hud_keys.typed_keys);
  hud_data.minimap = &app.minimap.window;
  hud_data.now = scratch.now;
  hud_data.message_font = app.ui_context ? app.ui_context->fonts.body : nullptr;
  hud_data.input_events = &app.frame_input.events();
  hud_data.statistics = hud_statistics_of(app.world_events.hud, app.window_states.equipment);
  if (const ui::GameHud* game_hud = screen_hud(app.screen)) {
    hud_data.inventory = inventory_view_of(app.world_events.hud, game_hud->inventory_container_links);
  }
  hud_data.inventory.in_forge = app.forge_marks.inventory_slots;
  hud_data.inventory.forge_target = forge_target_slot(app.forge_marks);
  hud_data.inventory.composed_icons = &app.item_textures;
  windows::show_game_view_layer(app, scratch, hud_data);
  // Ends the toolkit's frame; its shapes wait for the main render pass. Every text from outside is
  // cut where it is drawn; a window whose shapes still ran past the toolkit's vertex range shows
  // nothing in this frame rather than end the program.
  ImGui::EndFrame();
  ui::drop_overflowing_draw_lists();
  ImGui::Render();
  // A field that now holds the keyboard gets what was kept for it, before anything typed later.
  app.frame_input.settle_kept_keys();
}

void after_ui_pass(App& app, FrameScratch&) {
  drop_closed_release_notes(app.whats_new);

  ui::GameHud* hud = screen_hud(app.screen);
  const bool toolkit = app.ui_context && app.ui_context->imgui != nullptr;
  if (hud == nullptr || !hud->ui.snap_windows || !toolkit) {
    snap_moved_window(app.window_snap, SnapMode::Off, {});
    return;
  }
  std::lock_guard lock(app.ui_context->lock);
  ImGui::SetCurrentContext(app.ui_context->imgui);
  // The press and the release as the toolkit saw them in this frame: the pointer feed may hand a
  // release read with the last moves to the toolkit a frame or two later, and the toolkit ends a
  // window's move only then.
  const ImGuiIO& io = ImGui::GetIO();
  SnapFrameInput input;
  input.pressed = io.MouseClicked[ImGuiMouseButton_Left];
  input.released = io.MouseReleased[ImGuiMouseButton_Left];
  if (!input.pressed && !input.released) return;  // between a press and its release: nothing to do
  ui::ImGuiWindowAreas areas;
  const std::vector<WindowRect> windows = visible_window_rects();
  input.windows = windows;
  // The screen's edges a window sits flush against are those of the room above the menu bar.
  input.screen = app.window_places.room.value_or(areas.screen_rect());
  if (auto snap = snap_moved_window(app.window_snap, SnapMode::On, input)) apply_window_snap(*snap, *hud, areas);
}

}  // namespace kavra::app
