#pragma once
// Opening a side-panel window of the game-view layer (battle, VIP and ignore lists): the
// toolkit's window without a title bar of its own, framed at the window's opacity, through the
// window lock, with its default place and size and its height limit.

#include <imgui.h>

#include <optional>
#include <string_view>

namespace kavra::app {

struct SidePanelPlacement {
  std::optional<ImVec2> position;  // the default position; the toolkit's memory overrides it
  ImVec2 size;                     // the default size
  float min_content_width = 0.0f;
  float max_height = 0.0f;
};

// The panel `id`'s default place and size on this screen (hud::default_hud_place), with no size
// limits yet; the caller puts a layout's saved position and size over it.
SidePanelPlacement default_panel_placement(std::string_view id);

// Begins the window "<id_source>" (named "###<id_source>"); call end_side_panel whatever it
// returns. True when its body is to be drawn.
bool begin_side_panel(std::string_view id_source, float opacity, const SidePanelPlacement& placement);
void end_side_panel();

}  // namespace kavra::app
