#pragma once
// Opening a side-panel window of the game-view layer (battle, VIP and ignore lists, trackers): the
// toolkit's window without a title bar of its own, framed at the window's opacity, through the
// window lock, with its default place and size and its height limit; and the region under a
// body's title bar that holds its rows and scrolls on its own, so that the title bar stays put.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavra::app {

// How a side panel's height is set.
enum class PanelHeight : std::uint8_t {
  // The player's: the default or saved size, then what the player drags.
  Kept,
  // The content's, up to the height limit and never past the menu bar, until the player has set the
  // window's height (SidePanelPlacement::player_height).
  FollowsContent,
};

struct SidePanelPlacement {
  std::optional<ImVec2> position;  // the default position; the toolkit's memory overrides it
  ImVec2 size;                     // the default size (a height of 0: as high as the content)
  // The size is the player's (a saved layout's or a preset's): it is given again whenever the panel
  // is first shown in a session, also where the toolkit keeps the window from an earlier one.
  bool size_chosen = false;
  float min_content_width = 0.0f;
  float max_height = 0.0f;
  PanelHeight height = PanelHeight::Kept;
  // With FollowsContent: whether the player has set the height, kept by the application's record of
  // the window (which the layout save reads). begin_side_panel sets it when the player drags the
  // height and when the placement gives a height (a saved layout's or a preset's).
  bool* player_height = nullptr;
};

// The panel `id`'s default place and size on this screen (hud::default_hud_place), with no size
// limits yet; the caller puts a layout's saved position and size over it.
SidePanelPlacement default_panel_placement(std::string_view id);

// Begins the window "<id_source>" (named "###<id_source>"); call end_side_panel whatever it
// returns. True when its body is to be drawn. The mouse wheel never scrolls the window itself,
// only the rows region inside it.
bool begin_side_panel(std::string_view id_source, float opacity, const SidePanelPlacement& placement);
void end_side_panel();

// The rows of a side-panel body, under its title bar and header: a region that fills the rest of
// the window and scrolls on its own (never reaching past the window's bottom edge, where rows could
// not be scrolled to). Call end_panel_rows whatever it returns; draw the rows when it returns true.
// The height the rows take is measured here for a window whose height follows its content.
bool begin_panel_rows(const char* id);
void end_panel_rows();

}  // namespace kavra::app
