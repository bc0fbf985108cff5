#pragma once
// A session model over a small item-type table, with its event channel, for the model and
// map-description tests.
//
// Item ids of the table (the primary list holds 100 to 113, the fallback list also 114 to 119):
//   100, 105      plain items (down items)
//   101           stackable           102 fluid container      103 splash
//   104           ground (has a ground speed)
//   110 .. 113    always-on-top items with top orders 1, 2, 2, 3 (when items.kvx is given)
//   115           stackable, only in the fallback list
// Ids below 100 and from 120 on have no type.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"
#include "core/channel.hpp"
#include "net/client.hpp"
#include "net/session_model.hpp"
#include "tests/support/event_names.hpp"

namespace kavra::net::fixture {

inline constexpr std::uint16_t kPlainA = 100;
inline constexpr std::uint16_t kStackable = 101;
inline constexpr std::uint16_t kFluid = 102;
inline constexpr std::uint16_t kSplash = 103;
inline constexpr std::uint16_t kGround = 104;
inline constexpr std::uint16_t kPlainB = 105;
inline constexpr std::uint16_t kTop1 = 110;
inline constexpr std::uint16_t kTop2 = 111;
inline constexpr std::uint16_t kTop2b = 112;
inline constexpr std::uint16_t kTop3 = 113;
inline constexpr std::uint16_t kFallbackStackable = 115;

inline std::shared_ptr<const ItemTypeList> primary_item_types() {
  auto list = std::make_shared<ItemTypeList>(14);
  for (std::size_t i = 0; i < list->size(); ++i) (*list)[i].id = static_cast<std::uint16_t>(100 + i);
  (*list)[kStackable - 100].stackable = true;
  (*list)[kFluid - 100].fluid_container = true;
  (*list)[kSplash - 100].splash = true;
  (*list)[kGround - 100].set_ground_speed(150);
  return list;
}

inline std::shared_ptr<const ItemTypeList> fallback_item_types() {
  auto list = std::make_shared<ItemTypeList>(20);
  (*list)[kFallbackStackable - 100].stackable = true;
  return list;
}

inline std::shared_ptr<const assets::ItemsKvx> top_orders() {
  auto kvx = std::make_shared<assets::ItemsKvx>();
  assets::insert_top_order(kvx->by_client_id, kTop1, 1, 1);
  assets::insert_top_order(kvx->by_client_id, kTop2, 1, 2);
  assets::insert_top_order(kvx->by_client_id, kTop2b, 1, 2);
  assets::insert_top_order(kvx->by_client_id, kTop3, 1, 3);
  return kvx;
}

enum class TopOrders { Known, Absent };

// The initial map as tables: a tile's ground prefix (1: a ground) and its items. A position in
// either table is a tile of the map.
struct SessionSetup {
  TopOrders top_orders = TopOrders::Known;
  std::unordered_map<core::Position, std::uint16_t> grounds;
  std::unordered_map<core::Position, std::vector<TileItem>> initial;
};

inline std::shared_ptr<const InitialTiles> initial_tiles_of(const SessionSetup& setup) {
  constexpr std::uint16_t k_ground_id = 100;
  auto tiles = std::make_shared<InitialTiles>();
  for (const auto& [position, prefix] : setup.grounds) {
    const auto items = setup.initial.find(position);
    tiles->insert_or_assign(
        position, prefix == 1 ? std::optional<std::uint16_t>(k_ground_id) : std::nullopt,
        items != setup.initial.end() ? std::span<const TileItem>(items->second) : std::span<const TileItem>{}, 0);
  }
  for (const auto& [position, items] : setup.initial) {
    if (!setup.grounds.contains(position)) tiles->insert_or_assign(position, std::nullopt, items, 0);
  }
  return tiles;
}

inline SessionInputs make_inputs(const SessionSetup& setup) {
  SessionInputs inputs;
  inputs.item_types = primary_item_types();
  inputs.fallback_item_types = fallback_item_types();
  if (setup.top_orders == TopOrders::Known) inputs.items_kvx = top_orders();
  inputs.initial_tiles = initial_tiles_of(setup);
  return inputs;
}

class SessionFixture {
 public:
  explicit SessionFixture(const SessionSetup& setup = {})
      : channel_(core::make_channel<NetEvent>()),
        model(make_inputs(setup), EventSink(channel_.first, EventSource::Session, 1)) {}

  // Every event sent since the last call, oldest first.
  std::vector<NetEvent> events() {
    std::vector<NetEvent> out;
    while (auto e = channel_.second.try_recv()) out.push_back(std::move(*e));
    return out;
  }
  // The payloads of one kind among the pending events (the others are dropped).
  template <class T>
  std::vector<T> events_of() {
    std::vector<T> out;
    for (auto& e : events()) {
      if (auto* p = std::get_if<T>(&e.payload)) out.push_back(std::move(*p));
    }
    return out;
  }
  // The names of the pending events, in order.
  std::vector<std::string> event_names() {
    std::vector<std::string> out;
    for (auto& e : events()) out.emplace_back(test::event_name(e.payload));
    return out;
  }

 private:
  std::pair<core::Sender<NetEvent>, core::Receiver<NetEvent>> channel_;

 public:
  SessionModel model;
};

inline TileItem item(std::uint16_t id, std::optional<std::uint8_t> count = std::nullopt, std::uint8_t tier = 0) {
  return TileItem{id, count, tier};
}

inline CreatureInfo creature(std::uint32_t id, core::Position at, std::string name = {}) {
  CreatureInfo info;
  info.id = id;
  info.position = at;
  info.name = std::move(name);
  return info;
}

}  // namespace kavra::net::fixture
