/*
 * Adds a checked pack's content to the item list, the outfit list and the sprite sheet, and keeps
 * the process-wide lookup tables taken from its manifest. The merge takes overrides, then items,
 * then creatures. Each definition's batch goes into the sheet, the returned first id is spread
 * into a run of ids from the pool, and a thing type is changed or pushed with that run. A type's
 * place in its list follows from its id, so the lists must stay free of gaps. The tables are built
 * separately from the manifest, offered once each, and read through lock-free getters that give an
 * empty map until then.
 */
#include "assets/custom_merge.hpp"

// [SECTION] Sprites and thing types of the pack
// [SECTION] The merge
// [SECTION] Display names
// [SECTION] Process-wide tables

#include <algorithm>
#include <array>
#include <atomic>
#include <numeric>
#include <span>

#include <fmt/format.h>

#include "core/fatal.hpp"
#include "core/text.hpp"

namespace kavra::assets {
namespace {

//-----------------------------------------------------------------------------
// [SECTION] Sprites and thing types of the pack
//-----------------------------------------------------------------------------

using Batch = std::vector<PackSprite>;

// Appends a definition's sprites in batch order with their high-resolution images; returns the
// first new sprite id.
AssetResult<std::uint16_t> append_batch(SpriteSheet& sprites, const Batch& batch, std::size_t needed,
                                        std::string_view context) {
  // The caller reserves exactly `needed` ids for this batch afterwards, so a shorter batch would
  // leave the type with ids of sprites that were not appended from it. For example, 2 frames of
  // 1x2 tiles need 4 sprites.
  if (batch.size() != needed) {
    core::fatal(fmt::format("the pack's sprite batch of {} holds {} sprites where its geometry needs {}", context,
                            batch.size(), needed));
  }
  // The pack is const here, so the pixels are copied out. The high-resolution images stay in the
  // batch until the ids are known.
  std::vector<SpritePixels> blocks;
  blocks.reserve(batch.size());
  for (const PackSprite& sprite : batch) blocks.push_back(sprite.rgba);
  auto first = sprites.append_sprites(std::move(blocks));
  if (!first) return first;
  for (std::size_t k = 0; k < batch.size(); ++k) {
    // Sprite k of the batch has the id first + k, and sprites without a high-resolution image are
    // skipped. This must come after the append, which decides `first`.
    if (batch[k].hi_res) sprites.set_hi_res_image(static_cast<std::uint16_t>(*first + k), *batch[k].hi_res);
  }
  return first;
}

// Takes `count` id slots from the pool and numbers them upwards: first 900 and count 3 give 900,
// 901, 902. This matches the ids append_batch gave out, so both must use the same count.
std::span<const std::uint16_t> consecutive_ids(SpriteIdPool& pool, std::uint16_t first, std::size_t count) {
  const std::span<std::uint16_t> ids = pool.allocate(count);
  for (std::size_t k = 0; k < count; ++k) ids[k] = static_cast<std::uint16_t>(first + k);
  return ids;
}

// The one sprite of every placeholder: the empty sprite.
constexpr std::uint16_t k_placeholder_sprites[1] = {0};

// A type that fills an id gap: one empty sprite, every count 1, nothing set.
ThingType placeholder(std::uint32_t id, ThingCategory category) {
  // The fields not set here keep the defaults of ThingType. The sprite id array is a
  // namespace-scope constant, so one array serves all placeholders without taking room in the
  // pool.
  ThingType type;
  type.set_sprite_ids(k_placeholder_sprites);
  type.id = static_cast<std::uint16_t>(id);
  type.category = category;
  return type;
}

// Copies the manifest fields onto a fresh type. Layers and patterns are not set, because an item's
// sprite count is tiles times frames and leaves no room for more. Name, description, frame time
// and display scale do not go into the type; custom_tables_from collects them.
ThingType new_item_type(const ItemDef& def, std::span<const std::uint16_t> sprite_ids) {
  ThingType type;
  type.set_sprite_ids(sprite_ids);
  type.width = def.tiles[0];
  type.height = def.tiles[1];
  type.frames = def.frames;
  type.set_ground_speed(def.ground_speed);
  if (def.light) type.set_light(ThingLight{(*def.light)[0], (*def.light)[1]});
  if (def.displacement) type.set_displacement(ThingDisplacement{(*def.displacement)[0], (*def.displacement)[1]});
  type.set_elevation(def.elevation);
  type.set_minimap_color(def.minimap_color);
  type.pickupable = def.pickupable;
  type.stackable = def.stackable;
  type.container = def.container;
  type.multi_use = def.multi_use;
  type.force_use = def.force_use;
  type.not_walkable = def.not_walkable;
  type.not_moveable = def.not_moveable;
  type.block_projectile = def.block_projectile;
  type.avoid = def.avoid;
  type.on_top = def.on_top;
  type.on_bottom = def.on_bottom;
  type.hangable = def.hangable;
  type.rotatable = def.rotatable;
  type.full_ground = def.full_ground;
  type.floor_change = def.floor_change;
  type.lying_corpse = def.lying_corpse;
  // An explicit value wins over the frame count: 3 frames with animate_always = false give false,
  // while 3 frames without the key give true and 1 frame without it gives false.
  type.animate_always = def.animate_always.value_or(def.frames > 1);
  type.id = def.client_id;
  type.category = ThingCategory::Item;
  return type;
}

// Definition indices ordered by key, equal keys in manifest order; without allocating for up to
// 20 definitions.
template <class Def, class Key>
AssetResult<void> visit_sorted(const std::vector<Def>& defs, Key key, const auto& visit) {
  // Both the choice of storage and the choice of sort depend on this limit. `order` views either
  // the array or the vector, so both must live until the visits are done.
  constexpr std::size_t small = 20;
  std::array<std::size_t, small> inline_order{};
  std::vector<std::size_t> heap_order;
  std::span<std::size_t> order;
  if (defs.size() <= small) {
    order = std::span(inline_order.data(), defs.size());
  } else {
    heap_order.resize(defs.size());
    order = heap_order;
  }
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto less = [&](std::size_t a, std::size_t b) { return key(defs[a]) < key(defs[b]); };
  if (order.size() <= small) {
    for (std::size_t i = 1; i < order.size(); ++i) {
      const std::size_t moving = order[i];
      std::size_t j = i;
      // Moves only past strictly greater keys, which keeps equal keys in manifest order. Keys 7,
      // 5, 5 start as indices 0, 1, 2, become 1, 0, 2 and end as 1, 2, 0.
      for (; j > 0 && less(moving, order[j - 1]); --j) order[j] = order[j - 1];
      order[j] = moving;
    }
  } else {
    std::stable_sort(order.begin(), order.end(), less);
  }
  for (const std::size_t index : order) {
    // Stops at the first failure. What the earlier visits added stays in place.
    if (auto result = visit(index); !result) return result;
  }
  return AssetResult<void>{};
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] The merge
//-----------------------------------------------------------------------------

AssetResult<void> merge_custom_pack(const CustomPack& pack, std::vector<ThingType>& items,
                                    std::vector<ThingType>& outfits, SpriteIdPool& pool, SpriteSheet& sprites) {
  const Manifest& manifest = pack.manifest;
  const std::size_t item_count = manifest.item.size();
  const std::size_t creature_count = manifest.creature.size();
  // The batches lie in one list: items, then creatures, then overrides. With 2 items and 3
  // creatures, the first override is batch 5. Fewer batches than definitions would make the
  // indexing below run past the end.
  if (pack.sprite_batches.size() < item_count + creature_count + manifest.override.size()) {
    core::fatal("one batch per thing");
  }
  const std::string folder = pack.dir.string();
  const auto fail = [&](std::string message) {
    return std::unexpected(AssetError::CustomPack{folder, std::move(message)});
  };

  // Overrides first: only items of the thing-type file can be targeted, not the pack's own.
  for (std::size_t k = 0; k < manifest.override.size(); ++k) {
    const OverrideDef& def = manifest.override[k];
    const std::uint16_t id = def.client_id;
    // The lower bound is tested first, because the unsigned subtraction would wrap for an id below
    // k_first_item_id.
    if (id < k_first_item_id || std::size_t{id} - k_first_item_id >= items.size()) {
      return fail(fmt::format("override {}: no such item in Kavra.dat", id));
    }
    const std::size_t count = std::size_t{def.tiles[0]} * def.tiles[1] * def.frames;
    const auto first = append_batch(sprites, pack.sprite_batches[item_count + creature_count + k], count,
                                    fmt::format("override {}", id));
    if (!first) return std::unexpected(first.error());
    // The reference stays valid because this loop does not grow the list. Flags, light and the
    // other attributes of the item are kept; only its images and their geometry are replaced. If
    // two overrides name the same item, the later one wins and the sprites of the earlier one stay
    // in the sheet.
    ThingType& type = items[id - k_first_item_id];
    type.set_sprite_ids(consecutive_ids(pool, *first, count));
    type.width = def.tiles[0];
    type.height = def.tiles[1];
    type.frames = def.frames;
    // The old type may have had more layers or patterns. They are reset because the new ids cover
    // tiles times frames and nothing else; an old pattern_x of 4 would call for four times as
    // many.
    type.layers = 1;
    type.pattern_x = type.pattern_y = type.pattern_z = 1;
  }

  const auto items_done = visit_sorted(
      manifest.item, [](const ItemDef& def) { return def.client_id; },
      [&](std::size_t i) -> AssetResult<void> {
        const ItemDef& def = manifest.item[i];
        // The first free id, computed afresh at each visit because the list grows. It is held in
        // 32 bits: after id 65535 it is 65536, so a further 16-bit id is refused instead of
        // wrapping to 0.
        std::uint32_t next = k_first_item_id + static_cast<std::uint32_t>(items.size());
        // Visiting by ascending id makes this one test catch duplicates too. Of two items with id
        // 120, the first raises the next free id to 121 and the second fails against it.
        if (def.client_id < next) {
          return fail(
              fmt::format("item {}: id collides with an existing item or another pack entry (first "
                          "free id: {})",
                          def.client_id, next));
        }
        // Keeps an item's index equal to its id minus k_first_item_id. With 105 as the next free
        // id and a new item 108, placeholders 105, 106 and 107 go in first.
        for (; next < def.client_id; ++next) items.push_back(placeholder(next, ThingCategory::Item));
        const std::size_t count = std::size_t{def.tiles[0]} * def.tiles[1] * def.frames;
        const auto first = append_batch(sprites, pack.sprite_batches[i], count, fmt::format("item {}", def.client_id));
        if (!first) return std::unexpected(first.error());
        items.push_back(new_item_type(def, consecutive_ids(pool, *first, count)));
        return {};
      });
  if (!items_done) return items_done;

  return visit_sorted(
      manifest.creature, [](const CreatureDef& def) { return def.looktype; },
      [&](std::size_t j) -> AssetResult<void> {
        const CreatureDef& def = manifest.creature[j];
        // Outfits count from 1, so looktype 1 is at index 0 and looktype 0 is refused even when
        // the list is empty.
        std::uint32_t next = 1 + static_cast<std::uint32_t>(outfits.size());
        if (def.looktype < next) {
          return fail(
              fmt::format("creature {}: looktype collides with an existing outfit or another pack "
                          "entry (first free looktype: {})",
                          def.looktype, next));
        }
        for (; next < def.looktype; ++next) outfits.push_back(placeholder(next, ThingCategory::Outfit));
        const std::uint8_t layers = def.mask ? 2 : 1;
        // The 4 stands for the directions and a mask doubles the count: 3 walk frames of 1x1 tiles
        // with a mask need 3 x 4 x 2 = 24 sprites. The pack loader cuts by the same product, and
        // the layers, pattern_x and frames set below must agree with it.
        const std::size_t count = std::size_t{def.tiles[0]} * def.tiles[1] * def.walk_frames * 4 * layers;
        const auto first =
            append_batch(sprites, pack.sprite_batches[item_count + j], count, fmt::format("creature {}", def.looktype));
        if (!first) return std::unexpected(first.error());
        ThingType type;
        type.set_sprite_ids(consecutive_ids(pool, *first, count));
        type.width = def.tiles[0];
        type.height = def.tiles[1];
        type.layers = layers;
        type.pattern_x = 4;
        type.frames = def.walk_frames;
        type.id = def.looktype;
        type.category = ThingCategory::Outfit;
        outfits.push_back(std::move(type));
        return {};
      });
}

//-----------------------------------------------------------------------------
// [SECTION] Display names
//-----------------------------------------------------------------------------

namespace {

// Byte length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

}  // namespace

std::string capitalize_words(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t start = 0;
  for (;;) {
    // Without a further space, find gives npos and the minimum turns that into the text's end,
    // which ends the loop below. In "red  axe" the pieces are [0, 3), the empty [4, 4) and [5, 8),
    // so both spaces are kept.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // A sequence cut short at the end of a piece is limited to the bytes present; otherwise the
      // second substr would throw for a start past the end.
      const std::size_t first = std::min(utf8_length(static_cast<unsigned char>(piece[0])), piece.size());
      out += core::to_upper(piece.substr(0, first));
      out += piece.substr(first);
    }
    if (end == text.size()) break;
    out += ' ';
    start = end + 1;
  }
  return out;
}

//-----------------------------------------------------------------------------
// [SECTION] Process-wide tables
//-----------------------------------------------------------------------------

CustomTables custom_tables_from(const Manifest& manifest) {
  CustomTables tables;
  for (const ItemDef& def : manifest.item) {
    if (def.name) tables.item_names.insert_or_assign(def.client_id, capitalize_words(*def.name));
  }
  for (const OverrideDef& def : manifest.override) {
    // Two overrides of one item both pass the merge, so the later name replaces the earlier one.
    // If the later override has no name, the earlier name stays.
    if (def.name) tables.item_names.insert_or_assign(def.client_id, capitalize_words(*def.name));
  }
  for (const ItemDef& def : manifest.item) {
    // A scale of 1.0 is left out, so a lookup answers it the same way as an item without the key.
    if (def.display_scale && *def.display_scale < 1.0f) {
      tables.display_scales.insert_or_assign(def.client_id, *def.display_scale);
    }
    if (def.frame_ms) tables.frame_ms.insert_or_assign(def.client_id, std::uint64_t{*def.frame_ms});
    if (def.description) tables.descriptions.insert_or_assign(def.client_id, *def.description);
  }
  return tables;
}

namespace {

// A value published once; readers before that see an empty one.
template <class Map>
class SetOnce {
 public:
  bool offer(Map value) {
    // The map is built completely before the exchange, so a reader that sees the pointer sees the
    // finished contents. Of several concurrent offers one finds null and wins; the others delete
    // their copy and return false.
    auto* fresh = new Map(std::move(value));
    const Map* expected = nullptr;
    if (slot_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel)) return true;
    delete fresh;
    return false;
  }
  const Map& get() const noexcept {
    // One empty map per map type, returned by reference. A caller that keeps this reference does
    // not see a table offered later and has to call get again.
    static const Map empty;
    const Map* value = slot_.load(std::memory_order_acquire);
    return value != nullptr ? *value : empty;
  }

