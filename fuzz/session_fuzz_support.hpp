#pragma once
// What the session-model fuzz targets share: a log sink that keeps hostile text out of the output,
// and the inputs of a session model with a small local map (a 3 x 3 patch of grounds and items
// around (100, 100, z) on each floor asked for).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/log.hpp"
#include "net/session_model.hpp"

namespace kavra::fuzz_support {

// Warnings are formatted (their byte dumps come from hostile input) but go nowhere; debug and trace
// lines are not produced at all.
class DiscardingSink : public log::Sink {
 public:
  bool enabled(log::Level level, std::string_view) const override { return level >= log::Level::Warn; }
  void write(log::Level, std::string_view, std::string_view message) override { written_ += message.size(); }

 private:
  std::size_t written_ = 0;
};

// Sends every log record of the run to a DiscardingSink (once per process).
inline void discard_logs() {
  static const bool installed = (log::set_sink(std::make_shared<DiscardingSink>()), true);
  (void)installed;
}

// Item types 100..111: 101 stackable, 102 a fluid container, 103 a splash, 104 ground speed 150;
// 110 and 111 have top orders 1 and 2. On every floor of `floors` the 3 x 3 patch around
// (100, 100) has alternating grounds and, off the middle column, three items a tile.
inline net::SessionInputs small_patch_inputs(std::initializer_list<std::int8_t> floors) {
  auto types = std::make_shared<net::ItemTypeList>(12);
  (*types)[1].stackable = true;        // 101
  (*types)[2].fluid_container = true;  // 102
  (*types)[3].splash = true;           // 103
  (*types)[4].set_ground_speed(150);   // 104
  auto kvx = std::make_shared<assets::ItemsKvx>();
  assets::insert_top_order(kvx->by_client_id, 110, 1, 1);
  assets::insert_top_order(kvx->by_client_id, 111, 1, 2);
  auto tiles = std::make_shared<net::InitialTiles>();
  const std::vector<net::TileItem> items = {{110, std::nullopt, 0}, {100, std::nullopt, 1}, {101, 3, 0}};
  for (std::int8_t z : floors) {
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const core::Position p{100 + dx, 100 + dy, z};
        const bool ground = ((dx + dy) & 1) != 0;
        tiles->insert_or_assign(p, ground ? std::optional<std::uint16_t>(100) : std::nullopt,
                                dx != 0 ? std::span<const net::TileItem>(items) : std::span<const net::TileItem>{}, 0);
      }
    }
  }
  net::SessionInputs in;
  in.item_types = std::move(types);
  in.items_kvx = std::move(kvx);
  in.initial_tiles = std::move(tiles);
  return in;
}

}  // namespace kavra::fuzz_support
