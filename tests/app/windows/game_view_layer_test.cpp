// The layer's step order and its conditions, run over recording bodies.
#include "app/windows/game_view_layer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace kavra::app::windows {
namespace {

// "update window", "pointer input", ...: the steps as the expectations below name them.
std::string_view layer_step_name(LayerStep step) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a step is added without a name.
  switch (step) {
    case LayerStep::UpdateWindow:
      return "update window";
    case LayerStep::Screen:
      return "screen";
    case LayerStep::ReleaseNotes:
      return "release notes";
    case LayerStep::PointerInput:
      return "pointer input";
    case LayerStep::ContextMenu:
      return "context menu";
    case LayerStep::GameViewOverlays:
      return "game-view overlays";
    case LayerStep::NpcShops:
      return "npc shops";
    case LayerStep::Containers:
      return "containers";
    case LayerStep::BattleList:
      return "battle list";
    case LayerStep::VipList:
      return "vip list";
    case LayerStep::AddVip:
      return "add vip";
    case LayerStep::IgnoreList:
      return "ignore list";
    case LayerStep::EditVipIcon:
      return "edit vip icon";
    case LayerStep::TileGrid:
      return "tile grid";
    case LayerStep::PerfReadout:
      return "perf readout";
    case LayerStep::FloorIndicator:
      return "floor indicator";
    case LayerStep::TextWindow:
      return "text window";
    case LayerStep::TradeWindow:
      return "trade window";
    case LayerStep::StoreWindow:
      return "store window";
    case LayerStep::CyclopediaAndGuild:
      return "cyclopedia and guild";
    case LayerStep::KillTracker:
      return "kill tracker";
    case LayerStep::QuestTracker:
      return "quest tracker";
    case LayerStep::Hints:
      return "hints";
    case LayerStep::Lootbox:
      return "lootbox";
    case LayerStep::Forge:
      return "forge";
    case LayerStep::Market:
      return "market";
    case LayerStep::OutfitWindow:
      return "outfit window";
    case LayerStep::Crosshair:
      return "crosshair";
    case LayerStep::DeathDialog:
      return "death dialog";
    case LayerStep::LogoutConfirm:
      return "logout confirm";
    case LayerStep::MoveCountPrompt:
      return "move count prompt";
    case LayerStep::MinimapMarkers:
      return "minimap markers";
    case LayerStep::MarkerEditor:
      return "marker editor";
  }
  // Reached only by a value that matches no case. The text equals none of the expected names, so
  // such a step shows up as a mismatch in the full order test.
  return "unknown step";
}

// Stands in for the real step bodies and draws nothing. Steps and repaint requests go into the
// same list, so a test can see where a repaint falls between steps, for example "repaint 100 ms"
// right after "update window".
struct RecordingBodies final : LayerBodies {
  std::vector<std::string> calls;
  void run(LayerStep step) override { calls.emplace_back(layer_step_name(step)); }
  void repaint_within(std::chrono::milliseconds delay) override {
    calls.push_back("repaint " + std::to_string(delay.count()) + " ms");
  }
};

// Runs the layer once over new bodies and returns what was recorded, so two runs never mix their
// calls.
std::vector<std::string> run_layer(const LayerGate& gate) {
  RecordingBodies bodies;
  show_hud_layer(bodies, gate);
  return bodies.calls;
}

// The common starting point: a test switches on or off the one condition it studies, and a step
// that then disappears was held back by that condition and not by its own flag. player_dead and
// update_prompt keep their defaults here, and the tests that need them set them.
LayerGate everything_set() {
  LayerGate g;
  g.release_notes = g.in_game = g.battle_list_open = g.vip_list_open = g.add_vip = g.ignore_list_open = true;
  g.edit_vip_icon = g.tile_grid = g.perf_readout = g.floor_indicator = g.text_window = g.trade = g.store = true;
  g.lootbox = g.forge = g.market = g.outfit_window = g.crosshair = g.logout_or_quit_confirm = true;
  g.move_count_prompt = g.minimap_known = g.marker_editor = g.context_menu = true;
  // This flag and the next one belong to a single step, "cyclopedia and guild", which is expected
  // once even with both set.
  g.guild_window = true;
  g.cyclopedia = true;
  return g;
}

