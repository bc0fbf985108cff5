#pragma once
// The hand-off between the frame and its one UI pass: the result slots that the windows fill
// during the pass and the frame reads after it (all empty at the start of every frame), and the
// two things the frame does right after the pass — dropping a closed release-notes window and
// snapping a window the user has just dropped.
//
// Sections:
//   [SECTION] Result slots
//   [SECTION] Window snapping

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/frame/context_menu.hpp"
#include "app/frame/ui_context_services.hpp"
#include "app/frame/ui_intent.hpp"
#include "core/types.hpp"
#include "ui/hud_state.hpp"
#include "ui/layout_ops.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Result slots
// ---------------------------------------------------------------------------------------------

// A map tile on which the context menu is to open, with the screen point of the menu.
struct MenuClick {
  core::Position tile;
  float x = 0.0f;
  float y = 0.0f;
  friend bool operator==(const MenuClick&, const MenuClick&) = default;
};

// A line typed into the conversation window of an NPC.
struct NpcLine {
  std::string npc_name;
  std::string text;
  friend bool operator==(const NpcLine&, const NpcLine&) = default;
};

// What the windows record during the pass instead of doing it; the frame carries it out after
// the pass in a fixed order. Every slot is empty at the start of a frame and nothing of it
// survives the frame.
struct UiResults {
  std::vector<UiIntent> intents;

  std::optional<ContextAction> pending_context_action;
  bool close_context_menu = false;
  std::optional<ContextMenu> new_context_menu;
  bool cancel_targeting = false;

  std::optional<core::Position> primary_click;
  std::optional<core::Position> secondary_click;
  std::optional<core::Position> look_click;
  std::optional<MenuClick> menu_click;

  std::vector<NpcLine> npc_lines;

  bool death_dialog_dismissed = false;
  bool confirm_yes = false;
  bool confirm_no = false;
  bool move_count_confirm = false;
  bool move_count_cancel = false;
  bool marker_save = false;
  bool marker_delete = false;
  bool marker_cancel = false;

  // Empties every slot, keeping the lists' storage so that an idle frame allocates nothing.
  void reset();
  // Drops what the death dialog's skip leaves unapplied: the clicks, the context-menu results,
  // the typed lines and the intents. The dialog flags stay (they were applied before the skip).
  void drop_clicks_and_intents();
};

// The release-notes window closed in this pass: its state is dropped at once, so that opening it
// again starts from a new state. `Window` has an `open` flag.
template <class Window>
void drop_closed_release_notes(std::optional<Window>& window) {
  if (window && !window->open) window.reset();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Window snapping
// ---------------------------------------------------------------------------------------------

// A window of the toolkit with its current rectangle.
using WindowRect = VisibleWindowRect;

// What the toolkit tells after the pass: whether the primary pointer button went down and up in
// this frame, its windows in its own order, and the screen rectangle.
struct SnapFrameInput {
  bool pressed = false;
  bool released = false;
  std::span<const WindowRect> windows;
  ui::Rect screen;
};

// The window rectangles remembered at a press of the primary button, kept until the release.
struct WindowSnapMemory {
  std::optional<std::vector<WindowRect>> remembered;
};

// A window to move so that it sits flush against a neighbour or a screen edge.
struct WindowSnap {
  ui::WindowId id = 0;
  ui::Vec2f pos;
  friend bool operator==(const WindowSnap&, const WindowSnap&) = default;
};

// Whether snapping runs in this frame: only in the game with the "Snap windows" option on.
enum class SnapMode : std::uint8_t { Off, On };

// After the pass: a press remembers every window's rectangle; the following release takes them
// and snaps the first window (in the toolkit's order) whose top-left corner moved while its size
// stayed (a resize never snaps) against all other windows and the screen. With snapping off the
// remembered rectangles are dropped and nothing snaps.
std::optional<WindowSnap> snap_moved_window(WindowSnapMemory& memory, SnapMode mode, const SnapFrameInput& input);

// Moves the snapped window: the minimap and the game viewport through the HUD's own position
// fields (the HUD places those windows itself), any other window through the toolkit.
void apply_window_snap(const WindowSnap& snap, ui::GameHud& hud, ui::WindowAreas& areas);

}  // namespace kavra::app
