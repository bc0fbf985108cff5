#pragma once
// One item of a tile, shared by the map store, the session's tile model and the events that carry
// tiles to the main thread. Grounds are never among a tile's items.

#include <cstdint>
#include <optional>

namespace kavra::assets {

struct TileItem {
  std::uint16_t item_id = 0;  // client item id
  std::optional<std::uint8_t> count;
  std::uint8_t tier = 0;
  friend bool operator==(const TileItem&, const TileItem&) = default;
};

}  // namespace kavra::assets
