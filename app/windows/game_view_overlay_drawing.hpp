#pragma once
// Paints the overlays over the world: the walk goal, bars, icons and names, rising texts and
// speech, on the game viewport's own layer so that every other window covers them.

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavra::app {
struct App;
struct FrameScratch;
}  // namespace kavra::app

namespace kavra::app::windows {

// ARGB to the toolkit's colour.
ImU32 toolkit_colour(std::uint32_t argb);

// Text drawn at the eight offsets around `at` in the outline colour, then at `at` in its own.
void paint_outlined_text(ImDrawList& painter, ImFont* font, float size, ImVec2 at, ImU32 colour, ImU32 outline,
                         std::string_view text);

// A name bottom-centred at `bottom_centre`; with a tier colour (ARGB), an additive glow behind it
// scaled by `pulse` and a dot to its left.
void paint_creature_name(ImDrawList& painter, ImFont* font, std::string_view name, ImVec2 bottom_centre,
                         std::uint32_t colour, std::optional<std::uint32_t> tier_colour, float pulse);

// In the game, inside the toolkit's frame.
void draw_game_view_overlays(App& app, FrameScratch& scratch);

}  // namespace kavra::app::windows
