#pragma once
// Every built-in picture the generator draws. Sizes and counts are what the client expects;
// the drawings are ours.

#include "tools/images/raster.hpp"
#include "tools/images/text.hpp"

#include <vector>

namespace kavra::gen {

// Icon families, each in the order the client indexes it.
std::vector<Canvas> slot_placeholder_icons();  // 10 at 34 x 34, inventory slots 0..9
std::vector<Canvas> condition_icons();         // 8 at 18 x 18, the player's status flags
std::vector<Canvas> minimap_flag_icons();      // 10 at 11 x 11, minimap marker icons 0..9
std::vector<Canvas> combat_control_icons();    // 12 at 32 x 32, (normal, selected) per fight button
std::vector<Canvas> vip_icons();               // 10 at 64 x 64, VIP icons 1..10
std::vector<Canvas> creature_marker_icons();   // 15 at 11 x 11: 4 skulls, then 11 party shields

Canvas window_icon();                          // 256 x 256, transparent outside the emblem
Canvas title_art(const OutlineFont& display);  // 2752 x 1536, opaque
Canvas background_tile();                      // 256 x 256, opaque, tiles seamlessly
Canvas scratch_sheet();                        // 2048 x 2048, grey, tiles seamlessly

// Shared drawing helpers of the picture files.
Paint vertical_gradient(Rgba top, Rgba bottom, double y0, double y1);
// Fills `shape` with a vertical gradient over `outline` grown by `outline_width` on every side.
void fill_outlined(Canvas& c, const Path& shape, Rgba top, Rgba bottom, Rgba outline, double outline_width,
                   FillRule rule = FillRule::NonZero);
// A soft light over the upper-left part of the shape.
void add_sheen(Canvas& c, const Path& shape, Vec centre, double rx, double ry, float strength,
               FillRule rule = FillRule::NonZero);
// Paints every transparent pixel next to an opaque one (pixel art outline).
void outline_pixels(Canvas& c, Rgba colour);

}  // namespace kavra::gen
