// World-map reader, with and without an item-type table that announces subtype bytes.

#include <cstddef>
#include <cstdint>
#include <span>

#include "assets/kvxw_map.hpp"

namespace {

const kavra::assets::ItemsKvx& table() {
  static const kavra::assets::ItemsKvx items = [] {
    kavra::assets::ItemsKvx t;
    auto add = [&t](std::uint16_t id, bool stackable, std::uint8_t group) {
      kavra::assets::ItemTypeEntry e;
      e.server_id = id;
      e.client_id = id;
      e.stackable = stackable;
      e.group = group;
      t.by_server_id.emplace(id, e);
    };
    add(100, false, 1);
    add(101, true, 0);
    add(102, false, 11);
    add(103, false, 12);
    add(0x0909, true, 0);
    add(3031, true, 0);
    add(2016, false, 11);
    return t;
  }();
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  for (const kavra::assets::ItemsKvx* items : {&table(), static_cast<const kavra::assets::ItemsKvx*>(nullptr)}) {
    auto map = kavra::assets::KvxwMap::parse_with_kvx(bytes, items);
    if (!map) continue;
    std::size_t count = 0;
    for (const auto& tile : map->tiles) count += map->items_of(tile).size();
    if (count != map->items.size()) __builtin_trap();  // every item belongs to exactly one tile
  }
  return 0;
}
