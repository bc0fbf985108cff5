#pragma once
// One item lying on a tile, as the map file stores it and as the game server describes it: the map
// reader and the session's tile model share this record (grounds are never among them).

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
