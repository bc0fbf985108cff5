#pragma once
// The look the pre-game screens share: the version caption in the screen's bottom-right corner,
// the panel frame (fill, outline, rounding, margin, drop shadow), the panel's place and body, and
// the palette of the panel's widgets. Colours are given as (red, green, blue, alpha) and handed to
// the toolkit premultiplied, as the renderer blends them.

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/shell/ui_setup.hpp"
#include "ui/scroll_body.hpp"

namespace kavra::app {

// A premultiplied toolkit colour.
ImVec4 screen_colour(int red, int green, int blue, int alpha = 255);
ImU32 screen_colour_u32(int red, int green, int blue, int alpha = 255);

// "Pelmora Zoruvi <version>" in the proportional font at 13 points, its bottom-right corner 10
// points left of and 8 above the screen's, over a black shadow one point right and down.
void draw_version_caption(const UiFonts& fonts);

// The style of a pre-game panel window, pushed for its Begin and popped right after it.
class PanelFrameStyle {
 public:
  PanelFrameStyle();
  ~PanelFrameStyle() { pop(); }
  PanelFrameStyle(const PanelFrameStyle&) = delete;
  PanelFrameStyle& operator=(const PanelFrameStyle&) = delete;
  void pop();

 private:
  bool pushed_ = true;
};

// The drop shadow of a panel (offset 0, 6; blur 24; spread 2; black at alpha 140), on the layer
// behind every window.
void draw_panel_shadow(ImVec2 min, ImVec2 max);

// The least distance between a pre-game panel and the edges of the screen (of the room above the
// menu bar in the game).
inline constexpr float k_panel_screen_margin = 8.0f;

// Begins the pre-game panel window `id` (a "##" id) centred on `centre`, at least `body_width` wide
// inside its margin and sized to its content, with the panel frame and, when shown, its drop shadow;
// the panel's rectangle is reported to the test registry. The panel stands whole on the screen (in
// the room above the menu bar in the game), k_panel_screen_margin inside its edges, at every
// interface size: it is at most that large, and moved from `centre` by as little as needed; its body
// (a PanelBody) scrolls where its content is larger. Returns whether the body is shown; the caller
// ends the window with ImGui::End() either way. `tab_between_fields`: Tab moves the keyboard focus
// between the panel's text fields (a form with several of them).
bool begin_screen_panel(const char* id, ImVec2 centre, float body_width, bool tab_between_fields = false);

// The part of a pre-game panel under its heading, which stays at the panel's top: laid out as it
// comes, in a region that fills the rest of the panel and scrolls (down and across, with scrollbars)
// where the panel the screen allows is smaller than it. Where the panel fits, nothing scrolls and the
// body stands where it would stand without the region. Constructed right after the heading and gone
// before the panel's window ends.
class PanelBody {
 public:
  explicit PanelBody(const char* id);
  ~PanelBody();
  PanelBody(const PanelBody&) = delete;
  PanelBody& operator=(const PanelBody&) = delete;

 private:
  // The panel moves the keyboard focus with Tab between its text fields; in a panel that does not,
  // the body's text fields are no Tab stops either.
  bool tab_stops_;
  ui::ScrollBody body_;
};

// A text of the panel in one colour, wrapped at the body's width and reported to the test registry
// under its text. A text longer than k_panel_text_limit bytes (a server may send 65,535) is cut there,
// at a character boundary, and ends in "…", so that the panel's buttons stay on the screen.
void panel_text(const std::string& text, int red, int green, int blue);

inline constexpr std::size_t k_panel_text_limit = 600;
// The part of `text` panel_text shows.
std::string panel_text_shown(std::string_view text);

// A panel button of the given size with the hot-item outline, reported to the test registry under
// its label; true when clicked.
bool panel_button(const char* label, float width, float height);

// The palette of the panel's widgets, pushed for the panel's body.
class ScreenPalette {
 public:
  ScreenPalette();
  ~ScreenPalette();
  ScreenPalette(const ScreenPalette&) = delete;
  ScreenPalette& operator=(const ScreenPalette&) = delete;
};

// The text-field background, pushed around a text field inside the palette.
class TextFieldColours {
 public:
  TextFieldColours();
  ~TextFieldColours();
  TextFieldColours(const TextFieldColours&) = delete;
  TextFieldColours& operator=(const TextFieldColours&) = delete;
};

// Outlines the last item in the hovered-or-pressed outline colour while it is hovered or held.
void outline_hot_item();

// The fill and outline of a widget in its current state, for widgets drawn by hand.
ImU32 widget_fill(bool hovered, bool held);
ImU32 widget_outline(bool hovered, bool held);

}  // namespace kavra::app
