#pragma once
// The game-view window layer: the body of the UI pass. One call draws, in a fixed order, the
// screens (or the update window in their place), then in the game the pointer handling over the
// game view and its overlays, and the game windows, each under its own condition; the answers of a
// window are handled right after it, before the next one is drawn.
//
// The order and the conditions are worked out here from a few facts of the frame (`LayerGate`);
// what each step draws is behind `LayerBodies`, so the order is the same for the running client
// (app/windows/game_view_app_layer.hpp) and for a recorder.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kavra::app::windows {

// Every step of the layer, in drawing order. A step whose window does not exist yet has a name and
// a place here and draws nothing.
enum class LayerStep : std::uint8_t {
  UpdateWindow,
  Screen,
  ReleaseNotes,
  PointerInput,
  ContextMenu,
  GameViewOverlays,
  NpcShops,
  Containers,
  BattleList,
  VipList,
  AddVip,
  IgnoreList,
  EditVipIcon,
  TileGrid,
  PerfReadout,
  FloorIndicator,
  TextWindow,
  TradeWindow,
  StoreWindow,
  CyclopediaAndGuild,
  KillTracker,
  QuestTracker,
  Hints,
  Lootbox,
  Forge,
  Market,
  OutfitWindow,
  Crosshair,
  DeathDialog,
  LogoutConfirm,
  MoveCountPrompt,
  MinimapMarkers,
  MarkerEditor,
};

// What decides which steps run in this frame.
struct LayerGate {
  bool update_prompt = false;
  bool release_notes = false;
  // The screen is the game (not the login or the characters screen).
  bool in_game = false;
  bool player_dead = false;
  bool battle_list_open = false;
  bool vip_list_open = false;
  bool add_vip = false;
  bool ignore_list_open = false;
  bool edit_vip_icon = false;
  // PELMORA_MAP_PREVIEW or KAVRA_DEBUG_GRID, and the game-view rectangle is known.
  bool tile_grid = false;
  // The frame filled the frame-rate and ping readout's texts.
  bool perf_readout = false;
  // PELMORA_MAP_PREVIEW, KAVRA_DEBUG_GRID or PELMORA_SYNC_DEBUG.
  bool floor_indicator = false;
  bool text_window = false;
  bool trade = false;
  bool store = false;
  bool lootbox = false;
  // The guild window is open.
  bool guild_window = false;
  bool cyclopedia = false;
  bool forge = false;
  bool market = false;
  bool outfit_window = false;
  // A use-with or trade-with waits for its target.
  bool crosshair = false;
  bool logout_or_quit_confirm = false;
  bool move_count_prompt = false;
  // The HUD recorded the minimap's layer and rectangle.
  bool minimap_known = false;
  bool marker_editor = false;
  // A right-click menu is open.
  bool context_menu = false;
};

inline constexpr std::size_t k_layer_step_count = static_cast<std::size_t>(LayerStep::MarkerEditor) + 1;

// The steps of one frame in order, each at most once: a list of fixed room, so that working it out
// allocates nothing.
class LayerSteps {
 public:
  void push_back(LayerStep step) { steps_.at(count_++) = step; }
  const LayerStep* begin() const { return steps_.data(); }
  const LayerStep* end() const { return steps_.data() + count_; }

 private:
  std::array<LayerStep, k_layer_step_count> steps_{};
  std::size_t count_ = 0;
};

// The steps that run for `gate`, in order. Off the game only the screens, the tile grid and the
// windows whose own state is present run; with an update prompt nothing of the screens but the
// update window.
LayerSteps layer_steps(const LayerGate& gate);

// What draws each step.
class LayerBodies {
 public:
  virtual ~LayerBodies() = default;
  virtual void run(LayerStep step) = 0;
  // Asks the toolkit for another frame within `delay` (the update window animates).
  virtual void repaint_within(std::chrono::milliseconds delay) = 0;
};

// The update window's wish for the next frame.
inline constexpr std::chrono::milliseconds k_update_window_repaint{100};

// One pass of the layer: every step of `layer_steps(gate)` in order; after the update window a
// repaint within 100 ms is asked for.
void show_hud_layer(LayerBodies& bodies, const LayerGate& gate);

}  // namespace kavra::app::windows
