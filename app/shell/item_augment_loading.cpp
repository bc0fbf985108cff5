/*
 * Builds the augment in two stages: a chain of checks, each of which logs its reason and returns
 * an empty augment, then a pass over the client's items and one over the second Kavra.dat's
 * outfits. An item goes from its server id to the second table's client id and on to the second
 * Kavra.dat's type, and the values land under the client's own client id. Outfits are keyed by
 * their own id, without that crossing. The parsed second Kavra.dat moves into the result last.
 */
#include "app/shell/item_augment_loading.hpp"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/shell/asset_loading.hpp"
#include "app/shell/env.hpp"
#include "core/log.hpp"

namespace kavra::app {

namespace {

constexpr std::string_view k_target = "kavra_app";

FloatPair to_floats(const assets::ThingDisplacement& d) { return {static_cast<float>(d.x), static_cast<float>(d.y)}; }

}  // namespace

ItemAugment new_item_augment() { return ItemAugment{}; }

// The larger count comes first in the subtraction because std::size_t would wrap below zero. With
// 5000 and 5540 the difference is 540 and the limit 5540 / 10 + 50 = 604, so they match; with 5000
// and 5700 it is 700 against 620, so they do not. Two empty tables match.
bool augment_counts_match(std::size_t kvx_entries, std::size_t dat_items) {
  const std::size_t difference = kvx_entries > dat_items ? kvx_entries - dat_items : dat_items - kvx_entries;
  return difference <= std::max(kvx_entries, dat_items) / 10 + 50;
}

ItemAugment load_item_augment(const assets::ItemsKvx& own_items) {
  const std::optional<std::string> items_value = env_text("KAVRA_AUGMENT_ITEMS_KVX");
  const std::optional<std::string> dir_value = env_text("KAVRA_AUGMENT_ASSETS_DIR");
  // One variable without the other is treated like none: the items.kvx supplies only the ids and
  // the Kavra.dat only the values.
  if (!items_value || !dir_value) {
    log::info(k_target,
              "KAVRA_AUGMENT_ITEMS_KVX/KAVRA_AUGMENT_ASSETS_DIR not set — elevation/displacement recovery stays off, "
              "furniture may draw flush with the floor");
    return new_item_augment();
  }

  auto aug_items = load_items_kvx(std::filesystem::path(*items_value));
  if (!aug_items) {
    log::warn(k_target, "failed to load KAVRA_AUGMENT_ITEMS_KVX={}: {}", *items_value,
              aug_items.error().display_text());
    return new_item_augment();
  }

  const std::filesystem::path dat_path = std::filesystem::path(*dir_value) / "Kavra.dat";
  // Probed before parsing so that a missing file gets its own message, apart from one that is
  // there but does not parse.
  if (!metadata_readable(dat_path)) {
    log::warn(k_target, "KAVRA_AUGMENT_ASSETS_DIR={} has no Kavra.dat", *dir_value);
    return new_item_augment();
  }

  // The augment is optional, so a Kavra.dat that neither dialect reads only turns it off.
  auto aug_things = load_dat_detected(dat_path);
  if (!aug_things) {
    log::warn(k_target,
              "failed to parse KAVRA_AUGMENT_ASSETS_DIR={}'s Kavra.dat as either Kavra740 ({}) or Kavra772 ({})",
              *dir_value, aug_things.error().older.display_text(), aug_things.error().later.display_text());
    return new_item_augment();
  }

  const std::size_t a = aug_items->by_server_id.size();
  const std::size_t b = aug_things->items.size();
  if (!augment_counts_match(a, b)) {
    const std::size_t d = a > b ? a - b : b - a;
    log::warn(k_target,
              "KAVRA_AUGMENT_ITEMS_KVX={} ({} items) and KAVRA_AUGMENT_ASSETS_DIR={}'s Kavra.dat ({} items) look like "
              "mismatched generations (counts differ by {}) — refusing to cross-reference them at all rather than risk "
              "feeding back wrong elevation/on_bottom/block_projectile data from unrelated items; "
              "elevation/displacement recovery stays off",
              *items_value, a, *dir_value, b, d);
    return new_item_augment();
  }

  ItemAugment augment = new_item_augment();
  // If server id 2000 is client id 3000 here and 3010 in the second table, type 3010's values are
  // stored under 3000. When several server ids share one own client id, the entry visited last
  // decides the stored values, while a flag stays set if one of them has it.
  for (const auto& [server_id, entry] : own_items.by_server_id) {
    const std::optional<std::uint16_t> aug_client = aug_items->client_id_of(server_id);
    if (!aug_client) continue;
    const assets::ThingType* type = aug_things->item(*aug_client);  // null below 100 and past the list
    if (type == nullptr) continue;
    const std::uint16_t own_client = entry.client_id;
    // A value the second type lacks gets no entry, which keeps "not given" distinct from a stored
    // zero.
    if (type->elevation()) augment.elevation[own_client] = static_cast<float>(*type->elevation());
    if (type->displacement()) augment.displacement[own_client] = to_floats(*type->displacement());
    if (type->minimap_color()) augment.minimap_color[own_client] = *type->minimap_color();
    if (type->on_bottom) augment.on_bottom.insert(own_client);
    if (type->dont_hide) augment.dont_hide.insert(own_client);
    if (type->block_projectile) augment.block_projectile.insert(own_client);
  }
  // Outfit ids are taken as they stand, so the values fit only where both Kavra.dat files number
  // outfits alike; the count check above compares items only.
  for (const assets::ThingType& outfit : aug_things->outfits) {
    if (outfit.displacement()) augment.outfit_displacement[outfit.id] = to_floats(*outfit.displacement());
    if (outfit.elevation()) augment.outfit_elevation[outfit.id] = static_cast<float>(*outfit.elevation());
  }

  log::info(k_target,
            "elevation augment: {} elevation + {} displacement + {} minimap_color item overrides, {} outfit "
            "displacement + {} outfit elevation overrides, {} on_bottom + {} dont_hide + {} block_projectile "
            "overrides, recovered from {}",
            augment.elevation.size(), augment.displacement.size(), augment.minimap_color.size(),
            augment.outfit_displacement.size(), augment.outfit_elevation.size(), augment.on_bottom.size(),
            augment.dont_hide.size(), augment.block_projectile.size(), *dir_value);
  // Must stay after both loops, which read types and outfits out of it.
  augment.augment_things = std::move(*aug_things);
  return augment;
}

}  // namespace kavra::app
