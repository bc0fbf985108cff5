/*
 * Runs one pass of the game-view layer over the live application. The pass first updates the
 * frame-rate meter, then condenses the application state into a gate, and the layer turns that
 * gate into an ordered list of steps which come back one by one to the bodies here. Drawing the
 * screen comes before the in-game steps because it writes the view rectangle and the held walk
 * direction into the frame scratch that they share. Answers are mostly recorded in the scratch's
 * result slots rather than acted on while a window is being drawn.
 */
#include "app/windows/game_view_app_layer.hpp"

#include <imgui.h>

#include <algorithm>

#include "app/commerce/forge_frame.hpp"
#include "app/cyclopedia/cyclopedia_app.hpp"
#include "app/cyclopedia/extra_windows.hpp"
#include "app/cyclopedia/guild_frame.hpp"
#include "app/frame/app_views.hpp"
#include "app/frame/commerce_windows.hpp"
#include "app/frame/frame_update.hpp"
#include "app/frame/game_dialog_windows.hpp"
#include "app/hud/game_hud.hpp"
#include "app/hud/game_viewport.hpp"
#include "app/screens/changelog_window.hpp"
#include "app/screens/draw_screen.hpp"
#include "app/screens/update_window.hpp"
#include "app/shell/app_state.hpp"
#include "app/shell/boot.hpp"
#include "app/shell/process_exit.hpp"
#include "app/windows/battle_list_app.hpp"
#include "app/windows/container_windows.hpp"
#include "app/windows/context_menu_body.hpp"
#include "app/windows/debug_overlays.hpp"
#include "app/windows/game_view_answers.hpp"
#include "app/windows/game_view_layer.hpp"
#include "app/windows/game_view_overlay_drawing.hpp"
#include "app/windows/game_view_pointer_input.hpp"
#include "app/windows/marker_editor.hpp"
#include "app/windows/minimap_markers_overlay.hpp"
#include "app/windows/npc_outfit_layer.hpp"
#include "app/windows/panel_text.hpp"
#include "app/windows/trackers_app.hpp"
#include "app/windows/vip_list_app.hpp"
#include "update/updater.hpp"

namespace kavra::app::windows {

namespace {

// Takes a snapshot of the conditions before the first step runs. The application is not const here
// because the battle list's highlight is cleared on the way.
LayerGate gate_of(App& app, const FrameScratch& scratch, const DebugSwitches& switches) {
  ui::GameHud* hud = screen_hud(app.screen);
  LayerGate g;
  g.update_prompt = scratch.update_status_copy.has_value();
  g.release_notes = app.whats_new.has_value();
  g.in_game = hud != nullptr;
  g.player_dead = app.death_dialog_open;
  // tile_grid() dereferences the view rectangle, so a debug switch alone does not let the step
  // through.
  g.tile_grid = switches.grid && scratch.game_view_rect.has_value();
  g.perf_readout = hud != nullptr && hud->ui.performance;
  g.floor_indicator = switches.floor_indicator;
  // layer_steps() adds the trade, store, market, text, lootbox, forge, add-VIP and icon-editor
  // steps on their flag alone, so the in-game condition has to be folded into those flags here.
  // For the flags that are set without it, such as the VIP list's, layer_steps() tests the game
  // itself.
  g.trade = g.in_game && app.trade.has_value();
  g.store = g.in_game && app.store.has_value();
  g.market = g.in_game && app.market.has_value();
  g.text_window = g.in_game && app.extra_windows.text_window.has_value();
  g.lootbox = g.in_game && app.extra_windows.lootbox.has_value();
  g.guild_window = g.in_game && app.guild.open;
  g.cyclopedia = g.in_game && app.cyclopedia.open;
  g.forge = g.in_game && app.interaction.forge.has_value();
  // One pending target of either kind is enough. No in-game test is made for this flag, here or in
  // layer_steps(), and the same goes for the outfit window and the marker editor.
  g.crosshair = app.interaction.pending_use_with.has_value() || app.interaction.pending_trade_with.has_value();
  g.logout_or_quit_confirm = app.logout_confirm_open || app.quit_confirm_open;
  g.move_count_prompt = app.interaction.move_count_prompt.has_value();
  g.minimap_known = app.minimap.window.hover.has_value();
  g.marker_editor = app.minimap.marker_editor.has_value();
  g.context_menu = app.interaction.open_context_menu.has_value();
  g.outfit_window = app.window_states.outfit_window.phase == OutfitPhase::Open;
  g.battle_list_open = app.panels.battle_list.open;
  g.vip_list_open = app.side_windows.vip_list_open;
  g.add_vip = g.in_game && app.game_lists.vip.add_vip_name.has_value();
  g.ignore_list_open = app.side_windows.ignore_list_open;
  g.edit_vip_icon = g.in_game && app.game_lists.vip.icon_edit.has_value();
  // The battle list's row under the pointer counts only while the list is shown.
  if (!(g.in_game && g.battle_list_open)) app.game_lists.battle.highlighted.reset();
  return g;
}

// Lives for one pass on the stack of show_game_view_layer(), so the references it holds need to
// outlast that call and no more, and its dialog flag starts out false in every frame.
class AppLayerBodies final : public LayerBodies {
 public:
  AppLayerBodies(App& app, FrameScratch& scratch, hud::HudFrameData& hud_data)
      : app_(app), scratch_(scratch), hud_data_(hud_data) {}

