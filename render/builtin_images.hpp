#pragma once
// The pictures built into the program: encoded PNG and JPEG bytes, drawn by the build's own
// generator (tools/images) and embedded at build time. Callers decode them; every one decodes.
//
// Cheap to include: plain spans over constant data, no decoder.

#include "core/embedded_file.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kavra::render {

// name: the generated file's name, e.g. "title_art.jpg", "vip_03.png".
using BuiltinImage = kavra::embedded::File;

// Baseline JPEG, 3 components, 2752 x 1536.
std::span<const std::uint8_t> title_art_jpeg();
// PNG, 256 x 256, 8-bit RGBA.
std::span<const std::uint8_t> window_icon_png();
// PNG, 256 x 256, 8-bit RGBA, opaque; tiles seamlessly.
std::span<const std::uint8_t> background_tile_png();
// PNG, 2048 x 2048, 8-bit grey; tiles seamlessly.
std::span<const std::uint8_t> scratch_sheet_png();

enum class IconFamily : std::uint8_t {
  SlotPlaceholder,  // 10 at 34 x 34: inventory slots 0..9 (head, necklace, backpack, armour, right hand, left hand,
                    // legs, feet, ring, ammunition)
  Condition,        // 8 at 18 x 18: poisoned, burning, energy, drunk, mana shield, paralysed, haste, in combat
  MinimapFlag,      // 10 at 11 x 11: marker icons 0..9
  CombatControl,    // 12 at 32 x 32: (normal, selected) for full attack, balanced, full defence, stand ground, chase,
                    // attack unmarked
  Vip,              // 10 at 64 x 64: VIP icons 1..10
  CreatureMarker,   // 15 at 11 x 11: skulls 1..4, then party shields 1..11 (shields 9 and 10 are the pictures of 7 and
                    // 8)
};

// PNG images of one family, in the order the client indexes them.
std::span<const BuiltinImage> icon_family(IconFamily family);
// The first four creature markers and the eleven after them.
std::span<const BuiltinImage> skull_icons();
std::span<const BuiltinImage> shield_icons();

// Every built-in picture, the large ones first, then the families in the order above.
std::span<const BuiltinImage> builtin_images();
std::optional<std::span<const std::uint8_t>> find_builtin_image(std::string_view name);

}  // namespace kavra::render
