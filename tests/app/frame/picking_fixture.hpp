#pragma once
// A small world for the picking, menu and move tests: an item-type table whose entries the test
// shapes, an optional always-on-top table and a map store with tiles and creatures.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/frame/frame_state.hpp"
#include "assets/dat_file.hpp"
#include "assets/items_kvx.hpp"

namespace kavra::app::testing {

struct PickingWorld {
  assets::DatFile things;
  assets::ItemsKvx kvx;
  WorldMap map;

  PickingWorld() { things.items.resize(200); }

  // The item type of a client id (100 and up).
  assets::ThingType& type(std::uint16_t id) { return things.items.at(id - 100u); }
  void on_top(std::uint16_t id) { assets::insert_top_order(kvx.by_client_id, id, 1, 1); }

  void tile(core::Position at, std::optional<std::uint16_t> ground, std::initializer_list<std::uint16_t> items,
            std::optional<std::uint8_t> count = std::nullopt) {
    assets::Tile t;
    t.ground = ground;
    for (std::uint16_t id : items) t.items.push_back({id, count, 0});
    map.tiles.insert_or_assign(at, t);
  }

  void creature(std::uint32_t id, std::string name, core::Position at, std::uint8_t shield = 0) {
    net::CreatureInfo info;
    info.id = id;
    info.name = std::move(name);
    info.position = at;
    info.shield = shield;
    map.creatures.insert_or_assign(id, info);
  }
};

}  // namespace kavra::app::testing