  // Several bodies dereference an optional without testing it: the update status, the release
  // notes, the open context menu, the marker editor. Their precondition is the gate flag taken
  // from that same optional, so a step that empties one of them must not run ahead of the step
  // that reads it.
  void run(LayerStep step) override {
    switch (step) {
      case LayerStep::UpdateWindow:
        update_window();
        break;
      case LayerStep::Screen:
        screen();
        break;
      case LayerStep::ReleaseNotes:
        // A pointer press and a key press count alike: either one in this frame sets the flag the
        // window receives.
        draw_changelog_window(*app_.whats_new, app_.ui_context->fonts,
                              pointer_press_flags(app_.frame_input).pressed || app_.frame_input.any_key_pressed());
        break;
      case LayerStep::PointerInput:
        game_view_pointer_input(app_, scratch_);
        break;
      case LayerStep::ContextMenu:
        context_menu();
        break;
      case LayerStep::GameViewOverlays:
        draw_game_view_overlays(app_, scratch_);
        break;
      case LayerStep::TileGrid:
        tile_grid();
        break;
      case LayerStep::PerfReadout:
        perf_readout();
        break;
      case LayerStep::FloorIndicator:
        floor_indicator();
        break;
      case LayerStep::TradeWindow:
        show_trade_of(app_);
        break;
      case LayerStep::StoreWindow:
        show_store_of(app_, scratch_.now);
        break;
      case LayerStep::Market:
        show_market_of(app_);
        break;
      case LayerStep::Containers:
        show_container_windows(app_, scratch_.container_links.container_slots, scratch_.now);
        break;
      case LayerStep::TextWindow:
        show_text_window_of(app_);
        break;
      case LayerStep::Hints:
        show_hints_of(app_);
        break;
      case LayerStep::Lootbox:
        show_lootbox_of(app_);
        break;
      case LayerStep::CyclopediaAndGuild:
        show_cyclopedia_of(app_);
        show_guild_window_of(app_);
        break;
      case LayerStep::Forge:
        show_forge_of(app_);
        break;
      // One call draws whichever of the three dialogs the state calls for.
      case LayerStep::DeathDialog:
      case LayerStep::LogoutConfirm:
      case LayerStep::MoveCountPrompt:
        // With both a confirmation and a move count pending, the LogoutConfirm step draws the two
        // dialogs and the MoveCountPrompt step that follows finds the flag set and draws nothing.
        // Without the flag the same dialogs would be submitted twice in one frame.
        if (!dialogs_shown_) show_game_dialogs(app_, scratch_);
        dialogs_shown_ = true;
        break;
      case LayerStep::Crosshair:
        crosshair();
        break;
      case LayerStep::MinimapMarkers:
        minimap_markers();
        break;
      case LayerStep::MarkerEditor:
        marker_editor();
        break;
      case LayerStep::NpcShops:
        show_npc_shops_of(app_, scratch_.results);
        break;
      case LayerStep::OutfitWindow:
        show_outfit_window_of(app_);
        break;
      case LayerStep::BattleList:
        show_battle_list_of(app_, scratch_);
        break;
      case LayerStep::VipList:
        show_vip_list_of(app_);
        break;
      case LayerStep::AddVip:
        show_add_vip_of(app_);
        break;
      case LayerStep::IgnoreList:
        show_ignore_list_of(app_);
        break;
      case LayerStep::EditVipIcon:
        show_edit_vip_icon_of(app_);
        break;
      // Every frame in game: a tracker opens itself when what it follows grows.
      case LayerStep::KillTracker:
        show_kill_tracker_of(app_);
        break;
      case LayerStep::QuestTracker:
        show_quest_tracker_of(app_);
        break;
    }
  }

