#pragma once
// Keyed tables the frame and the windows keep, where they follow rules beyond a hash table's
// ordinary work: the creature highlights and the covered-creature set, rebuilt in every frame;
// the creature-square times, which expire; the two tile tables a game session receives at
// character selection; the portrait texture caches, emptied at their limits; and the VIP icon
// table, saved after every pick. Main thread only.
//
// Sections:
//   [SECTION] Creature highlights and squares
//   [SECTION] Covered creatures
//   [SECTION] Session tile tables
//   [SECTION] Portrait texture caches
//   [SECTION] VIP icons

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/frame/ui_context_services.hpp"
#include "app/shell/character_files.hpp"
#include "assets/world_map.hpp"
#include "core/types.hpp"
#include "net/session_model.hpp"

namespace kavra::app {

// ---------------------------------------------------------------------------------------------
// [SECTION] Creature highlights and squares
// ---------------------------------------------------------------------------------------------

using KeyedClock = std::chrono::steady_clock;

// R, G, B, A.
using HighlightColour = std::array<std::uint8_t, 4>;

inline constexpr HighlightColour k_attack_highlight = {0xE0, 0x40, 0x40, 0xFF};
inline constexpr HighlightColour k_attack_hover_highlight = {0xF8, 0xA4, 0xA4, 0xFF};
inline constexpr HighlightColour k_follow_highlight = {0x40, 0xE0, 0x40, 0xFF};
inline constexpr HighlightColour k_follow_hover_highlight = {0xB4, 0xF8, 0xB4, 0xFF};
inline constexpr HighlightColour k_hover_highlight = {0xF8, 0xF8, 0xF8, 0xFF};
inline constexpr HighlightColour k_square_highlight = {0x00, 0x00, 0x00, 0xFF};

// Creature id -> the colour the world drawing frames it with this frame.
using CreatureHighlights = std::unordered_map<std::uint32_t, HighlightColour>;
// Creature id -> when its last creature-square notification arrived.
using CreatureSquareTimes = std::unordered_map<std::uint32_t, KeyedClock::time_point>;

// How long a creature square lasts.
inline constexpr std::chrono::seconds k_creature_square_lifetime{2};

// A creature-square notification arrived for the creature now (replacing an older one).
void note_creature_square(CreatureSquareTimes& squares, std::uint32_t creature_id, KeyedClock::time_point now);
// Removes every square 2 s old or older. Once per frame.
void expire_creature_squares(CreatureSquareTimes& squares, KeyedClock::time_point now);
// The square is younger than 2 s (a square from the future counts as new).
bool creature_square_recent(const CreatureSquareTimes& squares, std::uint32_t creature_id, KeyedClock::time_point now);

// What the highlights depend on besides the creatures.
struct HighlightInputs {
  std::uint8_t floor = 7;  // the floor the game view shows
  std::optional<std::uint32_t> hovered;
  std::optional<std::uint32_t> attack_target;
  std::optional<std::uint32_t> follow_target;
  const CreatureSquareTimes* squares = nullptr;  // none: no creature has a square
  KeyedClock::time_point now;
};

// The colour of one creature, or none: attack target red (light red hovered), else follow target
// green (light green hovered), else hovered near white, else a recent square black.
std::optional<HighlightColour> creature_highlight(std::uint32_t creature_id, const HighlightInputs& in);

// The highlight table of this frame, made anew from the creatures on the shown floor; it replaces
// the previous frame's table.
template <class Creature>
CreatureHighlights creature_highlights_for_frame(const std::unordered_map<std::uint32_t, Creature>& creatures,
                                                 const HighlightInputs& in) {
  CreatureHighlights highlights;
  for (const auto& [id, creature] : creatures) {
    if (static_cast<std::uint8_t>(creature.position.z) != in.floor) continue;
    if (const auto colour = creature_highlight(id, in)) highlights.emplace(id, *colour);
  }
  return highlights;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Covered creatures
// ---------------------------------------------------------------------------------------------

using CoveredCreatures = std::unordered_set<std::uint32_t>;

// The creatures on the shown floor that something above hides, made anew for the frame's UI pass.
// `covered(position, floor_cut_off)` is the world drawing's cover test.
template <class Creature, class CoverTest>
CoveredCreatures covered_creatures_for_frame(const std::unordered_map<std::uint32_t, Creature>& creatures,
                                             std::uint8_t floor, std::int8_t floor_cut_off, CoverTest&& covered) {
  CoveredCreatures set;
  for (const auto& [id, creature] : creatures) {
    if (static_cast<std::uint8_t>(creature.position.z) != floor) continue;
    if (covered(creature.position, floor_cut_off)) set.insert(id);
  }
  return set;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] Session tile tables
// ---------------------------------------------------------------------------------------------

// The local world map a game session starts from when a character is selected: a copy of the
// loaded world's tiles (the main thread's own map changes as it is played). The copy shares the
// tiles' memory with the world's map until the main thread changes a part of it (the tile map
// copies on write). It depends on the map alone, so it is made once, beside the start-up and off
// the main thread, and every session started afterwards shares it.
struct SharedSessionTables {
  std::shared_ptr<const net::InitialTiles> initial_tiles;
};

SharedSessionTables shared_session_tables(const assets::TileMap& tiles);

// ---------------------------------------------------------------------------------------------
// [SECTION] Portrait texture caches
// ---------------------------------------------------------------------------------------------

// A creature or item portrait: look type or item id (32 bits) and two 16-bit numbers.
struct PortraitKey {
  std::uint32_t first = 0;
  std::uint16_t second = 0;
  std::uint16_t third = 0;
  friend bool operator==(const PortraitKey&, const PortraitKey&) = default;
};

// A player portrait of the battle list.
struct PlayerPortraitKey {
  std::uint16_t first = 0;
  std::uint32_t second = 0;
  friend bool operator==(const PlayerPortraitKey&, const PlayerPortraitKey&) = default;
};

struct PortraitKeyHash {
  std::size_t operator()(const PortraitKey& key) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{key.first} << 32) | (std::uint64_t{key.second} << 16) | key.third);
  }
  std::size_t operator()(const PlayerPortraitKey& key) const noexcept {
    return std::hash<std::uint64_t>{}((std::uint64_t{key.first} << 32) | key.second);
  }
};

