#pragma once
// What the guild window's parts share to paint: its colours, written as the toolkit packs them (red
// in the lowest byte), and painted texts, lines, fills and buttons that the test driver can find.
// UI thread, inside the guild window between ImGui::Begin and ImGui::End.

#include <imgui.h>

#include <cstdint>
#include <string_view>

#include "ui/imgui_renderer.hpp"
#include "ui/widgets.hpp"
#include "ui/window_text.hpp"

namespace kavra::app::guild_paint {

inline constexpr ImU32 k_window = 0xff1c1c1c;
inline constexpr ImU32 k_window_outline = 0xff4a4a4a;
inline constexpr ImU32 k_pane = 0xff202020;
inline constexpr ImU32 k_pane_line = 0xff3a3a3a;
inline constexpr ImU32 k_rule = 0xff333333;
inline constexpr ImU32 k_row_line = 0xff262626;
inline constexpr ImU32 k_selected_row = 0xff1f3033;
inline constexpr ImU32 k_hovered_row = 0xff2c2c2c;
inline constexpr ImU32 k_card = 0xff161616;
inline constexpr ImU32 k_grey = 0xff8a8a8a;
inline constexpr ImU32 k_dim = 0xff777777;
inline constexpr ImU32 k_title = 0xffc8e6ef;
inline constexpr ImU32 k_text = 0xffd6d6d6;
inline constexpr ImU32 k_cell = 0xffbdbdbd;
inline constexpr ImU32 k_gold = 0xffa0d9e8;
inline constexpr ImU32 k_short = 0xff7a9ad9;
inline constexpr ImU32 k_online = 0xff9ac49e;

// The shared painters take ARGB (alpha in the top byte, red next); swapping red and blue turns a
// packed colour into it, the same swap the painters undo.
constexpr std::uint32_t argb(ImU32 packed) { return ui::imgui_color(packed); }

// A text with its anchor's point at `at`, noted under itself; returns its width.
float text_at(ImVec2 at, ui::TextAnchor anchor, std::string_view text, float size, ImU32 colour);
// A text placed as the window places its texts: starting at x, centred vertically on y.
inline float text_at(float x, float y, std::string_view text, float size, ImU32 colour) {
  return text_at(ImVec2(x, y), ui::kLeftCentre, text, size, colour);
}
// A text inside `rect`, cut with "…" when too wide, noted under the whole text.
void text_in(const ui::WidgetRect& rect, ui::TextAnchor anchor, std::string_view text, float size, ImU32 colour);

void fill(const ui::WidgetRect& rect, ImU32 colour, float rounding = 0.0f, ImDrawFlags flags = 0);
void outline(const ui::WidgetRect& rect, ImU32 colour, float rounding);
void line(ImVec2 from, ImVec2 to, ImU32 colour);

enum class ButtonStyle : std::uint8_t { Plain, Selected };

// A tab_button noted under its label (or `note` when given); true when clicked.
bool button(const ui::WidgetRect& rect, const ui::WidgetId& id, std::string_view label, ButtonStyle style, bool enabled,
            float size, std::string_view note = {});

}  // namespace kavra::app::guild_paint
