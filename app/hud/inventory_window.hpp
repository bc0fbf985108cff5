#pragma once
// The body of the inventory side window: the ten equipment slots, the capacity, the badges of the
// party shield, skull and conditions, and the six combat buttons that set the fight modes. Also
// the frame of the skills window's body.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/frame/ui_intent.hpp"
#include "app/hud/item_slot.hpp"
#include "app/hud/stats_panels.hpp"
#include "ui/hud_state.hpp"

namespace kavra::app::hud {

inline constexpr std::size_t k_equipment_slots = 10;

// What the inventory shows of the player beyond the HUD state, copied for the frame.
struct InventoryView {
  std::array<std::optional<SlotItem>, k_equipment_slots> cells{};
  // Slot index -> the number its gold badge shows (that of the container opened from the slot and
  // open in its own window); a slot without an entry shows no badge.
  std::unordered_map<std::uint8_t, std::uint32_t> tiers;
  // The slots whose items are held in the forge.
  std::vector<std::uint8_t> in_forge;
  // The slot where the forge's fused or transferred item is expected: its item gets the running
  // gold border.
  std::optional<std::uint8_t> forge_target;
  // The composed item pictures (app/frame/item_texture_caches.hpp); none draws the atlas's sprites
  // only.
  ComposedItemPictures* composed_icons = nullptr;
  std::uint16_t capacity = 0;
  std::uint8_t skull = 0;
  std::uint8_t party_shield = 0;
  // Poisoned, burning, energy, drunk, mana shield, paralysed, haste, in combat.
  std::array<bool, 8> conditions{};
};

// One equipment slot's 44 × 44 rectangle, relative to the body area's top-left corner.
struct SlotPlace {
  std::uint8_t slot = 0;
  float x = 0.0f;
  float y = 0.0f;
};
// Column by column (middle, left, right), top to bottom: the order the slots are drawn in.
inline constexpr std::array<SlotPlace, k_equipment_slots> k_equipment_grid = {{
    {0, 53, 0},
    {3, 53, 50},
    {6, 53, 100},
    {7, 53, 150},
    {1, 0, 10},
    {5, 0, 60},
    {8, 0, 110},
    {2, 106, 10},
    {4, 106, 60},
    {9, 106, 110},
}};

// The body; reads the fight settings, pictures and look-chord flag of the HUD and writes them back.
void draw_inventory_window(ui::GameHud& hud, const InventoryView& view, float& opacity, bool& close_requested,
                           std::vector<UiIntent>& intents);

// The skills window's body: title bar, opacity menu and the scroll area the skills panel goes in.
void draw_skills_window(ui::GameHud& hud, const HudStatistics& statistics, std::chrono::steady_clock::time_point now,
                        float& opacity, bool& close_requested);

}  // namespace kavra::app::hud
