/*
 * Chooses the steps of a frame from the gate's flags and runs them in that order. The choice is a
 * pure function of the gate, finished before the first body runs, so nothing a body does can add,
 * drop or reorder steps in the same pass.
 */
#include "app/windows/game_view_layer.hpp"

namespace kavra::app::windows {

LayerSteps layer_steps(const LayerGate& g) {
  LayerSteps steps;
  // The list has room for one entry per enumerator and push_back() checks its bounds, so a step
  // must not be added in two places that can both apply.
  const auto add = [&steps](bool when, LayerStep step) {
    if (when) steps.push_back(step);
  };
  if (g.update_prompt) {
    steps.push_back(LayerStep::UpdateWindow);
  } else {
    steps.push_back(LayerStep::Screen);
    add(g.release_notes, LayerStep::ReleaseNotes);
  }
  // The HUD is not drawn under the update window, so nothing of the game view is either.
  const bool game = g.in_game && !g.update_prompt;
  add(game, LayerStep::PointerInput);
  add(game && g.context_menu, LayerStep::ContextMenu);
  add(game, LayerStep::GameViewOverlays);
  add(game, LayerStep::NpcShops);
  add(game, LayerStep::Containers);
  add(game && g.battle_list_open, LayerStep::BattleList);
  add(game && g.vip_list_open, LayerStep::VipList);
  // Tests the flag alone: whoever fills the gate must already have included the in-game condition
  // where it matters.
  add(g.add_vip, LayerStep::AddVip);
  add(game && g.ignore_list_open, LayerStep::IgnoreList);
  add(g.edit_vip_icon, LayerStep::EditVipIcon);
  add(g.tile_grid, LayerStep::TileGrid);
  add(game && g.perf_readout, LayerStep::PerfReadout);
  add(game && g.floor_indicator, LayerStep::FloorIndicator);
  add(g.text_window, LayerStep::TextWindow);
  add(g.trade, LayerStep::TradeWindow);
  add(g.store, LayerStep::StoreWindow);
  add(game && (g.cyclopedia || g.guild_window), LayerStep::CyclopediaAndGuild);
  add(game, LayerStep::KillTracker);
  add(game, LayerStep::QuestTracker);
  add(game, LayerStep::Hints);
  add(g.lootbox, LayerStep::Lootbox);
  add(g.forge, LayerStep::Forge);
  add(g.market, LayerStep::Market);
  add(g.outfit_window, LayerStep::OutfitWindow);
  add(g.crosshair, LayerStep::Crosshair);
  add(game && g.player_dead, LayerStep::DeathDialog);
  // Death wins over the other dialogs: a dead player with a quit confirmation pending gets the
  // DeathDialog step and neither of these two.
  add(game && !g.player_dead && g.logout_or_quit_confirm, LayerStep::LogoutConfirm);
  add(game && !g.player_dead && g.move_count_prompt, LayerStep::MoveCountPrompt);
  add(game && g.minimap_known, LayerStep::MinimapMarkers);
  add(g.marker_editor, LayerStep::MarkerEditor);
  return steps;
}

void show_hud_layer(LayerBodies& bodies, const LayerGate& gate) {
  for (const LayerStep step : layer_steps(gate)) {
    bodies.run(step);
    if (step == LayerStep::UpdateWindow) bodies.repaint_within(k_update_window_repaint);
  }
}

}  // namespace kavra::app::windows