  // Keeps the earliest wish. With the frame at 1000 ms and a delay of 100 ms, a next frame planned
  // for 1200 ms is brought forward to 1100 ms, while one planned for 1050 ms stays.
  void repaint_within(std::chrono::milliseconds delay) override {
    const Instant at = scratch_.now + delay;
    if (!app_.next_frame_at || *app_.next_frame_at > at) app_.next_frame_at = at;
  }

 private:
  void update_window() {
    const update::UpdateAction answer = draw_update_window(app_.ui_context->fonts, *scratch_.update_status_copy);
    HandleUpdater updater(updater_handle());
    // A Quit answer ends the process inside this call, so the rest of the pass does not run after
    // it.
    answer_update(updater, answer);
  }

  void screen() {
    draw_screen(app_.screen, app_.ui_context->fonts, scratch_.results.intents,
                GameScreenFrame{&hud_data_, app_.death_dialog_open});
    // The HUD is looked up after the screen has been drawn. On a screen without one the scratch
    // keeps the values it had.
    ui::GameHud* hud = screen_hud(app_.screen);
    if (hud == nullptr) return;
    // The options' language pick is settled with the "What's new" window's in the frame tail.
    scratch_.options_notes_language = hud_data_.notes_language;
    // The framebuffer scale is handed over because the rectangle is kept in physical pixels; code
    // that draws with the toolkit divides by that scale to get back to points.
    scratch_.game_view_rect = hud::viewport_rect_pixels(*hud, ImGui::GetIO().DisplayFramebufferScale.x);
    // Values below 8 are cast to a direction. A value of 8 or more means there is none to hand on,
    // and the scratch's own field is left as it was.
    if (hud->held_walk_direction < 8) {
      scratch_.game_view.held_walk_direction = static_cast<core::Direction>(hud->held_walk_direction);
    }
  }

  // The menu is passed by reference while it is drawn, so a chosen entry leaves a request to close
  // it instead of resetting it here. The request is set and not cleared, so one made earlier in
  // the frame survives a menu in which nothing was chosen.
  void context_menu() {
    bool entry_chosen = false;
    show_context_menu(*app_.interaction.open_context_menu, scratch_.results.pending_context_action, entry_chosen);
    if (entry_chosen) scratch_.results.close_context_menu = true;
  }

  void tile_grid() {
    // A scale of zero or less falls back to 1, since the lines below divide by it.
    const float ppp = ImGui::GetIO().DisplayFramebufferScale.x > 0.0f ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
    const ui::Rect& px = *scratch_.game_view_rect;
    // Both the rectangle and the tile size go from pixels to points. At zoom 2 and a scale of 2, a
    // rectangle ending at pixel 1600 ends at point 800, and a tile is 32 * 2 / 2 = 32 points wide.
    draw_tile_grid({px.left / ppp, px.top / ppp, px.right / ppp, px.bottom / ppp},
                   32.0f * view_camera_of(app_, scratch_).zoom / ppp);
  }

