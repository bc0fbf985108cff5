#pragma once
// The full-map descriptions the description benchmarks read: the 18 x 14 view on the eight
// floors from 7 down to 0, every tile with a few items (a top item, a stackable item, plain
// items) and a creature on every seventh tile, and the session inputs they are read with.

#include <cstdint>
#include <memory>
#include <vector>

#include "net/session_model.hpp"
#include "tests/support/fake_bytes.hpp"

namespace kavra::bench {

inline constexpr std::uint16_t k_desc_plain = 100;
inline constexpr std::uint16_t k_desc_stackable = 101;
inline constexpr std::uint16_t k_desc_ground = 102;
inline constexpr std::uint16_t k_desc_top = 103;

inline net::SessionInputs description_inputs() {
  auto types = std::make_shared<net::ItemTypeList>(50);
  (*types)[k_desc_stackable - 100].stackable = true;
  (*types)[k_desc_ground - 100].set_ground_speed(150);
  auto kvx = std::make_shared<assets::ItemsKvx>();
  assets::insert_top_order(kvx->by_client_id, k_desc_top, 1, 2);
  net::SessionInputs inputs;
  inputs.item_types = std::move(types);
  inputs.items_kvx = std::move(kvx);
  inputs.initial_tiles = std::make_shared<const net::InitialTiles>();
  return inputs;
}

// The description after the 0x64 opcode and position. Creatures use the known-creature form when
// `known_creatures` is set, as a server does for creatures the client already knows.
inline std::vector<std::uint8_t> full_map_description(int items_per_tile, bool known_creatures) {
  test::WireBuilder out;
  for (int n = 0; n < 8 * 18 * 14; ++n) {
    out.u16(k_desc_ground).u8(0);
    out.u16(k_desc_top).u8(0);
    for (int i = 2; i < items_per_tile; ++i) {
      if (i % 2 == 0) {
        out.u16(k_desc_stackable).u8(static_cast<std::uint8_t>(n)).u8(0);
      } else {
        out.u16(static_cast<std::uint16_t>(k_desc_plain + 10 + i)).u8(0);
      }
    }
    if (n % 7 == 0) {
      const auto id = static_cast<std::uint32_t>(0x40000000 + n);
      if (known_creatures) {
        out.u16(0x0062).u32(id);
      } else {
        out.u16(0x0061).u32(0).u32(id).str("Creature");
      }
      out.u8(100).u8(2).u16(128).u8(1).u8(2).u8(3).u8(4).u8(0).u8(0).u16(220).u8(0).u8(0).u8(0);
    }
    out.u8(0).u8(0xFF);
  }
  return out.take();
}

}  // namespace kavra::bench
