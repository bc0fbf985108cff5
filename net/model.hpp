#pragma once
// The records of the game session's model that also travel to the main thread inside events:
// items in slots and on tiles, outfits, creatures, open containers and VIP entries.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/tile_item.hpp"
#include "core/types.hpp"

namespace kavra::net {

// An item in an inventory or container slot. An empty slot holds no SlotItem.
struct SlotItem {
  std::uint16_t item_id = 0;
  std::optional<std::uint8_t> count;
  std::uint8_t tier = 0;   // 0 to 63 (bits 0 to 5 of the attribute byte)
  bool flag_bit6 = false;  // the attribute byte's high bits, kept as read
  bool flag_bit7 = false;
  friend bool operator==(const SlotItem&, const SlotItem&) = default;
};

// One item of a tile (grounds are never among them): the map store's own record.
using TileItem = assets::TileItem;

// How a creature looks: an outfit with four colours, or the picture of an item, or nothing.
struct Outfit {
  std::uint16_t looktype = 0;
  std::uint8_t head = 0, body = 0, legs = 0, feet = 0;  // all 0 when looktype is 0
  std::uint16_t item_look = 0;                          // 0 when looktype is not 0
  bool shows_item = false;                              // looktype 0 and item look not 0
  bool invisible = false;                               // looktype and item look both 0
  friend bool operator==(const Outfit&, const Outfit&) = default;
};

struct CreatureInfo {
  std::uint32_t id = 0;
  std::string name;
  Outfit outfit;
  core::Position position;
  std::uint8_t health = 0;  // percent
  core::Direction direction = core::Direction::South;
  std::uint8_t light_level = 0;
  std::uint8_t light_colour = 0;
  std::uint16_t speed = 0;
  std::uint8_t skull = 0;
  std::uint8_t shield = 0;
  std::uint8_t creature_flag = 0;  // stored as read
  friend bool operator==(const CreatureInfo&, const CreatureInfo&) = default;
};

struct OpenContainer {
  std::uint8_t index = 0;
  std::uint16_t container_item_id = 0;
  std::string name;
  std::uint8_t capacity = 0;  // as the server sends it, not enforced
  bool has_parent = false;
  std::vector<SlotItem> items;  // slot 0 first
  std::uint32_t reopen_count = 0;
  friend bool operator==(const OpenContainer&, const OpenContainer&) = default;
};

struct VipEntry {
  std::uint32_t creature_id = 0;
  std::string name;
  bool online = false;
  friend bool operator==(const VipEntry&, const VipEntry&) = default;
};

inline constexpr std::size_t kInventorySlots = 10;

}  // namespace kavra::net