  // The meter was ticked at the start of this pass, so the text already counts the current frame.
  // Until a latency has been read the sample stays empty and the text is built without one.
  void perf_readout() {
    const GameViewLayerState& state = app_.game_view_layer;
    std::optional<LatencySample> sample;
    if (app_.world_events.latency)
      sample = LatencySample{app_.world_events.latency->milliseconds, app_.world_events.latency->read_at};
    draw_perf_readout(perf_overlay_text(state.fps_meter.valid, state.fps_meter.fps, sample, scratch_.now));
  }

  void floor_indicator() {
    ImGui::SetNextWindowPos(ImVec2(8.0f, 8.0f));
    // NoInputs lets clicks through to the game view beneath, and NoSavedSettings keeps this window
    // out of the toolkit's settings file.
    constexpr ImGuiWindowFlags k_flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                         ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize |
                                         ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                         ImGuiWindowFlags_NoNav | ImGuiWindowFlags_NoInputs;
    if (ImGui::Begin("floor_indicator", nullptr, k_flags)) {
      const core::Position& at = scratch_.player_position;
      draw_floor_indicator_lines(floor_indicator_lines(
          scratch_.viewed_floor, at.x, at.y, static_cast<std::uint8_t>(at.z),
          {scratch_.sync_debug_text, scratch_.preview_tile_text, scratch_.pointer_line, scratch_.cutoff_line}));
    }
    // The toolkit wants End after every Begin, also when Begin returned false, so this stays
    // outside the condition.
    ImGui::End();
  }

  void crosshair() {
    // The toolkit would put its own cursor back; the system's crosshair holds for this frame.
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    // The flag set above stays in force after this pass, until the next pass clears it at its
    // start; a pass that still has a pending target sets it again and asks for the crosshair anew.
    show_crosshair_cursor();
  }

  void minimap_markers() {
    // The gate saw the picture's rectangle at the frame's start; the minimap window, drawn since,
    // forgets it when it has no picture to show, and then there is nothing to place the markers on.
    if (!app_.minimap.window.hover) return;
    MinimapOverlay overlay;
    overlay.minimap = *app_.minimap.window.hover;
    overlay.view_span_tiles = app_.minimap.view_span_tiles;
    overlay.highlight = app_.minimap.highlight;
    overlay.markers = app_.minimap.marker_points;
    overlay.icons = app_.minimap_flag_icons;
    overlay.font = app_.ui_context->fonts.body;
    draw_minimap_markers(overlay);
  }

  void marker_editor() {
    MarkerEditorClicks clicks;
    draw_marker_editor(*app_.minimap.marker_editor, app_.minimap_flag_icons, clicks);
    // Clicks are merged with "or", so an answer already recorded in this frame is not overwritten
    // by an editor in which nothing was clicked. The editor's state is left alone here; whoever
    // reads the slots acts on them.
    scratch_.results.marker_save = scratch_.results.marker_save || clicks.ok;
    scratch_.results.marker_delete = scratch_.results.marker_delete || clicks.remove;
    scratch_.results.marker_cancel = scratch_.results.marker_cancel || clicks.cancel;
  }

  App& app_;
  FrameScratch& scratch_;
  hud::HudFrameData& hud_data_;
  // The death, confirmation and move-count dialogs are drawn by one call at the first of their steps.
  bool dialogs_shown_ = false;
};

}  // namespace

void show_game_view_layer(App& app, FrameScratch& scratch, hud::HudFrameData& hud_data) {
  GameViewLayerState& state = app.game_view_layer;
  // On the first pass the measuring window starts at the present time. Otherwise the first rate
  // would be measured from the meter's default start.
  if (!state.fps_meter_started) {
    state.fps_meter.window_start = scratch.now;
    state.fps_meter_started = true;
  }
  fps_meter_tick(state.fps_meter, scratch.now);
  // Without a crosshair this frame, the toolkit sets the cursor again.
  ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  AppLayerBodies bodies(app, scratch, hud_data);
  // The gate is complete before the first step runs, so a flag's state that a step changes affects
  // the choice of steps from the next pass on. A body that depends on something an earlier step
  // may have dropped has to look again, as minimap_markers() does.
  show_hud_layer(bodies, gate_of(app, scratch, read_debug_switches()));
}

}  // namespace kavra::app::windows
