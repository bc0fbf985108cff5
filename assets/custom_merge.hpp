#pragma once
// Merging a loaded custom content pack into the sprite sheet and the thing types, and the three
// process-wide tables taken from its manifest (display names, display scales, frame times).
//
// Sprite ids are handed out in this order: overrides in manifest order, new items by ascending
// id, new outfits by ascending looktype, each definition's sprites consecutive. New ids must come
// after every existing one; gaps are filled with placeholder types.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "assets/asset_error.hpp"
#include "assets/custom_pack.hpp"
#include "assets/dat_file.hpp"
#include "assets/sprite_sheet.hpp"

namespace kavra::assets {

// Writes the pack into the item and outfit lists and the sheet; the new types' sprite ids go into
// `pool` (the lists' table's pool). Fails with CustomPack { pack
// folder, message } for an override of an item the lists do not have ("override {id}: no such
// item in Kavra.dat") or a new id below the first free one ("item {id}: id collides with an
// existing item or another pack entry (first free id: {n})", and the same for creatures and
// looktypes), or with the sheet's error when sprite ids run out. On failure the lists and sheet
// are left partly changed; the caller stops the program. A pack whose batches do not match its
// definitions (fewer batches, or a batch of the wrong size) is a broken invariant.
AssetResult<void> merge_custom_pack(const CustomPack& pack, std::vector<ThingType>& items,
                                    std::vector<ThingType>& outfits, SpriteIdPool& pool, SpriteSheet& sprites);

// Splits at every single space and upper-cases the first character of each piece (its full
// Unicode upper case): "iron  axe" -> "Iron  Axe", "ßword" -> "SSword".
std::string capitalize_words(std::string_view text);

//-----------------------------------------------------------------------------
// [SECTION] Process-wide tables of the pack
//-----------------------------------------------------------------------------
// Each is set once while the client starts (a later offer is ignored) and only read afterwards;
// without a pack all three stay empty. Reading is safe from any thread.

using CustomItemNames = std::unordered_map<std::uint16_t, std::string>;
using CustomDisplayScales = std::unordered_map<std::uint16_t, float>;
using CustomFrameTimes = std::unordered_map<std::uint16_t, std::uint64_t>;
using CustomItemDescriptions = std::unordered_map<std::uint16_t, std::string>;

// The frame time of an animated item without an entry in the frame-time table.
inline constexpr std::uint64_t k_default_item_frame_ms = 500;

// The three tables as the manifest gives them: names of items and then overrides that set one,
// capitalised (a later entry for the same id wins); display scales below 1 of items; frame times
// of items.
struct CustomTables {
  CustomItemNames item_names;
  CustomDisplayScales display_scales;
  CustomFrameTimes frame_ms;
  // The new items' descriptions, as written (the item slots' tooltips).
  CustomItemDescriptions descriptions;
};
CustomTables custom_tables_from(const Manifest& manifest);

// Set-once offers; true when this offer was taken.
bool offer_custom_item_names(CustomItemNames names);
bool offer_custom_display_scales(CustomDisplayScales scales);
bool offer_custom_frame_ms(CustomFrameTimes frame_ms);
bool offer_custom_item_descriptions(CustomItemDescriptions descriptions);

// The tables (empty before an offer was taken).
const CustomItemNames& custom_item_names() noexcept;
const CustomDisplayScales& custom_display_scales() noexcept;
const CustomFrameTimes& custom_frame_ms() noexcept;
const CustomItemDescriptions& custom_item_descriptions() noexcept;

// One item's entry: its display scale; its frame time (500 ms without an entry).
std::optional<float> custom_display_scale(std::uint16_t item_id) noexcept;
std::uint64_t item_frame_ms(std::uint16_t item_id) noexcept;

}  // namespace kavra::assets
