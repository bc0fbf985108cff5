#pragma once
// The per-frame handler: one call runs one frame of the client in a fixed order of phases, on the
// main thread, with exclusive use of the application state.
//
//    1 keyboard focus            8 minimap                   15 walking
//    2 animated icons            9 window data and caches    16 network events
//    3 character portraits      10 UI pass                   17 frame tail
//    4 remembered login         11 window snapping           18 render passes
//    5 automatic dump deadline  12 dialog results            19 frame dump
//    6 frame clock and input    13 clicks
//    7 diagnostics and facts    14 intents
//
// While the death dialog is still open after the dialog results, the clicks, intents and walking
// of that frame do not run and what the UI pass recorded for them is dropped. Apart from that
// every phase runs in every frame and decides by its own conditions whether it has work. A frame
// never ends the loop: a quit asked for in a frame is seen by the event loop after the frame (its
// render passes and dump still run).
//
// Sections:
//   [SECTION] Phases
//   [SECTION] Frame scratch
//   [SECTION] Running a frame
//   [SECTION] The frame handler

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/frame/container_links.hpp"
#include "app/frame/frame_state.hpp"
#include "app/frame/ui_handoff.hpp"
#include "core/types.hpp"
#include "gpu/gpu.hpp"
#include "ui/records_release_notes.hpp"
#include "update/prompt.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Phases
// ---------------------------------------------------------------------------------------------

enum class FramePhase : std::uint8_t {
  KeyboardFocus,
  AnimatedIcons,
  CharacterPortraits,
  RememberedLogin,
  AutoDumpDeadline,
  FrameClockAndInput,
  DiagnosticsAndFacts,
  Minimap,
  WindowDataAndCaches,
  UiPass,
  WindowSnapping,
  DialogResults,
  Clicks,
  Intents,
  Walking,
  NetworkEvents,
  FrameTail,
  RenderPasses,
  FrameDump,
};
inline constexpr std::size_t k_frame_phase_count = 19;

// Every phase, in the order one frame runs them.
inline constexpr std::array<FramePhase, k_frame_phase_count> k_frame_phase_order = {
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

// The phases that an open death dialog skips.
constexpr bool skipped_while_dead(FramePhase phase) {
  return phase == FramePhase::Clicks || phase == FramePhase::Intents || phase == FramePhase::Walking;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Frame scratch
// ---------------------------------------------------------------------------------------------

// What the game view leaves for the rest of the frame besides the result slots.
struct GameViewRecord {
  // The direction of the walk binding the HUD holds; none when no walk is held.
  std::optional<core::Direction> held_walk_direction;
};

// What lives only during one frame: made empty at its start, consumed or dropped before its end.
struct FrameScratch {
  // The frame's instant, taken once (frame clock phase) so that the whole frame reads one clock.
  Clock::time_point now{};
  // Copies taken before the UI pass.
  core::Position player_position;
  std::uint8_t viewed_floor = 7;

  // Keys and texts of the preamble.
  bool escape_pressed = false;
  bool preview_effect_key = false;
  bool preview_missile_key = false;
  std::optional<std::string> sync_debug_text;
  std::optional<std::string> preview_tile_text;
  std::optional<std::string> pointer_line;
  std::optional<std::string> cutoff_line;

  // Per-frame facts before the UI pass.
  std::optional<core::Position> pointer_tile;
  std::optional<std::uint32_t> hovered_creature;
  // The walking keys are not the player's in this frame (the HUD frame reads it).
  bool walk_keys_blocked = false;
  // The highest floor above the viewed floor that may be drawn (the roof cut).
  std::uint8_t floor_cutoff = 0;
  // How high the world drawing lifts the player and each creature on the viewed floor (pixels, from
  // the items stacked on the tile each is drawn on), and which of them a floor above hides: their
  // overlays go there and their bars turn grey.
  float player_elevation = 0.0f;
  bool player_covered = false;
  std::unordered_map<std::uint32_t, float> creature_elevations;
  std::unordered_set<std::uint32_t> covered_creatures;
  // What the update window shows in this frame; none hands the UI pass to the screen.
  std::optional<update::UpdatePrompt> update_status_copy;
  // Which container or inventory slot holds each open container (the item slots' number badges).
  ContainerLinks container_links;

  // What the UI pass leaves for the frame.
  UiResults results;
  GameViewRecord game_view;
  // Where the world is shown: the HUD's viewport rectangle in physical pixels of the surface; none
  // when no game HUD was drawn in this pass.
  std::optional<ui::Rect> game_view_rect;
  // The release-notes language the Options window shows after its pass (its pick, if any, is
  // flagged in the HUD and settled in the frame tail).
  ui::ReleaseNotesLanguage options_notes_language = ui::ReleaseNotesLanguage::English;

  // The texture of the surface frame the render passes drew into and presented: a second handle,
  // still readable for the frame dump; dropped with the scratch.
  std::optional<gpu::Texture> surface_texture;

  // Empties everything, keeping the lists' storage.
  void reset();
};

// ---------------------------------------------------------------------------------------------
// [SECTION] Running a frame
// ---------------------------------------------------------------------------------------------

// The phases of one frame over some state; the frame handler binds them to the application state,
// tests to a recorder.
class FramePhases {
 public:
  virtual ~FramePhases() = default;
  virtual void run(FramePhase phase, FrameScratch& scratch) = 0;
  // Read right after the dialog results.
  virtual bool death_dialog_open() const = 0;
};

// Runs one frame: empties the scratch, then every phase in order, with the death dialog's skip.
void run_frame(FramePhases& phases, FrameScratch& scratch);

// ---------------------------------------------------------------------------------------------
// [SECTION] The frame handler
// ---------------------------------------------------------------------------------------------

struct App;

// The phases over the application state.
class AppFramePhases final : public FramePhases {
 public:
  explicit AppFramePhases(App& app) : app_(app) {}
  void run(FramePhase phase, FrameScratch& scratch) override;
  bool death_dialog_open() const override;

 private:
  App& app_;
};

// One frame of the running client, on the main thread (see the top of this file). Every outcome
// the event loop must see is left in the application state (the quit flag, the deadlines).
void frame_update(App& app);

// The phases of the frame handler's own.
// Frame clock: the frame's instant (also the frame state's clock), and copies of the player's
// position and the viewed floor. The window's input reaches the toolkit as the events arrive.
void frame_clock_and_input(App& app, FrameScratch& scratch);
// One pass of the toolkit, with the UI zoom applied to its input; its body is the game-view
// window layer (app/windows/game_view_app_layer.hpp): the screen or the update window, and in the
// game the HUD, the pointer over the world, its overlays and the game windows. Nothing runs
// without a toolkit.
void run_ui_pass(App& app, FrameScratch& scratch);
// Right after the pass: a closed release-notes window is dropped, and in the game with "Snap
// windows" on, a window dropped in this frame is snapped to its neighbours.
void after_ui_pass(App& app, FrameScratch& scratch);

}  // namespace kavra::app