TEST(GameViewLayer, InGameEveryStepRunsInItsFixedOrder) {
  // Holds 31 of the 33 named steps. "update window" and "death dialog" are left out because they
  // belong to the update prompt and to a dead player, which have tests of their own.
  const std::vector<std::string> expected = {"screen",
                                             "release notes",
                                             "pointer input",
                                             "context menu",
                                             "game-view overlays",
                                             "npc shops",
                                             "containers",
                                             "battle list",
                                             "vip list",
                                             "add vip",
                                             "ignore list",
                                             "edit vip icon",
                                             "tile grid",
                                             "perf readout",
                                             "floor indicator",
                                             "text window",
                                             "trade window",
                                             "store window",
                                             "cyclopedia and guild",
                                             "kill tracker",
                                             "quest tracker",
                                             "hints",
                                             "lootbox",
                                             "forge",
                                             "market",
                                             "outfit window",
                                             "crosshair",
                                             "logout confirm",
                                             "move count prompt",
                                             "minimap markers",
                                             "marker editor"};
  // The whole list is compared, so a moved, repeated, missing or additional step fails. A new step
  // that runs under these flags needs a place in the list above as well as a name in
  // layer_step_name.
  EXPECT_EQ(run_layer(everything_set()), expected);
}

TEST(GameViewLayer, DeadPlayerSeesTheDeathDialogInsteadOfTheConfirmations) {
  LayerGate gate = everything_set();
  // The flags for the logout confirmation and the move count prompt stay on, so their absence
  // below shows that death overrides them.
  gate.player_dead = true;
  const auto calls = run_layer(gate);
  // Searches by name and ignores position, since this test is about which steps run and not about
  // their order.
  const auto has = [&](const char* name) { return std::find(calls.begin(), calls.end(), name) != calls.end(); };
  EXPECT_TRUE(has("death dialog"));
  EXPECT_FALSE(has("logout confirm"));
  EXPECT_FALSE(has("move count prompt"));
}

TEST(GameViewLayer, UpdatePromptDrawsOnlyTheUpdateWindowAndAsksForARepaint) {
  LayerGate gate = everything_set();
  // Set on top of a gate that is otherwise fully open, so the prompt has to win over being in the
  // game and over every window flag set there.
  gate.update_prompt = true;
  gate.in_game = true;
  const auto calls = run_layer(gate);
  // Stops the test before the two index reads below if fewer than two calls were recorded.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0], "update window");
  // The repaint request comes directly after the window and carries a delay of 100 ms, which the
  // recorder writes out from the millisecond count.
  EXPECT_EQ(calls[1], "repaint 100 ms");
  for (const char* absent : {"screen", "release notes", "pointer input", "game-view overlays", "battle list"}) {
    EXPECT_EQ(std::find(calls.begin(), calls.end(), absent), calls.end()) << absent;
  }
}

TEST(GameViewLayer, OffTheGameNoListsNoPointerAndNoOverlays) {
  LayerGate gate = everything_set();
  // The flags of the lists, the context menu, the readouts and the minimap markers are all still
  // on, so leaving the game must be enough by itself to suppress those steps.
  gate.in_game = false;
  gate.update_prompt = false;
  const auto calls = run_layer(gate);
  for (const char* absent : {"pointer input", "context menu", "game-view overlays", "battle list", "vip list",
                             "ignore list", "perf readout", "floor indicator", "minimap markers", "death dialog"}) {
    EXPECT_EQ(std::find(calls.begin(), calls.end(), absent), calls.end()) << absent;
  }
  // The screen step does not depend on being in the game, and with no update prompt it is still
  // the first to run.
  EXPECT_EQ(calls.front(), "screen");
}

}  // namespace
}  // namespace kavra::app::windows
