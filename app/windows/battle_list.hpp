#pragma once
// The battle list: a side-panel window listing the creatures the player sees in the game view, on
// the player's floor, after the user's filter and in the user's order. Each row shows the
// creature's portrait, name and health and marks the attack and follow targets; a click attacks
// (or stops attacking), or makes the creature the target of a waiting use-with. The body keeps
// nothing: it reads the records it is handed and reports what the player did (BattleListOutputs),
// which the game-view layer carries out right after the window (battle_list_app.hpp).
//
// Sections:
//   [SECTION] Listing
//   [SECTION] Order and sort buttons
//   [SECTION] Rows
//   [SECTION] Window body

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/windows/battle_list_records.hpp"
#include "app/windows/sort_orders.hpp"
#include "core/types.hpp"
#include "net/model.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Listing
// ---------------------------------------------------------------------------------------------

// Ids from here on are not players.
inline constexpr std::uint32_t k_first_monster_id = 0x40000000;

using CreatureTable = std::unordered_map<std::uint32_t, net::CreatureInfo>;
// Player id -> vocation (0 none, 1 sorcerer, 2 druid, 3 paladin, 4 knight).
using KnownVocations = std::unordered_map<std::uint32_t, std::uint8_t>;
using AskedIds = std::unordered_set<std::uint32_t>;

// The game view in points, and how the world maps into it.
struct BattleView {
  float left = 0.0f;
  float top = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  // The world pixel at the view's centre, and points per world pixel.
  std::array<float, 2> camera{0.0f, 0.0f};
  float zoom = 1.0f;
};

// Whether the filter lets the creature through. A player whose vocation is not known yet passes
// the vocation boxes; unless it was asked for already it is added to `needing_details`.
bool battle_filter_matches(const net::CreatureInfo& creature, const BattleFilter& filter,
                           const KnownVocations& vocations, const AskedIds& asked,
                           std::vector<std::uint32_t>& needing_details);

// The creatures the list shows, in the snapshot's order (`order` holds the table's ids as the
// server listed them): not ids from 0x80000000 on, on `floor`, with the middle of their tile inside
// the view (edges included), not invisible monsters, and let through by the filter. Without a
// view none.
std::vector<const net::CreatureInfo*> visible_creatures(const CreatureTable& table,
                                                        std::span<const std::uint32_t> order, std::uint8_t floor,
                                                        const std::optional<BattleView>& view,
                                                        const BattleFilter& filter, const KnownVocations& vocations,
                                                        const AskedIds& asked,
                                                        std::vector<std::uint32_t>& needing_details);

// Forgets the creatures no longer listed and numbers the new ones in list order, after every one
// already shown.
void update_appearances(AppearanceTable& appearances, std::uint64_t& next,
                        std::span<const net::CreatureInfo* const> listed);

// ---------------------------------------------------------------------------------------------
// [SECTION] Order and sort buttons
// ---------------------------------------------------------------------------------------------

// Sorts the rows (stably) by the sort's column and direction.
void sort_battle_rows(std::vector<const net::CreatureInfo*>& rows, const BattleSort& sort, const core::Position& player,
                      const AppearanceTable& appearances);

// A click on the sort button of `column` (0 health, 1 distance, 2 name): another column becomes
// the sort ascending; the sort column turns descending, then back to appearance order.
void cycle_battle_sort(BattleSort& sort, std::uint8_t column);

// The three buttons "HP", "Dist" and "Name" side by side.
void battle_sort_header(BattleSort& sort);

// The filter button on the title bar (the bar's rectangle) and its pop-up menu.
void battle_filter_button(const ImVec2& bar_min, const ImVec2& bar_max, BattleFilter& filter);
void battle_filter_menu(BattleFilter& filter);

// ---------------------------------------------------------------------------------------------
// [SECTION] Rows
// ---------------------------------------------------------------------------------------------

// The name's drawn form (ui/glyph_text.hpp) cut to `max_width` points: whole when it fits, else the
// longest shorter prefix (in characters of the drawn form) followed by "..." that fits, else "...".
// A name longer than ui::kNameChars characters is cut as one that does not fit. `width_of` measures a
// text.
std::string shortened_name(std::string_view name, float max_width,
                           const std::function<float(std::string_view)>& width_of);

// The health bar's length (120 points full, never more) and colour (0xAARRGGBB).
float health_bar_length(std::uint8_t percent);
std::uint32_t health_bar_colour(std::uint8_t percent);

// The rarity dot's colour of a tier 1..5 (0xAARRGGBB); none for other tiers.
std::optional<std::uint32_t> rarity_dot_colour(std::uint8_t tier);

// Draws the creature's portrait into the square (min, max).
using BattlePortraitPainter = std::function<void(ImDrawList&, const net::CreatureInfo&, ImVec2 min, ImVec2 max)>;

// ---------------------------------------------------------------------------------------------
// [SECTION] Window body
// ---------------------------------------------------------------------------------------------

struct BattleListInputs {
  // Kept by the application, changed in place.
  float& opacity;
  BattleSort& sort;
  BattleFilter& filter;
  AppearanceTable& appearances;
  std::uint64_t& next_appearance;
  const KnownVocations& vocations;
  const AskedIds& asked;
  // This frame.
  const CreatureTable& creatures;
  std::span<const std::uint32_t> order;
  std::uint8_t floor = 7;
  std::optional<BattleView> view;
  core::Position player;
  std::optional<std::uint32_t> attack_target;
  std::optional<std::uint32_t> follow_target;
  // The creature under the pointer in the game view.
  std::optional<std::uint32_t> hovered;
  bool use_with_waiting = false;
  BattlePortraitPainter portrait;
  // The "body" family; none: the current font.
  ImFont* font = nullptr;
};

struct BattleListOutputs {
  bool closed = false;
  std::optional<std::uint32_t> highlighted;
  std::optional<std::uint32_t> use_with_target;
  std::optional<std::uint32_t> attack_toggle;
  std::vector<std::uint32_t> needing_details;
};

// The body: title bar "Battle" with the filter button, the sort buttons, the rows.
void battle_list_window_body(const BattleListInputs& in, BattleListOutputs& out);
// The rows alone: listing, appearance upkeep, order, "No creatures" or one row per creature.
void battle_list_rows(const BattleListInputs& in, BattleListOutputs& out);

}  // namespace kavra::app
