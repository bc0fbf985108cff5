#pragma once
// The lootbox window: a reel of the possible prizes that rolls for six seconds (or until skipped)
// and stops on the won one, then the prize with a Collect button. It sends nothing itself: it
// answers whether it stays open, and act_on_lootbox_window finishes the opening when it does not.

#include <cstdint>
#include <functional>
#include <optional>

#include "app/commerce/lootbox_state.hpp"
#include "ui/icon_texture.hpp"

namespace kavra::app {

// The window's fixed id source; its title is "Lootbox".
inline constexpr const char* k_lootbox_window_name = "Lootbox###lootbox_window";

// The item whose picture marks the window's title bar.
inline constexpr std::uint16_t k_lootbox_item = 5001;

// An item's picture by item id, or none while it has none.
using ItemIconLookup = std::function<std::optional<ui::IconTexture>(std::uint16_t item_id)>;

// Draws the window for one frame in the current toolkit context (call once per frame while the
// opening is held, inside the UI pass). The first frame starts the roll on the toolkit's clock.
// Returns false once Collect, Close or the title bar's close button was clicked.
bool show_lootbox_window(LootboxOpening& opening, const ItemIconLookup& icons);

}  // namespace kavra::app
