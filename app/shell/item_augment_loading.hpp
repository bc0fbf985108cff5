#pragma once
// Loading the item and outfit drawing values taken over from a second item table
// (app/frame/item_augment.hpp).
//
// Some installations pair the client's own items.kvx and Kavra.dat with data files that lack
// elevation, displacement and a few flags. Given a second pair (KAVRA_AUGMENT_ITEMS_KVX, the
// path of its items.kvx, and KAVRA_AUGMENT_ASSETS_DIR, the folder of its Kavra.dat), the values
// are matched up through the server ids that both item tables share and consulted when drawing.
// Every fault leaves the augment empty and the client runs on.

#include <cstddef>

#include "app/frame/item_augment.hpp"
#include "assets/items_kvx.hpp"

namespace kavra::app {

// Everything empty: the augment when it is off.
ItemAugment new_item_augment();

// Builds the augment for the client's own item table from the two environment variables; logs
// what it did or why it stayed off.
ItemAugment load_item_augment(const assets::ItemsKvx& own_items);

// Whether two item tables of a items.kvx count and a Kavra.dat item count look like the same
// generation: they may differ by at most a tenth of the larger plus 50.
bool augment_counts_match(std::size_t kvx_entries, std::size_t dat_items);

}  // namespace kavra::app
