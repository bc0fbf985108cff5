#pragma once
// The recipe every HUD side window is built by: its frame tinted by the window's opacity, no
// toolkit title bar (the body draws its own), the window lock, a pending position that holds until
// the toolkit has laid the window out, and a stored size that a freshly applied layout fixes for
// one frame.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/window_layout.hpp"

namespace kavra::app::hud {

// One premultiplied channel scaled by an opacity: min(255, max(0, c × opacity + 0.5)) truncated;
// a NaN opacity counts as 0.
std::uint8_t scale_channel(std::uint8_t channel, float opacity);
// Every channel of a packed toolkit colour scaled so.
ImU32 scale_colour(ImU32 colour, float opacity);

// The toolkit's standard window fill and outline, both scaled by the window's opacity.
struct WindowFrame {
  ImU32 fill = 0;
  ImU32 outline = 0;
  friend bool operator==(const WindowFrame&, const WindowFrame&) = default;
};
WindowFrame hud_window_frame(const ImGuiStyle& style, float opacity);

// The opacity a body draws its contents with: clamped to 0 … 1, NaN as 0.
float content_opacity(float opacity);

// Where a side window keeps its placement in the HUD state.
struct SideWindowGeometry {
  bool& open;
  std::optional<ui::Vec2f>& pending_pos;
  float& opacity;
  // Windows that keep no size of their own leave these null.
  std::optional<ui::Vec2f>* stored_size = nullptr;
  bool* apply_size = nullptr;
};

enum class Resizable : std::uint8_t { No, Yes };

// The fixed values of one side window.
struct SideWindowSpec {
  std::string_view title;
  std::string_view id;
  Resizable resizable = Resizable::Yes;
  std::optional<float> default_width;
  std::optional<float> min_width;
  std::optional<ui::Vec2f> default_size;
  // Where the window first opens when neither a layout nor the player has placed it.
  std::optional<ui::Vec2f> default_pos;
  // A size applied from a layout is first raised to this.
  std::optional<ui::Vec2f> min_size;
};

// Begins the window when its open flag is set, by the recipe (true: draw the body, then call
// end_side_window). A closed window changes nothing, its pending position included.
bool begin_side_window(const SideWindowSpec& spec, const SideWindowGeometry& geometry);
// Ends the window; the open flag is cleared when the body asked to close.
void end_side_window(const SideWindowGeometry& geometry, bool close_requested);

// The right-click menu of a side window's title bar: one "Opacity" slider over 0.2 … 1.0. Call
// between BeginPopup and EndPopup.
void draw_opacity_menu(float& opacity);
// Notes the box of the slider just drawn, `width` wide, under `name` for the tests' registry: the
// rectangle of the item holds its label too.
void note_slider_box(std::string_view name, float width);

}  // namespace kavra::app::hud
