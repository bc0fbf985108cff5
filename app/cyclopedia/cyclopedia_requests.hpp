#pragma once
// What the cyclopedia asks of the server or of the HUD: a request kind (0 to 10) with the network
// query that carries it. The frame hands a list of them to send_cyclopedia_requests, which sends
// every kind but 9 (a map preview the HUD takes for itself) as one cyclopedia message; the window's
// kind 10 (the quest log) goes out as the network's kind 9.
//
// Plain types only: cheap to include.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/types.hpp"
#include "net/cyclopedia.hpp"

namespace kavra::app {

enum class CyclopediaRequestKind : std::uint8_t {
  RequestBestiary = 0,
  RequestKillTasks = 1,
  StartTask = 2,
  CancelTask = 3,
  RequestHouses = 4,
  BidOnHouse = 5,
  RequestBestiaryPage = 6,
  RequestTitles = 7,
  ChooseTitle = 8,
  ShowOnMinimap = 9,
  RequestQuestLog = 10,
};

// A house's bounds in tiles and the floor to show it on.
struct CyclopediaMapArea {
  std::uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::uint8_t floor = 0;
  friend bool operator==(const CyclopediaMapArea&, const CyclopediaMapArea&) = default;
};

struct CyclopediaRequest {
  std::uint8_t kind = 0;
  net::CyclopediaQuery query;
  // Kind 9: the map point to preview.
  std::optional<core::Position> map_position;
  // Kind 9 from the Houses tab: the house to show on the minimap.
  std::optional<CyclopediaMapArea> map_area;
};

// The requests the cyclopedia makes, each with its kind and query.
namespace cyclopedia_ask {
CyclopediaRequest bestiary();
CyclopediaRequest kill_tasks();
CyclopediaRequest quest_log();
CyclopediaRequest titles();
CyclopediaRequest houses(std::uint32_t town_id);
CyclopediaRequest bestiary_page(std::string creature_name);
}  // namespace cyclopedia_ask

// Appends the bestiary and the kill tasks, always together and in this order.
void ask_bestiary_and_tasks(std::vector<CyclopediaRequest>& out);

}  // namespace kavra::app