// Textures by key, emptied whole when a new entry would come in while it holds `limit` or more;
// there is no other eviction. Emptying drops the cache's handles, which frees every texture that
// nothing else holds.
template <class Key, class Hash = PortraitKeyHash>
class TextureCache {
 public:
  explicit TextureCache(std::size_t limit) : limit_(limit) {}

  const UiTextureHandle* find(const Key& key) const {
    const auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : &it->second;
  }

  // The cached texture, or the one `make()` registers, which is then cached.
  template <class Make>
  const UiTextureHandle& get_or_make(const Key& key, Make&& make) {
    if (const auto it = textures_.find(key); it != textures_.end()) return it->second;
    // Registered before the cache may be emptied, so a texture shared with a dropped entry lives on.
    UiTextureHandle texture = make();
    if (textures_.size() >= limit_) textures_.clear();
    return textures_.emplace(key, std::move(texture)).first->second;
  }

  // Empties the cache now, handing its textures to `out` so the caller decides when they go.
  void empty_into(std::vector<UiTextureHandle>& out) {
    for (auto& entry : textures_) out.push_back(std::move(entry.second));
    textures_.clear();
  }

  std::size_t size() const { return textures_.size(); }
  std::size_t limit() const { return limit_; }

 private:
  std::size_t limit_;
  std::unordered_map<Key, UiTextureHandle, Hash> textures_;
};

inline constexpr std::size_t k_portrait_cache_limit = 512;
inline constexpr std::size_t k_player_portrait_cache_limit = 256;

// The portrait maker's cache (battle-list rows and the inventory window).
struct PortraitCache : TextureCache<PortraitKey> {
  PortraitCache() : TextureCache(k_portrait_cache_limit) {}
};
// The battle list's player portraits.
struct PlayerPortraitCache : TextureCache<PlayerPortraitKey> {
  PlayerPortraitCache() : TextureCache(k_player_portrait_cache_limit) {}
};

// ---------------------------------------------------------------------------------------------
// [SECTION] VIP icons
// ---------------------------------------------------------------------------------------------

// The player picked an icon for a VIP in the icon editor: icon 0 removes the entry, another
// icon sets it, and the whole table is written (also when nothing changed). Names that the file
// cannot hold faithfully stay out of it (vip_icons_to_save); their icons last the session.
void pick_vip_icon(VipIconTable& table, std::string_view name, std::uint8_t icon);

// The entries whose names can go into the icon file: none holding a control character.
VipIconTable vip_icons_to_save(const VipIconTable& table);

}  // namespace kavra::app
