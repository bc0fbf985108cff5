#pragma once
// The look the side-panel windows (containers, battle list, VIP and ignore lists, trackers)
// share: a frame whose colours follow the window's opacity, a title bar of their own with an
// optional icon and a close button, and the title bar's right-click menu that sets the opacity.

#include <imgui.h>

#include <optional>
#include <string_view>

#include "app/hud/hud_widgets.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

// The frame a side-panel window gets: the style's window frame with fill and stroke scaled by the
// opacity (shadow, rounding and margins as the style gives them; no outer margin).
struct PanelFrame {
  ImU32 fill = 0;
  ImU32 stroke = 0;
  float stroke_width = 0.0f;
  float rounding = 0.0f;
  ImVec2 inner_margin;
  friend bool operator==(const PanelFrame&, const PanelFrame&) = default;
};
PanelFrame panel_window_frame(const ImGuiStyle& style, float opacity);

// Pushes the frame's colours, stroke, rounding and margin for the next window; pop after Begin.
void push_panel_frame(const PanelFrame& frame);
void pop_panel_frame();

struct PanelTitleBar {
  hud::HudResponse bar;
  bool close_clicked = false;
};

// The bar at the top of a side-panel body: the full width, 22 high, the icon (when given) in its
// top-left 18 × 18, the title 22 further right (or at the left edge), the close square at the right
// edge, and a separator under it. A drag that starts on the bar moves the window (unless locked).
// Call first in the body.
PanelTitleBar panel_title_bar(const std::optional<ui::IconTexture>& icon, std::string_view title);

// The title bar's right-click menu: the "Opacity" slider, 0.2 to 1.0. Call between BeginPopup and
// EndPopup (or BeginPopupContextItem on the bar).
void window_menu(float& opacity);

}  // namespace kavra::app
