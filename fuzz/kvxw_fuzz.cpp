// World-map reader, with and without an item-type table that announces subtype bytes, and the later
// dialects' reader of plain tiles against the byte-wise one.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// The later dialects' reader takes runs of plain tiles straight off the bytes. Read as the oldest
// dialect with a table that announces no subtype byte, the same tiles go through the byte-wise
// reader alone, which must make the same of them: the same map or the same failure.
void same_as_byte_wise(std::span<const std::uint8_t> bytes) {
  // The version field's bytes (after the identifier and the root's start and type, when that is
  // no escape byte) hold a value other than 0 in its low byte only, which is set to 0.
  constexpr std::size_t k_version = 6;
  if (bytes.size() < k_version + 4 || bytes[k_version - 1] == 0xFD || bytes[k_version] == 0 ||
      bytes[k_version] == 0xFD || bytes[k_version + 1] != 0 || bytes[k_version + 2] != 0 || bytes[k_version + 3] != 0) {
    return;
  }
  std::vector<std::uint8_t> oldest(bytes.begin(), bytes.end());
  oldest[k_version] = 0;
  static const kavra::assets::ItemsKvx no_subtypes;
  auto runs = kavra::assets::KvxwMap::parse_with_kvx(bytes, nullptr);
  auto byte_wise = kavra::assets::KvxwMap::parse_with_kvx(oldest, &no_subtypes);
  if (runs.has_value() != byte_wise.has_value()) __builtin_trap();
  if (runs) {
    byte_wise->version = runs->version;
    if (!(*runs == *byte_wise)) __builtin_trap();
  } else if (!(runs.error() == byte_wise.error())) {
    __builtin_trap();
  }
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
  same_as_byte_wise(bytes);
  return 0;
}