 private:
  // Never freed: readers may hold references until the process ends.
  std::atomic<const Map*> slot_{nullptr};
};

// The null pointer is a constant initialiser, so these are ready before any dynamic initialisation
// runs.
SetOnce<CustomItemNames> g_item_names;
SetOnce<CustomDisplayScales> g_display_scales;
SetOnce<CustomFrameTimes> g_frame_ms;
SetOnce<CustomItemDescriptions> g_descriptions;

}  // namespace

bool offer_custom_item_names(CustomItemNames names) { return g_item_names.offer(std::move(names)); }
bool offer_custom_display_scales(CustomDisplayScales scales) { return g_display_scales.offer(std::move(scales)); }
bool offer_custom_frame_ms(CustomFrameTimes frame_ms) { return g_frame_ms.offer(std::move(frame_ms)); }
bool offer_custom_item_descriptions(CustomItemDescriptions descriptions) {
  return g_descriptions.offer(std::move(descriptions));
}

const CustomItemNames& custom_item_names() noexcept { return g_item_names.get(); }
const CustomDisplayScales& custom_display_scales() noexcept { return g_display_scales.get(); }
const CustomFrameTimes& custom_frame_ms() noexcept { return g_frame_ms.get(); }
const CustomItemDescriptions& custom_item_descriptions() noexcept { return g_descriptions.get(); }

// No value means the item has no entry, which covers items outside the pack, overrides and new
// items drawn at scale 1.0.
std::optional<float> custom_display_scale(std::uint16_t item_id) noexcept {
  const auto& scales = custom_display_scales();
  const auto it = scales.find(item_id);
  if (it == scales.end()) return std::nullopt;
  return it->second;
}

// Overridden items get the default too, since their definitions carry no frame time.
std::uint64_t item_frame_ms(std::uint16_t item_id) noexcept {
  const auto& times = custom_frame_ms();
  const auto it = times.find(item_id);
  return it == times.end() ? k_default_item_frame_ms : it->second;
}

}  // namespace kavra::assets
