#pragma once
// Drawing helpers every HUD window and game window shares so that they look alike: the custom
// title bar, outlined text, statistic bars, arrow and combat buttons, the skills panel's rows and
// menu, and moving a toolkit window. They keep no state; each draws into the current window (or
// the given draw list) during the UI pass.

#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/icon_texture.hpp"

namespace kavra::app::hud {

// What the pointer did to a widget in this frame.
struct HudResponse {
  bool hovered = false;
  bool clicked = false;            // primary button
  bool secondary_clicked = false;  // secondary button
  bool dragged = false;            // held and moved
  ImVec2 min;
  ImVec2 max;
};

// What a widget's area reacts to.
enum class Sense : std::uint8_t { Hover, Click, ClickAndDrag };

struct TitleBar {
  HudResponse bar;
  bool close_clicked = false;
};

// A row of the available width, 22 points high, with the title in the display family at 16 and a
// close button (18 x 18) at its right edge.
TitleBar draw_window_title_bar(std::string_view title, Sense sense);

// A press on a window's own title bar that turns into a drag moves the window, as the toolkit's
// title bar does; a locked window stays. Call right after the bar's item, with what it senses and
// its response.
void move_window_by_title_bar(Sense sense, const HudResponse& bar);

// The text in opaque black at the four diagonal one-point offsets, then in `colour` on top.
// `anchor` is the point of the text's box that lands on `pos`: (0, 0) top-left, (1, 1)
// bottom-right. Returns the rectangle of the text drawn last.
struct TextRect {
  ImVec2 min;
  ImVec2 max;
};
TextRect draw_outlined_text(ImDrawList& painter, ImVec2 pos, ImVec2 anchor, std::string_view text, ImFont* font,
                            float size, ImU32 colour);

// A 18-point row: dark background, the filled share current / maximum (none when the maximum is
// 0, never more than all) and "label: current/maximum" centred on it.
void draw_stat_bar(std::string_view label, std::uint16_t current, std::uint16_t maximum, ImU32 colour);
// The filled share of a statistic bar, 0..1.
float stat_bar_fraction(std::uint16_t current, std::uint16_t maximum);
// The bar's text, "HP: 10/20".
std::string stat_bar_text(std::string_view label, std::uint16_t current, std::uint16_t maximum);

// A square button of the standard height with a triangle pointing up or down.
HudResponse draw_arrow_button(bool up);

// (normal, selected) pictures of a combat control.
struct IconPair {
  ui::IconTexture normal;
  ui::IconTexture selected;
};
HudResponse draw_combat_button(ImVec2 min, ImVec2 max, const std::optional<IconPair>& icons, bool selected,
                               std::string_view tooltip);

// Rows of the skills panel. The value stands in a right-to-left group ending kValueInset points
// before the row's right edge; a bonus ("+5") follows it, one blank apart, in kBonusGreen.
inline constexpr float kValueInset = 10.0f;
inline constexpr ImU32 kBonusGreen = IM_COL32(90, 200, 90, 255);
// Name on the left, the value on the right, in `colour` (the text colour when absent).
void draw_stat_row(std::string_view name, std::string_view value, std::optional<ImU32> colour = std::nullopt);
// The same with a second piece after the value, in its own colour.
void draw_value_row(std::string_view name, std::string_view value, ImU32 value_colour, std::string_view extra,
                    ImU32 extra_colour);

// The skills panel's rows: name and level (with its bonus beside it when it has one), and the
// same with a progress bar whose hover text is skill_percent_text.
void draw_skill_value_row(std::string_view name, std::uint16_t level, std::int16_t bonus);
void draw_skill_row(std::string_view name, std::uint16_t hundredths, std::uint16_t level, std::int16_t bonus);

// The right-click menu that brings hidden skills back: "Show <name>" per hidden skill and, when
// two or more are hidden, "Show all". Call between BeginPopup and EndPopup.
void draw_show_hidden_skills_menu(std::array<bool, 8>& hidden);

// The toolkit's font of the display family, else the current font.
ImFont* display_font();

}  // namespace kavra::app::hud
